#include "engine/package/InstallerNameRules.h"

#include <windows.h>

namespace nuvra {
namespace {

bool IsAnsiLeadByte(uint8_t byte, void*) { return IsDBCSLeadByteEx(CP_ACP, byte) != FALSE; }

// The conversion the installer makes when it writes the file; should it
// fail, the byte count is the safe bound.
size_t AnsiWideLength(const char* name, size_t length, void*) {
  if (length == 0) return 0;
  int chars = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, name, static_cast<int>(length), nullptr, 0);
  return chars > 0 ? static_cast<size_t>(chars) : length;
}

}  // namespace

NameRules InstallerNameRules(size_t dirChars) {
  NameRules rules;
  rules.dirChars = dirChars;
  rules.isLeadByte = IsAnsiLeadByte;
  rules.wideLength = AnsiWideLength;
  return rules;
}

}  // namespace nuvra
