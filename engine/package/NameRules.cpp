// The installer's name rules, one part of a name at a time, then across
// the records of a package.
#include "engine/package/NameRules.h"

#include <algorithm>

#include "engine/package/Package.h"

namespace nuvra {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsControl(uint8_t c) { return c < 0x20 || c == 0x7F; }

bool IsRefusedCharacter(char c) {
  switch (c) {
    case '*': case '?': case '"': case '<': case '>': case '|': return true;
    default: return false;
  }
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsLeadByte(uint8_t c, const NameRules& rules) {
  return c >= 0x80 && rules.isLeadByte != nullptr && rules.isLeadByte(c, rules.leadByteContext);
}

// Windows drops trailing dots and spaces from a part, so "..", ". ." and
// "... " all walk up (or stay); a part made only of them is refused.
bool IsDotsAndSpaces(const char* part, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (part[i] != '.' && part[i] != ' ') return false;
  }
  return true;
}

bool StemIs(const char* stem, size_t length, const char* word) {
  size_t i = 0;
  for (; i < length && word[i] != '\0'; ++i) {
    if (Upper(stem[i]) != word[i]) return false;
  }
  return i == length && word[i] == '\0';
}

// COM and LPT take a digit, and also the superscript digits one to three of
// the Western code page (0xB9, 0xB2, 0xB3: "COM\xB9" is COM1 to Windows).
bool IsPortDigit(char c) {
  uint8_t u = static_cast<uint8_t>(c);
  return (u >= '0' && u <= '9') || u == 0xB9 || u == 0xB2 || u == 0xB3;
}

// "NUL", "con.txt", "COM1 .log": Windows opens the device, not a file in
// the folder.  The stem is the part before the first dot, trailing spaces
// dropped.
bool IsDeviceName(const char* part, size_t length) {
  size_t stem = 0;
  while (stem < length && part[stem] != '.') ++stem;
  while (stem > 0 && part[stem - 1] == ' ') --stem;
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* device : kDevices) {
    if (StemIs(part, stem, device)) return true;
  }
  if (stem == 4 && IsPortDigit(part[3])) {
    return StemIs(part, 3, "COM") || StemIs(part, 3, "LPT");
  }
  return false;
}

// `trailing` is the part's last character when it is a single byte (a
// trail byte of a two-byte character is no dot or space to Windows).
NameRule CheckPart(const char* part, size_t length, char trailing, bool first) {
  if (length == 0) return NameRule::kEmpty;
  if (IsDotsAndSpaces(part, length)) return NameRule::kDotsOnlyPart;
  if (trailing == '.' || trailing == ' ') return NameRule::kTrailingDotOrSpace;
  if (IsDeviceName(part, length)) return NameRule::kDeviceName;
  if (first && StemIs(part, length, "DATA")) return NameRule::kUnderData;
  return NameRule::kOk;
}

size_t WideLength(const char* name, size_t length, const NameRules& rules) {
  return rules.wideLength ? rules.wideLength(name, length, rules.wideLengthContext) : length;
}

// The file's path, and every folder path on its way, fit the buffers, and
// no part is longer than a file system takes.
NameRule CheckLengths(const char* name, size_t length, const NameRules& rules) {
  if (rules.dirChars + WideLength(name, length, rules) > kMaxPathChars) {
    return NameRule::kTooLongForDirectory;
  }
  size_t partStart = 0;
  for (size_t i = 0; i <= length; ++i) {
    if (i == length || IsSeparator(name[i])) {
      if (WideLength(name + partStart, i - partStart, rules) > kMaxPartChars) {
        return NameRule::kPartTooLong;
      }
      if (i < length && rules.dirChars + WideLength(name, i, rules) > kMaxFolderPathChars) {
        return NameRule::kTooLongForDirectory;
      }
      partStart = i + 1;
    } else if (IsLeadByte(static_cast<uint8_t>(name[i]), rules)) {
      ++i;
    }
  }
  return NameRule::kOk;
}

// The name as Windows compares it: ASCII letters in upper case, '/' as
// '\\'; the trail byte of a two-byte character is kept as it is.
std::string Fold(const char* name, size_t length, const NameRules& rules) {
  std::string folded(name, length);
  for (size_t i = 0; i < length; ++i) {
    if (IsLeadByte(static_cast<uint8_t>(folded[i]), rules)) {
      ++i;
    } else {
      folded[i] = folded[i] == '/' ? '\\' : Upper(folded[i]);
    }
  }
  return folded;
}

}  // namespace

NameRule CheckArchiveName(const char* name, size_t length, const NameRules& rules) {
  if (name == nullptr || length == 0) return NameRule::kEmpty;
  if (length > kMaxArchiveNameBytes) return NameRule::kTooManyBytes;
  if (IsSeparator(name[0])) return NameRule::kLeadingSeparator;
  size_t partStart = 0;
  char trailing = 0;
  for (size_t i = 0; i <= length; ++i) {
    if (i == length || IsSeparator(name[i])) {
      NameRule part = CheckPart(name + partStart, i - partStart, trailing, partStart == 0);
      if (part != NameRule::kOk) return part;
      partStart = i + 1;
      trailing = 0;
      continue;
    }
    const uint8_t c = static_cast<uint8_t>(name[i]);
    if (IsLeadByte(c, rules)) {
      // The code page reads this byte and the next as one character: a
      // separator there would vanish into it and the folders change.  No
      // double-byte code page takes a second byte below 0x40, so whether
      // such a byte (':', '/', '*', a control byte) is swallowed or left
      // standing is not to be relied on either.
      if (i + 1 == length || IsSeparator(name[i + 1]) ||
          static_cast<uint8_t>(name[i + 1]) < 0x40) {
        return NameRule::kLeadByteSwallowsNext;
      }
      ++i;
      trailing = 0;
      continue;
    }
    if (IsControl(c)) return NameRule::kControlCharacter;
    if (c == ':') return NameRule::kDriveOrStream;
    if (IsRefusedCharacter(name[i])) return NameRule::kRefusedCharacter;
    trailing = name[i];
  }
  return CheckLengths(name, length, rules);
}

bool IsReservedName(const char* name, size_t length) {
  for (const char* reserved : kReservedNames) {
    size_t i = 0;
    while (i < length && reserved[i] != '\0' && Upper(name[i]) == Upper(reserved[i])) ++i;
    if (i == length && reserved[i] == '\0') return true;
  }
  return false;
}

bool IsSafeArchiveName(const char* name, size_t length) {
  return CheckArchiveName(name, length, NameRules()) == NameRule::kOk;
}

NameRule NameSetCheck::Refuse(NameRule rule, const std::string& name) {
  refusal_ = rule;
  refusedName_ = name;
  return rule;
}

void NameSetCheck::AddPaths(const char* name, size_t length) {
  const uint32_t record = static_cast<uint32_t>(names_.size() - 1);
  for (size_t i = 0; i < length; ++i) {
    if (IsSeparator(name[i])) paths_.push_back({Fold(name, i, rules_), true, record, i});
    if (IsLeadByte(static_cast<uint8_t>(name[i]), rules_)) ++i;
  }
  paths_.push_back({Fold(name, length, rules_), false, record, length});
}

NameRule NameSetCheck::Add(const char* name, size_t length, uint32_t dataLength) {
  if (refusal_ != NameRule::kOk) return refusal_;
  std::string text(name ? name : "", name ? length : 0);
  NameRule rule = CheckArchiveName(name, length, rules_);
  if (rule != NameRule::kOk) return Refuse(rule, text);
  if (IsReservedName(name, length)) return Refuse(NameRule::kReservedName, text);
  if (records_ >= kMaxRecords) return Refuse(NameRule::kTooManyRecords, text);
  archiveBytes_ += kRecordHeaderSize + length + dataLength;
  if (archiveBytes_ > kMaxArchiveBytes) return Refuse(NameRule::kPackageTooLarge, text);
  ++records_;
  names_.push_back(std::move(text));
  AddPaths(name, length);
  return NameRule::kOk;
}

NameRule NameSetCheck::Finish() {
  if (refusal_ != NameRule::kOk) return refusal_;
  std::sort(paths_.begin(), paths_.end(), [](const PathEntry& a, const PathEntry& b) {
    if (a.folded != b.folded) return a.folded < b.folded;
    return a.isFolder < b.isFolder;
  });
  // Equal paths sit side by side, files before folders: a file next to a
  // folder of the same path is a clash.
  for (size_t i = 1; i < paths_.size(); ++i) {
    const PathEntry& a = paths_[i - 1];
    const PathEntry& b = paths_[i];
    if (a.folded != b.folded) continue;
    const PathEntry& later = a.record > b.record ? a : b;
    const PathEntry& earlier = a.record > b.record ? b : a;
    if (a.isFolder != b.isFolder) {
      clashesWith_ = names_[earlier.record];
      return Refuse(NameRule::kFileFolderClash, names_[later.record]);
    }
    if (refuseCaseVariants_ &&
        names_[a.record].compare(0, a.length, names_[b.record], 0, b.length) != 0) {
      clashesWith_ = names_[earlier.record];
      return Refuse(NameRule::kCaseVariant, names_[later.record]);
    }
  }
  return NameRule::kOk;
}

std::string DescribeRefusal(const NameSetCheck& check) {
  std::string text = "\"" + check.refusedName() + "\": " + NameRuleText(check.refusal());
  if (!check.clashesWith().empty()) text += " (\"" + check.clashesWith() + "\")";
  return text;
}

const char* NameRuleText(NameRule rule) {
  switch (rule) {
    case NameRule::kOk: return "acceptable";
    case NameRule::kEmpty: return "an empty name or an empty part between separators";
    case NameRule::kTooManyBytes: return "a name of 260 bytes or more";
    case NameRule::kLeadingSeparator: return "an absolute name (leading separator)";
    case NameRule::kDriveOrStream: return "a ':' (drive or alternate data stream)";
    case NameRule::kRefusedCharacter: return "a character Windows names cannot hold (* ? \" < > |)";
    case NameRule::kControlCharacter: return "a control character";
    case NameRule::kDotsOnlyPart: return "a part of only dots and spaces (\".\", \"..\": traversal)";
    case NameRule::kTrailingDotOrSpace: return "a part ending in a dot or space, which Windows drops";
    case NameRule::kDeviceName: return "a device name (NUL, CON, COM1, LPT1...)";
    case NameRule::kLeadByteSwallowsNext:
      return "a double-byte lead byte before a separator, a byte below 0x40 or the end";
    case NameRule::kTooLongForDirectory:
      return "too long for the install directory (a path of 260 characters, a folder of 248)";
    case NameRule::kPartTooLong: return "a part longer than the 255 characters a file name can have";
    case NameRule::kUnderData: return "under the top-level \"Data\" folder, which the installer never writes";
    case NameRule::kReservedName:
      return "a name the installer keeps for its own files (NuvraInstall.lst, its .new, "
             "SetupPacket.7z)";
    case NameRule::kFileFolderClash: return "a file and a folder of the same name";
    case NameRule::kCaseVariant: return "names equal but for letter case, one file on Windows";
    case NameRule::kTooManyRecords: return "more records than the installer takes (65,536)";
    case NameRule::kPackageTooLarge:
      return "larger than the installer takes (an archive under 4 GiB, a package of at most 1 GiB)";
  }
  return "unknown rule";
}

}  // namespace nuvra
