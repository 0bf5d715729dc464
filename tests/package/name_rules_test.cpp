// The installer's name rules: single names (with the code page's lead
// bytes and the directory length as parameters), then whole packages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/package/NameRules.h"
#include "engine/package/Package.h"
#include "tests/package/RefusedNames.h"

namespace nuvra {
namespace {

// GBK (code page 936): 0x81 to 0xFE start a two-byte character whose
// second byte may be 0x40 to 0xFE, the backslash 0x5C included.
bool IsGbkLeadByte(uint8_t byte, void*) { return byte >= 0x81 && byte <= 0xFE; }

// GBK counts one wide character per two-byte character.
size_t GbkWideLength(const char* name, size_t length, void*) {
  size_t chars = 0;
  for (size_t i = 0; i < length; ++i, ++chars) {
    if (IsGbkLeadByte(static_cast<uint8_t>(name[i]), nullptr)) ++i;
  }
  return chars;
}

NameRules Gbk(size_t dirChars = 0) {
  NameRules rules;
  rules.dirChars = dirChars;
  rules.isLeadByte = IsGbkLeadByte;
  rules.wideLength = GbkWideLength;
  return rules;
}

NameRules Directory(size_t dirChars) {
  NameRules rules;
  rules.dirChars = dirChars;
  return rules;
}

struct NameCase {
  std::string name;
  NameRules rules;
  NameRule rule;
};

TEST(NameRules, EachNameIsJudgedByTheFirstRuleItBreaks) {
  const std::string gbkChar = "\xB9\xA4";        // a GBK character
  const std::string gbkBackslash = "\x81\x5C";   // lead byte + 0x5C: one character
  const std::vector<NameCase> cases = {
      {"a", NameRules(), NameRule::kOk},
      {"res\\skin\\default.css", NameRules(), NameRule::kOk},
      {"plugins/a.dll", NameRules(), NameRule::kOk},
      {".hidden", NameRules(), NameRule::kOk},
      {"COM10", NameRules(), NameRule::kOk},
      {"Data.txt", NameRules(), NameRule::kOk},
      {"res\\Data\\a", NameRules(), NameRule::kOk},
      {"", NameRules(), NameRule::kEmpty},
      {"a\\\\b", NameRules(), NameRule::kEmpty},
      {"a\\", NameRules(), NameRule::kEmpty},
      {"\\a", NameRules(), NameRule::kLeadingSeparator},
      {"/a", NameRules(), NameRule::kLeadingSeparator},
      {"C:\\a", NameRules(), NameRule::kDriveOrStream},
      {"C:a", NameRules(), NameRule::kDriveOrStream},
      {"a.txt:stream", NameRules(), NameRule::kDriveOrStream},
      {"a.txt::$DATA", NameRules(), NameRule::kDriveOrStream},
      {"what?.txt", NameRules(), NameRule::kRefusedCharacter},
      {"a*b", NameRules(), NameRule::kRefusedCharacter},
      {"say\"hi\"", NameRules(), NameRule::kRefusedCharacter},
      {"a<b", NameRules(), NameRule::kRefusedCharacter},
      {"a>b", NameRules(), NameRule::kRefusedCharacter},
      {"pipe|name", NameRules(), NameRule::kRefusedCharacter},
      {"tab\tname", NameRules(), NameRule::kControlCharacter},
      {std::string("nul\0byte", 8), NameRules(), NameRule::kControlCharacter},
      {"..", NameRules(), NameRule::kDotsOnlyPart},
      {"..\\evil", NameRules(), NameRule::kDotsOnlyPart},
      {"a\\.\\b", NameRules(), NameRule::kDotsOnlyPart},
      {". .\\evil", NameRules(), NameRule::kDotsOnlyPart},
      {"name.", NameRules(), NameRule::kTrailingDotOrSpace},
      {"folder \\a", NameRules(), NameRule::kTrailingDotOrSpace},
      {"NUL", NameRules(), NameRule::kDeviceName},
      {"sub\\con.txt", NameRules(), NameRule::kDeviceName},
      {"lpt9 .log", NameRules(), NameRule::kDeviceName},
      {"CONOUT$", NameRules(), NameRule::kDeviceName},
      {"Data", NameRules(), NameRule::kUnderData},
      {"Data\\user.sav", NameRules(), NameRule::kUnderData},
      {"dATA/x", NameRules(), NameRule::kUnderData},
      {std::string(260, 'a'), NameRules(), NameRule::kTooManyBytes},
      // The directory's length counts: a path stays below 260 characters,
      // a folder below 248.
      {std::string(250, 'a'), Directory(9), NameRule::kOk},
      {std::string(251, 'a'), Directory(9), NameRule::kTooLongForDirectory},
      {std::string(255, 'a'), Directory(3), NameRule::kOk},
      {std::string(256, 'a'), Directory(3), NameRule::kPartTooLong},
      {std::string(256, '\xB9'), Gbk(3), NameRule::kOk},  // 128 characters
      {std::string(256, '\xB9'), Directory(3), NameRule::kPartTooLong},
      {std::string(238, 'f') + "\\a", Directory(9), NameRule::kOk},
      {std::string(239, 'f') + "\\a", Directory(9), NameRule::kTooLongForDirectory},
      {std::string(160, 'a'), Directory(100), NameRule::kTooLongForDirectory},
      // GBK: a character's second byte is no separator, no refused
      // character and no trailing dot; a lead byte before a separator, a
      // byte below 0x40 or the end is refused.
      {gbkChar + ".txt", Gbk(), NameRule::kOk},
      {"res\\" + gbkChar + "\\a", Gbk(), NameRule::kOk},
      {"\x81|.txt", Gbk(), NameRule::kOk},
      {"\x81|.txt", NameRules(), NameRule::kRefusedCharacter},
      {"a" + gbkBackslash + "b", Gbk(), NameRule::kLeadByteSwallowsNext},
      {"a" + gbkBackslash + "b", NameRules(), NameRule::kOk},
      {"a/\x81/b", Gbk(), NameRule::kLeadByteSwallowsNext},
      {"a\x81", Gbk(), NameRule::kLeadByteSwallowsNext},
      {"a\x81\tb", Gbk(), NameRule::kLeadByteSwallowsNext},
      {"a\x81:b", Gbk(), NameRule::kLeadByteSwallowsNext},
      {"a\x81*", Gbk(), NameRule::kLeadByteSwallowsNext},
      // 250 bytes of GBK are 125 characters: they fit where 250 single
      // bytes would not.
      {std::string(250, '\xB9'), Gbk(100), NameRule::kOk},
      {std::string(250, 'a'), Directory(100), NameRule::kTooLongForDirectory},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(CheckArchiveName(c.name.data(), c.name.size(), c.rules), c.rule)
        << "\"" << c.name << "\": " << NameRuleText(CheckArchiveName(c.name.data(), c.name.size(), c.rules));
  }
  EXPECT_EQ(CheckArchiveName(nullptr, 3, NameRules()), NameRule::kEmpty);
}

TEST(NameRules, EveryUnsafeNameOfTheSharedListIsRefused) {
  for (const std::string& name : test::RefusedArchiveNames()) {
    EXPECT_NE(CheckArchiveName(name.data(), name.size(), NameRules()), NameRule::kOk) << name;
    EXPECT_FALSE(IsSafeArchiveName(name.data(), name.size())) << name;
  }
}

struct SetCase {
  const char* what;
  std::vector<std::string> names;
  bool refuseCaseVariants;
  NameRule rule;
  std::string refused;
  std::string clashesWith;
};

TEST(NameSetCheck, PackagesAreJudgedAcrossTheirRecords) {
  const std::vector<SetCase> cases = {
      {"plain tree", {"a.exe", "res\\a.png", "res\\skin\\b.png"}, false, NameRule::kOk, "", ""},
      {"same name twice: the later one wins", {"a.txt", "b", "a.txt"}, false, NameRule::kOk, "", ""},
      {"case variants for the installer", {"a.txt", "A.TXT", "res\\x", "RES\\y"}, false,
       NameRule::kOk, "", ""},
      {"file, then folder of the same name", {"a", "b", "a\\b"}, false,
       NameRule::kFileFolderClash, "a\\b", "a"},
      {"folder, then file, other case", {"Res\\x.png", "b", "RES"}, false,
       NameRule::kFileFolderClash, "RES", "Res\\x.png"},
      {"deeper clash with '/'", {"a\\b\\c", "a/b"}, false, NameRule::kFileFolderClash, "a/b",
       "a\\b\\c"},
      {"case variant when packing", {"a.txt", "A.TXT"}, true, NameRule::kCaseVariant, "A.TXT",
       "a.txt"},
      {"folder case variant when packing", {"res\\x", "RES\\y"}, true, NameRule::kCaseVariant,
       "RES\\y", "res\\x"},
      {"a refused name names its record", {"ok", "bad?name", "later"}, false,
       NameRule::kRefusedCharacter, "bad?name", ""},
      {"under Data", {"ok", "DATA\\save.dat"}, false, NameRule::kUnderData, "DATA\\save.dat", ""},
      // The installer's own files at the top, in any letter case.
      {"the manifest", {"ok", "NuvraInstall.lst"}, false, NameRule::kReservedName,
       "NuvraInstall.lst", ""},
      {"the manifest in other case", {"nuvrainstall.LST"}, false, NameRule::kReservedName,
       "nuvrainstall.LST", ""},
      {"the manifest being replaced", {"NuvraInstall.lst.new"}, false, NameRule::kReservedName,
       "NuvraInstall.lst.new", ""},
      {"the package copy", {"setuppacket.7Z"}, false, NameRule::kReservedName,
       "setuppacket.7Z", ""},
      {"the same names deeper down, or longer, are the package's",
       {"sub\\SetupPacket.7z", "NuvraInstall.lst.old", "SetupPacket.7", "sub\\NuvraInstall.lst"},
       false, NameRule::kOk, "", ""},
  };
  for (const SetCase& c : cases) {
    NameSetCheck check(NameRules(), c.refuseCaseVariants);
    for (const std::string& name : c.names) check.Add(name.data(), name.size(), 10);
    EXPECT_EQ(check.Finish(), c.rule) << c.what << ": " << DescribeRefusal(check);
    EXPECT_EQ(check.refusedName(), c.refused) << c.what;
    EXPECT_EQ(check.clashesWith(), c.clashesWith) << c.what;
  }
}

// With GBK, "\x81\x5C" is one character, not a folder: the trail byte is
// not folded either, so these two file names do not clash.
TEST(NameSetCheck, TrailBytesAreNeitherSeparatorsNorFolded) {
  NameSetCheck check(Gbk());
  for (const std::string name : {"\x81" "a", "\x81" "A", "\x81" "b"}) {
    EXPECT_EQ(check.Add(name.data(), name.size(), 0), NameRule::kOk) << name;
  }
  EXPECT_EQ(check.Finish(), NameRule::kOk);
  NameSetCheck packing(Gbk(), /*refuseCaseVariants=*/true);
  for (const std::string name : {"\x81" "a", "\x81" "A"}) packing.Add(name.data(), name.size(), 0);
  EXPECT_EQ(packing.Finish(), NameRule::kOk);
}

TEST(NameSetCheck, RecordCountAndArchiveSizeHaveLimits) {
  NameSetCheck count(NameRules{});
  for (uint32_t i = 0; i < kMaxRecords; ++i) {
    std::string name = "f" + std::to_string(i);
    ASSERT_EQ(count.Add(name.data(), name.size(), 0), NameRule::kOk);
  }
  EXPECT_EQ(count.Add("one-more", 8, 0), NameRule::kTooManyRecords);
  EXPECT_EQ(count.refusedName(), "one-more");
  EXPECT_EQ(count.Finish(), NameRule::kTooManyRecords);

  NameSetCheck size(NameRules{});
  EXPECT_EQ(size.Add("a", 1, 0xFFFFFFFFu - 9), NameRule::kOk);  // exactly 4 GiB - 1 in all
  EXPECT_EQ(size.Add("b", 1, 0), NameRule::kPackageTooLarge);
}

}  // namespace
}  // namespace nuvra
