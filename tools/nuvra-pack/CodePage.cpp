#include "tools/nuvra-pack/CodePage.h"

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <cerrno>

namespace nuvra::pack {
namespace {

// The lead bytes are Windows's own (CPINFO), not iconv's, so the rules
// read a name the way the installer will.
const CodePageInfo kCodePages[] = {
    {874, "CP874", 0, 0, 0, 0},
    {932, "CP932", 0x81, 0x9F, 0xE0, 0xFC},
    {936, "CP936", 0x81, 0xFE, 0, 0},
    {949, "CP949", 0x81, 0xFE, 0, 0},
    {950, "CP950", 0x81, 0xFE, 0, 0},
    {1250, "CP1250", 0, 0, 0, 0},
    {1251, "CP1251", 0, 0, 0, 0},
    {1252, "CP1252", 0, 0, 0, 0},
    {1253, "CP1253", 0, 0, 0, 0},
    {1254, "CP1254", 0, 0, 0, 0},
    {1255, "CP1255", 0, 0, 0, 0},
    {1256, "CP1256", 0, 0, 0, 0},
    {1257, "CP1257", 0, 0, 0, 0},
    {65001, "UTF-8", 0, 0, 0, 0},
};

bool IsAscii(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (static_cast<uint8_t>(text[i]) >= 0x80) return false;
  }
  return true;
}

// The whole of `in` converted, or false at the first byte sequence that
// has no counterpart (iconv never substitutes without //TRANSLIT).
bool Convert(const char* to, const char* from, const char* in, size_t length, std::string* out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string result(length * 4 + 8, '\0');
  char* input = const_cast<char*>(in);
  size_t inputLeft = length;
  char* output = &result[0];
  size_t outputLeft = result.size();
  bool ok = iconv(cd, &input, &inputLeft, &output, &outputLeft) != static_cast<size_t>(-1) &&
            iconv(cd, nullptr, nullptr, &output, &outputLeft) != static_cast<size_t>(-1) &&
            inputLeft == 0;
  iconv_close(cd);
  if (!ok) return false;
  result.resize(result.size() - outputLeft);
  *out = std::move(result);
  return true;
}

bool IsLeadByte(uint8_t byte, void* context) {
  const auto* info = static_cast<const CodePageInfo*>(context);
  return (info->leadFirst != 0 && byte >= info->leadFirst && byte <= info->leadLast) ||
         (info->lead2First != 0 && byte >= info->lead2First && byte <= info->lead2Last);
}

// UTF-16 code units, as MultiByteToWideChar counts them; the byte count
// (never fewer) when the bytes do not convert.
size_t WideLength(const char* name, size_t length, void* context) {
  const auto* info = static_cast<const CodePageInfo*>(context);
  std::string utf16;
  if (!Convert("UTF-16LE", info->iconvName, name, length, &utf16)) return length;
  return utf16.size() / 2;
}

}  // namespace

std::string UpperCaseUtf8(const std::string& utf8) {
  std::string utf32;
  if (!Convert("UTF-32LE", "UTF-8", utf8.data(), utf8.size(), &utf32)) return utf8;
  static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  for (size_t i = 0; i + 4 <= utf32.size(); i += 4) {
    uint32_t c = static_cast<uint8_t>(utf32[i]) | static_cast<uint8_t>(utf32[i + 1]) << 8 |
                 static_cast<uint8_t>(utf32[i + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(utf32[i + 3])) << 24;
    if (unicode != static_cast<locale_t>(0)) c = static_cast<uint32_t>(towupper_l(static_cast<wint_t>(c), unicode));
    for (int b = 0; b < 4; ++b) utf32[i + b] = static_cast<char>(c >> (8 * b));
  }
  std::string upper;
  return Convert("UTF-8", "UTF-32LE", utf32.data(), utf32.size(), &upper) ? upper : utf8;
}

const CodePageInfo* FindCodePage(uint32_t codePage) {
  for (const CodePageInfo& info : kCodePages) {
    if (info.codePage == codePage) return &info;
  }
  return nullptr;
}

std::string KnownCodePages() {
  std::string text;
  for (const CodePageInfo& info : kCodePages) {
    if (!text.empty()) text += ", ";
    text += std::to_string(info.codePage);
  }
  return text;
}

bool CodePage::FromUtf8(const std::string& utf8, std::string* name) const {
  if (info_ == nullptr) {
    if (!IsAscii(utf8.data(), utf8.size())) return false;
    *name = utf8;
    return true;
  }
  // Back again, to be sure the installer decodes exactly these characters.
  std::string back;
  return Convert(info_->iconvName, "UTF-8", utf8.data(), utf8.size(), name) &&
         ToUtf8(name->data(), name->size(), &back) && back == utf8;
}

bool CodePage::ToUtf8(const char* name, size_t length, std::string* utf8) const {
  if (info_ == nullptr) {
    if (!IsAscii(name, length)) return false;
    utf8->assign(name, length);
    return true;
  }
  return Convert("UTF-8", info_->iconvName, name, length, utf8);
}

NameRules CodePage::Rules(size_t dirChars) const {
  NameRules rules;
  rules.dirChars = dirChars;
  if (info_ == nullptr) return rules;
  void* context = const_cast<CodePageInfo*>(info_);
  rules.isLeadByte = IsLeadByte;
  rules.leadByteContext = context;
  rules.wideLength = WideLength;
  rules.wideLengthContext = context;
  return rules;
}

}  // namespace nuvra::pack
