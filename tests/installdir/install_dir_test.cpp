// The install directory against the real system under Wine: the default
// from the registry, the access-list walk, the space the embedded package
// takes on a volume, and the check driving the edit box, the status text
// and the one-click install button.
#include <windows.h>
#include <sddl.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "engine/step0/Extraction.h"
#include "engine/system/Handles.h"
#include "engine/system/InstallLocation.h"
#include "tests/extract/SmallVolume.h"
#include "tests/steps/StepTestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/CImageButton.h"
#include "ui/CSetupUI.h"
#include "ui/installdir/InstallDir.h"
#include "ui/installdir/InstallDirSystem.h"

namespace {

const wchar_t kInvalidPath[] = L"请选择一个正确的目录路径";
const wchar_t kUnreadable[] = L"无法获取分区剩余空间, 请选择其他分区";
const wchar_t kNotEnough[] = L"分区剩余空间不足, 请选择其他分区";
const wchar_t kFreeSpacePrefix[] = L"分区剩余空间: ";

std::wstring LocalAppDataDefault() {
  wchar_t folder[MAX_PATH] = {};
  EXPECT_EQ(S_OK, SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT,
                                   folder));
  return std::wstring(folder) + L"\\Nuvra\\NuvraBrowser\\";
}

std::wstring WithoutTrailingSeparator(std::wstring path) {
  while (!path.empty() && path.back() == L'\\') path.pop_back();
  return path;
}

// A drive letter that names no drive here, or 0 when all are taken.
wchar_t UnusedDriveLetter() {
  const DWORD drives = GetLogicalDrives();
  for (int i = 25; i >= 3; --i)
    if (!(drives & (1u << i))) return static_cast<wchar_t>(L'A' + i);
  return 0;
}

// ------------------------------------------------ default directory ---

// How "InstallLocation" is stored before GetDefaultInstallDir runs.
struct StoredValue {
  const char* name;
  bool removeKey;
  DWORD type;
  std::wstring data;       // raw characters, stored without adding a terminator
  int extraByte;           // -1, or one more byte after the characters (odd length)
  bool fromLocalAppData;   // the default falls back to the application-data folder
  std::wstring expected;   // else the exact default
  bool readByRunningBrowserStep;
};

const std::wstring kStored = L"D:\\Games\\Nuvra\\";

const StoredValue kStoredValues[] = {
    {"NoEntry", true, REG_SZ, L"", -1, true, L"", false},
    {"StoredLocation", false, REG_SZ, kStored + L'\0', -1, false, kStored, true},
    {"OnlyTerminatorGivesEmptyDirectory", false, REG_SZ, std::wstring(1, L'\0'), -1, false, L"",
     false},
    {"ZeroBytes", false, REG_SZ, L"", -1, true, L"", false},
    {"ExpandableNotExpanded", false, REG_EXPAND_SZ, std::wstring(L"%TEMP%\\Nuvra\\") + L'\0', -1,
     false, L"%TEMP%\\Nuvra\\", true},
    {"WrongTypeDword", false, REG_DWORD, std::wstring(L"AB"), -1, true, L"", false},
    {"WrongTypeBinary", false, REG_BINARY, kStored + L'\0', -1, true, L"", false},
    {"NotTerminated", false, REG_SZ, kStored, -1, true, L"", false},
    {"OddByteCount", false, REG_SZ, kStored + L'\0', 0, true, L"", false},
    {"CutAtFirstNull", false, REG_SZ, std::wstring(L"C:\\A\0B\0", 7), -1, false, L"C:\\A", true},
    {"LongestThatFits", false, REG_SZ, L"C:\\" + std::wstring(256, L'a') + L'\0', -1, false,
     L"C:\\" + std::wstring(256, L'a'), true},
    {"OneCharacterTooLong", false, REG_SZ, L"C:\\" + std::wstring(257, L'a') + L'\0', -1, true,
     L"", false},
};

void PrintTo(const StoredValue& value, std::ostream* out) { *out << value.name; }

class DefaultDirTest : public ::testing::TestWithParam<StoredValue> {
 protected:
  steptest::UninstallEntryGuard m_guard;
};

TEST_P(DefaultDirTest, ComesFromTheStoredLocationOrTheApplicationDataFolder) {
  const StoredValue& value = GetParam();
  m_guard.RemoveKey();
  if (!value.removeKey) {
    std::string bytes(reinterpret_cast<const char*>(value.data.data()),
                      value.data.size() * sizeof(wchar_t));
    if (value.extraByte >= 0) bytes.push_back(static_cast<char>(value.extraByte));
    ASSERT_TRUE(m_guard.SetRaw(value.type, bytes.data(), static_cast<DWORD>(bytes.size())));
  }

  std::wstring dir = L"left over";
  EXPECT_EQ(TRUE, GetDefaultInstallDir(dir));
  EXPECT_EQ(value.fromLocalAppData ? LocalAppDataDefault() : value.expected, dir);

  // The running-browser step shares the read but refuses an empty value.
  wchar_t location[MAX_PATH] = {};
  EXPECT_EQ(value.readByRunningBrowserStep ? TRUE : FALSE,
            ReadInstallLocation(location, MAX_PATH));
}

INSTANTIATE_TEST_SUITE_P(Values, DefaultDirTest, ::testing::ValuesIn(kStoredValues),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------- write permission ---

TEST(WritePermissionTest, NullOrEmptyPathIsAnInvalidParameter) {
  SetLastError(0);
  EXPECT_FALSE(CanWriteDirectory(nullptr));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
  SetLastError(0);
  EXPECT_FALSE(CanWriteDirectory(L""));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
}

TEST(WritePermissionTest, AMissingFolderIsJudgedByItsNearestExistingAncestor) {
  steptest::ScratchDir scratch(L"installdir");
  const std::wstring deep = scratch.Path() + L"not\\yet\\there";
  wchar_t cut[kInstallDirBufferChars] = {};
  lstrcpynW(cut, deep.c_str(), kInstallDirBufferChars);
  CutToNearestExistingFolder(cut);
  EXPECT_EQ(WithoutTrailingSeparator(scratch.Path()), std::wstring(cut));

  EXPECT_TRUE(CanWriteDirectory(scratch.Path().c_str()));
  EXPECT_TRUE(CanWriteDirectory(deep.c_str()));
}

TEST(WritePermissionTest, NothingExistingLeavesTheRoot) {
  const wchar_t drive = UnusedDriveLetter();
  ASSERT_NE(0, drive);
  wchar_t path[kInstallDirBufferChars] = {drive, L':', L'\\', L'a', L'\\', L'b', L'\0'};
  // Nothing there can deny writing: the free-space query speaks for it.
  EXPECT_TRUE(CanWriteDirectory(path));
  CutToNearestExistingFolder(path);
  EXPECT_EQ(std::wstring({drive, L':', L'\\'}), std::wstring(path));
}

// Wine keeps no access list on a folder (it maps one to Unix mode bits and
// reports a list made from them), so the walk is checked on descriptors
// built in memory.
struct DescriptorRow {
  const char* name;
  const wchar_t* sddl;
  bool denies;
};

void PrintTo(const DescriptorRow& row, std::ostream* out) { *out << row.name; }

class DescriptorTest : public ::testing::TestWithParam<DescriptorRow> {};

TEST_P(DescriptorTest, RefusesOnlyAnExplicitDenialOfAllFourWriteRights) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
      GetParam().sddl, SDDL_REVISION_1, &descriptor, nullptr));
  EXPECT_EQ(GetParam().denies, DescriptorDeniesWriting(descriptor));
  LocalFree(descriptor);
}

const DescriptorRow kDescriptors[] = {
    {"DenyAllFourToEveryone", L"D:(D;;0x116;;;WD)", true},
    {"DenyAllFourToUsersAfterAnAllow", L"D:(A;;FA;;;WD)(D;;0x116;;;BU)", true},
    {"DenyFullAccess", L"D:(D;;FA;;;S-1-5-21-1-2-3-1000)", true},
    {"DenyWithoutWriteAttributes", L"D:(D;;0x16;;;WD)", false},
    {"DenyWithoutAppend", L"D:(D;;0x112;;;WD)", false},
    {"DenyWithoutWriteData", L"D:(D;;0x114;;;WD)", false},
    {"AllowOnly", L"D:(A;;0x116;;;WD)", false},
    {"AllowsNothingButDeniesNothing", L"D:(A;;FR;;;WD)", false},
    {"EmptyDacl", L"D:", false},
    {"NullDacl", L"D:NO_ACCESS_CONTROL", false},
    {"NoDacl", L"O:WD", false},
};

INSTANTIATE_TEST_SUITE_P(Rows, DescriptorTest, ::testing::ValuesIn(kDescriptors),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------- package space ---

ScopedModule LoadDataModule(const wchar_t* name) {
  return ScopedModule(
      LoadLibraryExW((steptest::BinDir() + name).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
}

// This test program carries, as the installer does, a package and its
// index: the browser and 4,607 one-byte files below "parts".
const uint64_t kPackageFiles = 4608;

TEST(PackageSpaceTest, ComesFromThePackageIndexOfTheModuleInUnitsOfTheVolume) {
  steptest::ScratchDir scratch(L"installdir");
  const std::wstring dir = scratch.Path() + L"Nuvra\\NuvraBrowser";
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
  ASSERT_TRUE(GetDiskFreeSpaceW(L"C:\\", &sectorsPerCluster, &bytesPerSector, &freeClusters,
                                &clusters));
  const uint64_t unit = uint64_t{sectorsPerCluster} * bytesPerSector;
  uint64_t freeBytes = 0, needed = 0;
  ASSERT_TRUE(QueryPackageSpace(GetModuleHandleW(nullptr), dir.c_str(), &freeBytes, &needed));
  EXPECT_GT(freeBytes, 0u);
  // A unit per file, one for "parts", and the package copy and the
  // manifest beside them.
  EXPECT_GE(needed, (kPackageFiles + 3) * unit);
  EXPECT_LT(needed, (kPackageFiles + 3) * unit + (uint64_t{1} << 20));

  // Without an index only the floor of the verdict applies.
  ScopedModule noIndex = LoadDataModule(L"installdir_short_package.exe");
  ASSERT_NE(nullptr, noIndex.Get());
  ASSERT_TRUE(QueryPackageSpace(noIndex.Get(), dir.c_str(), &freeBytes, &needed));
  EXPECT_EQ(0u, needed);
}

// A previous installation in the typed directory lengthens the manifest
// step 0 writes by a line per old file it finds there: the window counts
// those lines too.
TEST(PackageSpaceTest, CountsWhatTheCleaningOfTheDirectoryFinds) {
  steptest::ScratchDir scratch(L"installdir");
  const std::wstring dir = scratch.Path() + L"Nuvra\\";
  ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
  uint64_t freeBytes = 0, empty = 0, reinstall = 0;
  ASSERT_TRUE(QueryPackageSpace(GetModuleHandleW(nullptr), dir.c_str(), &freeBytes, &empty));

  std::vector<std::wstring> names;
  for (int i = 0; i < 300; ++i) {
    names.push_back(std::wstring(150, L'o') + std::to_wstring(1000 + i) + L".dll");
    ScopedFile file(CreateFileW((dir + names.back()).c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file) << GetLastError();
  }
  ASSERT_TRUE(WriteManifest(dir, names));
  ASSERT_TRUE(QueryPackageSpace(GetModuleHandleW(nullptr), dir.c_str(), &freeBytes, &reinstall));
  // 300 lines of more than 150 characters, up to 3 bytes each.
  EXPECT_GT(reinstall, empty + 100000) << empty;
}

// ---------------------------------------------------- the live check ---

const int kEditId = 1101;

// The window's wiring of the edit box, as the installer window does it: a
// change of the text runs the check.
LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == kEditId && HIWORD(wParam) == EN_CHANGE) {
    CheckInstallDir();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// A test pop-up (default procedure) given the wiring above.
HWND CreateParent() {
  HWND window = CreateTestPopup(0, 0, 600, 464);
  if (window) SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ParentProc));
  return window;
}

// A main window with the install button, the edit box and the status text,
// registered in CSetupUI as the installer window registers its own.
class LiveCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_ui = CSetupUI::GetInstance();
    ASSERT_NE(nullptr, m_ui);
    m_main = CreateParent();
    ASSERT_NE(nullptr, m_main);
    m_sprite = SolidStrip(20, 10, {Argb(255, RGB(255, 0, 0)), Argb(255, RGB(0, 255, 0)),
                                   Argb(255, RGB(0, 0, 255))});
    ASSERT_TRUE(m_button.Create(m_sprite, m_main, 1001, 200, 300, 20, 10));
    m_edit = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 270,
                             400, 20, m_main, reinterpret_cast<HMENU>(kEditId),
                             GetModuleHandleW(nullptr), nullptr);
    SendMessageW(m_edit, EM_LIMITTEXT, 260, 0);
    m_status = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 10, 295, 400, 16, m_main,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    m_ui->m_hMainWnd = m_main;
    m_ui->m_btnInstall = &m_button;
    m_ui->m_hDirEdit = m_edit;
    m_ui->m_hStatusText = m_status;
  }
  void TearDown() override {
    m_ui->m_hMainWnd = nullptr;
    m_ui->m_btnInstall = nullptr;
    m_ui->m_hDirEdit = nullptr;
    m_ui->m_hStatusText = nullptr;
    m_button.Destroy();
    DestroyWindow(m_main);
    delete m_sprite;
  }

  // Types `text` into the edit box; its change notification runs the check.
  void Type(const std::wstring& text) { SetWindowTextW(m_edit, text.c_str()); }
  std::wstring Status() const {
    wchar_t text[256] = {};
    GetWindowTextW(m_status, text, 256);
    return text;
  }
  std::wstring EditText() const {
    wchar_t text[512] = {};
    GetWindowTextW(m_edit, text, 512);
    return text;
  }
  void ExpectButtonEnabled(bool enabled) {
    EXPECT_EQ(enabled ? TRUE : FALSE, m_button.m_enabled);
    EXPECT_EQ(enabled ? 1 : 4, m_button.m_state);
    EXPECT_EQ(enabled, IsWindowEnabled(m_button.m_hWnd) != FALSE);
  }
  bool IsAccepted() {
    const std::wstring status = Status();
    return m_ui->m_dirOk == TRUE && status.rfind(kFreeSpacePrefix, 0) == 0 &&
           status.back() == L'B';
  }

  CSetupUI* m_ui = nullptr;
  HWND m_main = nullptr;
  Gdiplus::Image* m_sprite = nullptr;
  CImageButton m_button;
  HWND m_edit = nullptr;
  HWND m_status = nullptr;
};

TEST_F(LiveCheckTest, AMissingFolderOnAnExistingDriveIsAccepted) {
  steptest::ScratchDir scratch(L"installdir");
  Type(scratch.Path() + L"Nuvra\\NuvraBrowser\\");
  EXPECT_TRUE(IsAccepted()) << Status();
  ExpectButtonEnabled(true);
}

TEST_F(LiveCheckTest, ARefusedPathDisablesTheButtonAndAGoodOneEnablesItAgain) {
  Type(L"C:");
  EXPECT_EQ(FALSE, m_ui->m_dirOk);
  EXPECT_EQ(kInvalidPath, Status());
  ExpectButtonEnabled(false);

  steptest::ScratchDir scratch(L"installdir");
  Type(scratch.Path());
  EXPECT_TRUE(IsAccepted()) << Status();
  ExpectButtonEnabled(true);
}

TEST_F(LiveCheckTest, ADriveThatDoesNotExistHasNoReadableFreeSpace) {
  const wchar_t drive = UnusedDriveLetter();
  ASSERT_NE(0, drive);
  Type(std::wstring({drive, L':', L'\\'}) + L"Nuvra\\NuvraBrowser");
  EXPECT_EQ(FALSE, m_ui->m_dirOk);
  EXPECT_EQ(kUnreadable, Status());
  ExpectButtonEnabled(false);
}

// A volume with room for the package's bytes but not for a unit per file
// is refused by the window, as the installation would refuse it; the
// window and the installation ask the same volume the same question.
TEST_F(LiveCheckTest, TheVolumesAllocationUnitsDecideWhetherThePackageFits) {
  if (!HostUserIsRoot()) GTEST_SKIP() << "mounting a tmpfs needs root";
  struct VolumeRow {
    const char* what;
    unsigned kib;
    bool accepted;
    std::wstring status;
  };
  const VolumeRow rows[] = {
      {"room for the bytes, not for the units", 17 * 1024, false, kNotEnough},
      {"room for the units", 20 * 1024, true, L"分区剩余空间: 20.00MB"},
  };
  for (const VolumeRow& row : rows) {
    SCOPED_TRACE(row.what);
    SmallVolume volume(row.kib, L'K');
    ASSERT_FALSE(volume.root().empty()) << "no tmpfs volume";
    const std::wstring dir = volume.root() + L"Nuvra\\NuvraBrowser\\";
    Type(dir);
    EXPECT_EQ(row.status, Status());
    EXPECT_EQ(row.accepted ? TRUE : FALSE, m_ui->m_dirOk);
    ExpectButtonEnabled(row.accepted);
    if (row.accepted) continue;
    // The installation refuses the volume before it writes anything.
    wchar_t self[MAX_PATH] = {};
    ASSERT_NE(0u, GetModuleFileNameW(nullptr, self, MAX_PATH));
    EXPECT_EQ(0, ExtractPackage(dir, self, 0));
    EXPECT_EQ(static_cast<DWORD>(ERROR_DISK_FULL), GetLastError());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((volume.root() + L"Nuvra").c_str()));
  }
}

TEST_F(LiveCheckTest, ATypedPathOf260CharactersIsReadAs259) {
  steptest::ScratchDir scratch(L"installdir");
  std::wstring path = scratch.Path();
  path.resize(259, L'a');
  // The 260th character would be refused; the check never sees it, and
  // judges the 259 before it: too long for the files an installation
  // writes, but of a valid form.
  Type(path + L'*');
  ASSERT_EQ(260, GetWindowTextLengthW(m_edit));
  EXPECT_EQ(L"目录路径太长, 请选择一个较短的目录", Status());

  path.back() = L'*';
  Type(path);
  EXPECT_EQ(kInvalidPath, Status());
}

TEST_F(LiveCheckTest, TheStatusTextIsRepaintedOverTheMainWindow) {
  // Only a shown window keeps an update region.
  ShowWindow(m_main, SW_SHOWNA);
  UpdateWindow(m_main);
  ValidateRect(m_main, nullptr);
  Type(L"C:");
  RECT status = {};
  GetWindowRect(m_status, &status);
  MapWindowPoints(HWND_DESKTOP, m_main, reinterpret_cast<POINT*>(&status), 2);
  RECT update = {};
  ASSERT_TRUE(GetUpdateRect(m_main, &update, FALSE));
  RECT both = {};
  UnionRect(&both, &update, &status);
  EXPECT_TRUE(EqualRect(&both, &update));
  ShowWindow(m_main, SW_HIDE);
}

TEST_F(LiveCheckTest, AChosenDriveRootBecomesTheTextWithTwoBackslashes) {
  // The folder browser itself is not driven: what it does with the folder
  // chosen in it is.
  wchar_t chosen[kInstallDirBufferChars] = L"D:\\";
  ApplyChosenFolder(chosen);
  EXPECT_EQ(L"D:\\\\NuvraBrowser", EditText());

  steptest::ScratchDir scratch(L"installdir");
  const std::wstring folder = WithoutTrailingSeparator(scratch.Path());
  lstrcpynW(chosen, folder.c_str(), kInstallDirBufferChars);
  ApplyChosenFolder(chosen);
  EXPECT_EQ(folder + L"\\NuvraBrowser", EditText());
  // Setting the text ran the check.
  EXPECT_TRUE(IsAccepted()) << Status();
}

TEST(LiveCheckWithoutWindowTest, ControlsNotCreatedYetAreSkipped) {
  CSetupUI* ui = CSetupUI::GetInstance();
  ASSERT_NE(nullptr, ui);
  ASSERT_EQ(nullptr, ui->m_hDirEdit);
  ui->m_dirOk = TRUE;
  CImageButton unattached;
  ui->m_btnInstall = &unattached;
  CheckInstallDir();
  ui->m_btnInstall = nullptr;
  EXPECT_EQ(FALSE, ui->m_dirOk);  // no edit box: an empty text
  EXPECT_EQ(4, unattached.m_state);
  EXPECT_EQ(FALSE, unattached.m_enabled);

  CheckInstallDir();  // no button either
  wchar_t chosen[kInstallDirBufferChars] = L"C:\\";
  ApplyChosenFolder(chosen);
  EXPECT_EQ(std::wstring(L"C:\\\\NuvraBrowser"), chosen);
}

}  // namespace
