#include "engine/package/InstallerNameRules.h"

#include <windows.h>

namespace nuvra {
namespace {

UINT CodePageOf(void* context) {
  const UINT codePage = static_cast<UINT>(reinterpret_cast<uintptr_t>(context));
  return codePage == 0 ? CP_ACP : codePage;
}

// UTF-8 takes no flag but the error one; the other code pages give
// precomposed characters, as the file system stores them.
DWORD ConversionFlags(UINT codePage) {
  return codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : MB_PRECOMPOSED | MB_ERR_INVALID_CHARS;
}

bool IsLeadByteOf(uint8_t byte, void* context) {
  return IsDBCSLeadByteEx(CodePageOf(context), byte) != FALSE;
}

// The conversion the installer makes when it writes the file; should it
// fail, the byte count is the safe bound.
size_t WideLengthOf(const char* name, size_t length, void* context) {
  if (length == 0) return 0;
  const UINT codePage = CodePageOf(context);
  const int chars = MultiByteToWideChar(codePage, ConversionFlags(codePage), name,
                                        static_cast<int>(length), nullptr, 0);
  return chars > 0 ? static_cast<size_t>(chars) : length;
}

}  // namespace

NameRules InstallerNameRules(size_t dirChars, uint32_t codePage) {
  NameRules rules;
  void* context = reinterpret_cast<void*>(static_cast<uintptr_t>(codePage));
  rules.dirChars = dirChars;
  rules.isLeadByte = IsLeadByteOf;
  rules.leadByteContext = context;
  rules.wideLength = WideLengthOf;
  rules.wideLengthContext = context;
  return rules;
}

std::wstring ArchiveNameToWide(const char* name, size_t length, uint32_t codePage) {
  const UINT page = codePage == 0 ? CP_ACP : codePage;
  const DWORD flags = ConversionFlags(page);
  const int chars = MultiByteToWideChar(page, flags, name, static_cast<int>(length), nullptr, 0);
  if (chars <= 0) return std::wstring();
  std::wstring wide(chars, L'\0');
  MultiByteToWideChar(page, flags, name, static_cast<int>(length), &wide[0], chars);
  return wide;
}

}  // namespace nuvra
