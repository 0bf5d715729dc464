// The install directory rules without Windows: path form, the product
// folder appended to a chosen folder, the space an installation takes on
// a volume, and the verdict with its exact status text.  Built for the
// host and for win32, so the number formatting is checked on both
// run-times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/step0/FreeSpace.h"
#include "ui/installdir/InstallDirRules.h"

namespace {

const uint64_t kMiB = uint64_t{1} << 20;
const uint64_t kGiB = uint64_t{1} << 30;

const wchar_t kInvalidPath[] = L"请选择一个正确的目录路径";
const wchar_t kNoWrite[] = L"当前选择目录没有写权限, 请选择另一个目录";
const wchar_t kUnreadable[] = L"无法获取分区剩余空间, 请选择其他分区";
const wchar_t kNotEnough[] = L"分区剩余空间不足, 请选择其他分区";
const wchar_t kDotOrSpace[] = L"目录名不能以点或空格结尾, 请修改目录路径";
const wchar_t kTooLong[] = L"目录路径太长, 请选择一个较短的目录";
const wchar_t kNamesFile[] = L"所选路径是一个文件, 请选择一个目录";

std::wstring Repeat(wchar_t c, size_t n) { return std::wstring(n, c); }

// --------------------------------------------------------- path form ---

struct PathRow {
  const char* name;
  std::wstring path;
  bool valid;
};

void PrintTo(const PathRow& row, std::ostream* out) { *out << row.name; }

class PathFormTest : public ::testing::TestWithParam<PathRow> {};

TEST_P(PathFormTest, JudgesTheForm) {
  EXPECT_EQ(GetParam().valid, IsValidInstallPath(GetParam().path.c_str()));
}

const PathRow kPathRows[] = {
    {"DriveRoot", L"C:\\", true},
    {"LowerCaseDriveForwardSlash", L"z:/", true},
    {"ForwardSlashes", L"C:/dir/sub", true},
    {"DotDotAccepted", L"C:\\Nuvra\\..\\x", true},
    {"ChineseFolder", L"D:\\游戏\\浏览器", true},
    {"DriveOnly", L"C:", false},
    {"Empty", L"", false},
    {"NetworkPath", L"\\\\server\\share\\dir", false},
    {"RelativePath", L"dir\\sub", false},
    {"DigitDrive", L"1:\\dir", false},
    {"NonAsciiDrive", L"é:\\dir", false},
    {"NoColon", L"C;\\dir", false},
    {"NoSeparator", L"C:dir", false},
    {"Asterisk", L"C:\\a*b", false},
    {"Question", L"C:\\a?b", false},
    {"Quote", L"C:\\a\"b", false},
    {"Less", L"C:\\a<b", false},
    {"Greater", L"C:\\a>b", false},
    {"Bar", L"C:\\a|b", false},
    {"SecondColon", L"C:\\a:b", false},
    {"ColonRightAfterRoot", L"C:\\:", false},
    {"Length260", L"C:\\" + Repeat(L'a', 257), true},
    {"Length261", L"C:\\" + Repeat(L'a', 258), false},
    {"RefusedCharacterLast", L"C:\\" + Repeat(L'a', 256) + L"*", false},
};

INSTANTIATE_TEST_SUITE_P(Rows, PathFormTest, ::testing::ValuesIn(kPathRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PathFormTest, NullIsRefused) { EXPECT_FALSE(IsValidInstallPath(nullptr)); }

// ---------------------------------------------------- product folder ---

// A path buffer with a guard character behind it, to catch a write past
// the 261 characters.
struct GuardedBuffer {
  wchar_t chars[kInstallDirBufferChars + 1];
  explicit GuardedBuffer(const std::wstring& text) {
    std::fill(chars, chars + kInstallDirBufferChars + 1, L'#');
    std::copy(text.begin(), text.end(), chars);
    if (text.size() < kInstallDirBufferChars) chars[text.size()] = L'\0';
  }
  bool GuardIntact() const { return chars[kInstallDirBufferChars] == L'#'; }
};

struct AppendRow {
  const char* name;
  std::wstring before;
  std::wstring after;
};

void PrintTo(const AppendRow& row, std::ostream* out) { *out << row.name; }

class ProductFolderTest : public ::testing::TestWithParam<AppendRow> {};

TEST_P(ProductFolderTest, AppendsInPlace) {
  GuardedBuffer buffer(GetParam().before);
  AppendProductFolder(buffer.chars);
  EXPECT_EQ(GetParam().after, std::wstring(buffer.chars));
  EXPECT_TRUE(buffer.GuardIntact());
}

const AppendRow kAppendRows[] = {
    {"Folder", L"C:\\Games", L"C:\\Games\\NuvraBrowser"},
    {"DriveRootGetsTwoBackslashes", L"D:\\", L"D:\\\\NuvraBrowser"},
    {"AlreadyProductFolder", L"C:\\NuvraBrowser", L"C:\\NuvraBrowser\\NuvraBrowser"},
    {"Empty", L"", L"\\NuvraBrowser"},
    {"NearlyFullGetsShortenedSuffix", L"C:\\" + Repeat(L'a', 252),
     L"C:\\" + Repeat(L'a', 252) + L"\\Nuvr"},
    {"FullStaysAsItIs", L"C:\\" + Repeat(L'a', 257), L"C:\\" + Repeat(L'a', 257)},
};

INSTANTIATE_TEST_SUITE_P(Rows, ProductFolderTest, ::testing::ValuesIn(kAppendRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProductFolderTest, UnterminatedBufferIsLeftAlone) {
  GuardedBuffer buffer(Repeat(L'a', kInstallDirBufferChars));
  AppendProductFolder(buffer.chars);
  EXPECT_EQ(Repeat(L'a', kInstallDirBufferChars), std::wstring(buffer.chars, kInstallDirBufferChars));
  EXPECT_TRUE(buffer.GuardIntact());
  AppendProductFolder(nullptr);
}

// --------------------------------------------- space on a volume -----

// What the window and the installation both compare with the free space.
struct UnitsRow {
  const char* name;
  std::vector<uint64_t> files;
  size_t folders;
  uint64_t unit;
  uint64_t expected;
};

void PrintTo(const UnitsRow& row, std::ostream* out) { *out << row.name; }

class BytesInUnitsTest : public ::testing::TestWithParam<UnitsRow> {};

TEST_P(BytesInUnitsTest, RoundsEachFileUpAndCountsAUnitPerFolder) {
  const UnitsRow& row = GetParam();
  EXPECT_EQ(row.expected, BytesInUnits(row.files, row.folders, row.unit));
}

const UnitsRow kUnitsRows[] = {
    {"OneByteFilesTakeAUnitEach", std::vector<uint64_t>(5000, 1), 0, 4096, 5000 * 4096},
    {"ExactUnitsStay", {4096, 8192}, 0, 4096, 12288},
    {"OneBytePastAUnitTakesTwo", {4097}, 0, 4096, 8192},
    {"AnEmptyFileTakesNone", {0, 0}, 0, 4096, 0},
    {"AUnitPerFolder", {}, 3, 65536, 3 * 65536},
    {"ByteUnitsAreTheBytes", {1, 2, 3}, 2, 1, 8},
    {"AnUnknownUnitCountsAsOneByte", {5, 7}, 1, 0, 13},
    // The largest 32-bit sizes with a 2 MiB unit: nothing wraps.
    {"LargestFilesLargeUnit", {0xFFFFFFFF, 0xFFFFFFFF}, 1, 2 * kMiB,
     2 * (uint64_t{1} << 32) + 2 * kMiB},
};

INSTANTIATE_TEST_SUITE_P(Rows, BytesInUnitsTest, ::testing::ValuesIn(kUnitsRows),
                         [](const auto& info) { return std::string(info.param.name); });

// -------------------------------------------------------- verdict -----

struct VerdictRow {
  const char* name;
  const wchar_t* path;
  bool writeDenied;
  bool freeSpaceKnown;
  uint64_t freeBytes;
  uint64_t requiredBytes;
  bool ok;
  std::wstring message;
};

void PrintTo(const VerdictRow& row, std::ostream* out) { *out << row.name; }

class VerdictTest : public ::testing::TestWithParam<VerdictRow> {};

TEST_P(VerdictTest, GivesTheVerdictAndText) {
  const VerdictRow& row = GetParam();
  InstallDirFacts facts;
  facts.writeDenied = row.writeDenied;
  facts.freeSpaceKnown = row.freeSpaceKnown;
  facts.freeBytes = row.freeBytes;
  facts.requiredBytes = row.requiredBytes;
  const InstallDirVerdict verdict = JudgeInstallDir(row.path, facts);
  EXPECT_EQ(row.ok, verdict.ok);
  EXPECT_EQ(row.message, verdict.message);
}

const uint64_t k16MiB = 16 * kMiB;

const VerdictRow kVerdictRows[] = {
    // The first failing check speaks, in the order path, permission, space.
    {"InvalidPathFirst", L"C:", true, false, 0, k16MiB, false, kInvalidPath},
    {"NullPath", nullptr, false, true, 5 * kGiB, k16MiB, false, kInvalidPath},
    {"WriteDenied", L"C:\\x", true, true, 5 * kGiB, k16MiB, false, kNoWrite},
    {"FreeSpaceUnreadable", L"C:\\x", false, false, 5 * kGiB, k16MiB, false, kUnreadable},
    {"OneByteShort", L"C:\\x", false, true, 16777215, k16MiB, false, kNotEnough},
    {"ExactlyTheFloor", L"C:\\x", false, true, 16777216, k16MiB, true, L"分区剩余空间: 16.00MB"},
    {"TwentyMillion", L"C:\\x", false, true, 20000000, k16MiB, true, L"分区剩余空间: 19.07MB"},
    {"JustBelowOneGiB", L"C:\\x", false, true, kGiB - 1, k16MiB, true, L"分区剩余空间: 1024.00MB"},
    {"OneGiB", L"C:\\x", false, true, kGiB, k16MiB, true, L"分区剩余空间: 1.00GB"},
    {"FiveGiB", L"C:\\x", false, true, 5368709120, k16MiB, true, L"分区剩余空间: 5.00GB"},
    {"BeyondFourGiBUpperWordOnly", L"C:\\x", false, true, uint64_t{1} << 32, k16MiB, true,
     L"分区剩余空间: 4.00GB"},
    {"LargePackageNotEnough", L"C:\\x", false, true, 20000000, 260 * kMiB, false, kNotEnough},
    {"LargePackageFits", L"C:\\x", false, true, 300 * kMiB, 260 * kMiB, true,
     L"分区剩余空间: 300.00MB"},
    {"FloorNeverBelowSixteenMiB", L"C:\\x", false, true, 16777215, 0, false, kNotEnough},
    // Exact ties in the third decimal go to the even neighbour, as printf's
    // "%.2lf" does; anything past the tie rounds up.
    {"TieRoundsDownToEven", L"C:\\x", false, true, 16908288, k16MiB, true, L"分区剩余空间: 16.12MB"},
    {"TieRoundsUpToEven", L"C:\\x", false, true, 17170432, k16MiB, true, L"分区剩余空间: 16.38MB"},
    {"PastTheTie", L"C:\\x", false, true, 16908289, k16MiB, true, L"分区剩余空间: 16.13MB"},
    {"CarryIntoTheWholePart", L"C:\\x", false, true, 2 * kGiB - 1, k16MiB, true,
     L"分区剩余空间: 2.00GB"},
};

INSTANTIATE_TEST_SUITE_P(Rows, VerdictTest, ::testing::ValuesIn(kVerdictRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------ names Windows would alter -----

struct NameEndRow {
  const char* name;
  const wchar_t* path;
  bool refused;
};

void PrintTo(const NameEndRow& row, std::ostream* out) { *out << row.name; }

class NameEndTest : public ::testing::TestWithParam<NameEndRow> {};

TEST_P(NameEndTest, RefusesFolderNamesEndingInDotOrSpace) {
  EXPECT_EQ(GetParam().refused, HasNameEndingInDotOrSpace(GetParam().path));
}

const NameEndRow kNameEndRows[] = {
    {"DotBeforeSeparator", L"C:\\Nuvra.\\x", true},
    {"DotAtTheEnd", L"C:\\x\\Nuvra.", true},
    {"DotBeforeFinalSeparator", L"C:\\Nuvra.\\", true},
    {"SpaceBeforeSeparator", L"C:\\Nuvra \\x", true},
    {"SpaceAtTheEndForwardSlash", L"C:/a/b ", true},
    {"ThreeDots", L"C:\\...\\x", true},
    {"DotInside", L"C:\\Nuvra.1\\x", false},
    {"SpaceInside", L"C:\\Program Files\\x", false},
    {"NavigationNames", L"C:\\a\\.\\..\\b\\", false},
    {"LeadingDot", L"C:\\.config\\x", false},
    {"DriveRoot", L"C:\\", false},
    {"RepeatedSeparator", L"C:\\\\NuvraBrowser", false},
};

INSTANTIATE_TEST_SUITE_P(Rows, NameEndTest, ::testing::ValuesIn(kNameEndRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InstallDirCharsTest, CountsTheSeparatorTheInstallationAppends) {
  EXPECT_EQ(9u, InstallDirChars(L"C:\\Nuvra\\"));
  EXPECT_EQ(9u, InstallDirChars(L"C:\\Nuvra"));
  EXPECT_EQ(9u, InstallDirChars(L"C:/Nuvra/"));
  EXPECT_EQ(0u, InstallDirChars(L""));
}

// A directory the installation would fail on is refused with its own text,
// before the permission and space checks, in the order of the table.
struct RefusalRow {
  const char* name;
  const wchar_t* path;
  bool tooLong, namesFile, writeDenied;
  const wchar_t* message;
};

void PrintTo(const RefusalRow& row, std::ostream* out) { *out << row.name; }

class RefusalTest : public ::testing::TestWithParam<RefusalRow> {};

TEST_P(RefusalTest, SaysWhy) {
  const RefusalRow& row = GetParam();
  InstallDirFacts facts;
  facts.tooLongForPackage = row.tooLong;
  facts.namesFile = row.namesFile;
  facts.writeDenied = row.writeDenied;
  facts.freeSpaceKnown = true;
  facts.freeBytes = 5 * kGiB;
  const InstallDirVerdict verdict = JudgeInstallDir(row.path, facts);
  EXPECT_FALSE(verdict.ok);
  EXPECT_EQ(std::wstring(row.message), verdict.message);
}

const RefusalRow kRefusalRows[] = {
    {"InvalidFormFirst", L"C:", true, true, true, kInvalidPath},
    {"DotBeforeLength", L"C:\\a.\\b", true, true, true, kDotOrSpace},
    {"TooLongBeforeFile", L"C:\\a", true, true, true, kTooLong},
    {"FileBeforePermission", L"C:\\a", false, true, true, kNamesFile},
    {"PermissionLast", L"C:\\a", false, false, true, kNoWrite},
};

INSTANTIATE_TEST_SUITE_P(Rows, RefusalTest, ::testing::ValuesIn(kRefusalRows),
                         [](const auto& info) { return std::string(info.param.name); });

#ifndef _WIN32
// The figure is formatted without printf; on the host, glibc's "%.2lf" of
// the same division is the reference over a sweep of byte counts.
TEST(FreeSpaceTextTest, MatchesPrintfOverASweep) {
  for (uint64_t bytes = k16MiB; bytes < (uint64_t{1} << 42); bytes += bytes / 7 + 1234567) {
    const bool inGiB = bytes >= kGiB;
    char number[64];
    std::snprintf(number, sizeof number, "%.2lf",
                  static_cast<double>(bytes) / static_cast<double>(inGiB ? kGiB : kMiB));
    std::wstring expected = L"分区剩余空间: ";
    for (const char* c = number; *c; ++c) expected += static_cast<wchar_t>(*c);
    expected += inGiB ? L"GB" : L"MB";
    ASSERT_EQ(expected, FreeSpaceText(bytes)) << bytes;
  }
}
#endif

}  // namespace
