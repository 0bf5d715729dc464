// Names in the code page the installer decodes them with.  Payload names
// come from the file system as UTF-8; the package holds them in a Windows
// code page (936 for Simplified Chinese, 1252 for Western European...),
// which its index records, and the installer decodes them with that code
// page whatever the installing machine's own.  Conversions go through
// iconv; a name the code page cannot hold is refused, never approximated.
#pragma once

#include <cstdint>
#include <string>

#include "engine/package/NameRules.h"

namespace nuvra::pack {

// The Windows code pages names may be packed in: the ANSI code pages of
// Windows that decode without a shift state, and UTF-8 (65001).
struct CodePageInfo {
  uint32_t codePage;
  const char* iconvName;
  uint8_t leadFirst, leadLast;    // the lead-byte range(s) of a double-byte
  uint8_t lead2First, lead2Last;  // code page; 0, 0: none
};
// Null for a code page names cannot be packed in.
const CodePageInfo* FindCodePage(uint32_t codePage);
// "874, 932, 936, ..." for messages.
std::string KnownCodePages();

// The UTF-8 text with every letter in upper case, as Windows compares
// names (beyond ASCII: "é" and "É" are one name); the text itself when it
// is not UTF-8.
std::string UpperCaseUtf8(const std::string& utf8);

class CodePage {
 public:
  // Names in `info`'s code page.  Null: ASCII names only (no code page
  // recorded, the installing machine's ANSI code page decodes them).
  explicit CodePage(const CodePageInfo* info = nullptr) : info_(info) {}

  uint32_t number() const { return info_ ? info_->codePage : 0; }

  // The UTF-8 name in this code page; false when a character has no place
  // in it (or, with no code page, when the name is not ASCII).
  bool FromUtf8(const std::string& utf8, std::string* name) const;
  // The name's bytes as UTF-8; false when they are not characters of this
  // code page (or, with no code page, not ASCII).
  bool ToUtf8(const char* name, size_t length, std::string* utf8) const;

  // The installer's name rules for names in this code page: its lead
  // bytes, and lengths in the wide characters the installer counts.
  NameRules Rules(size_t dirChars) const;

 private:
  const CodePageInfo* info_;
};

}  // namespace nuvra::pack
