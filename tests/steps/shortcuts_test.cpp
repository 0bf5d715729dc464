// Steps 4 to 7 against the current user's real shell folders: where the
// links land, what they point to, what replaces what, and how a failed
// uninstall link fails step 4.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>
#include <process.h>

#include <string>

#include "engine/CSetupLogic.h"
#include "engine/steps/CreateShortcut.h"
#include "engine/system/ShellLaunch.h"
#include "tests/steps/StepTestSupport.h"

using namespace steptest;

namespace {

// The bytes of the fixture resource 152 (portal_fixture.url).
const char kPortalFixture[] =
    "[DEFAULT]\r\nBASEURL=http://portal.invalid/\r\n[InternetShortcut]\r\n"
    "URL=http://portal.invalid/?type=2\r\nHotKey=0\r\n";

// The shell refuses every pin: steps must not depend on it.  Wine would
// otherwise run an unknown verb as "open" and start the link's target.
HINSTANCE WINAPI RefusePin(HWND, const wchar_t*, const wchar_t*, const wchar_t*,
                           const wchar_t*, int) {
  return reinterpret_cast<HINSTANCE>(SE_ERR_NOASSOC);
}

// The fixed 76-byte header that starts every link file: which optional
// parts follow (flags) and the show command, which Wine's link object
// writes but does not read back.
const DWORD kLinkHeaderBytes = 0x4C;
const DWORD kLinkFlagsOffset = 0x14;
const DWORD kLinkShowCommandOffset = 0x3C;
const DWORD kHasName = 0x04;  // a description follows
const DWORD kHasWorkingDir = 0x10;
const DWORD kHasArguments = 0x20;
const DWORD kHasIconLocation = 0x40;

DWORD HeaderField(const std::string& bytes, DWORD offset) {
  DWORD value = 0;
  if (bytes.size() >= kLinkHeaderBytes) memcpy(&value, bytes.data() + offset, sizeof(value));
  return value;
}

// Every field of a link as the shell's own link object reads it back, and
// what its header says.
struct LinkInfo {
  bool loaded = false;
  std::wstring target;
  std::wstring description;
  std::wstring arguments;
  std::wstring workingDir;
  std::wstring iconPath;
  int iconIndex = -1;
  int showCommand = -1;
  WORD hotKey = 0xFFFF;
  DWORD headerFlags = 0xFFFFFFFF;
  DWORD headerShowCommand = 0xFFFFFFFF;
};

LinkInfo ReadLink(const std::wstring& path) {
  LinkInfo info;
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link))))
    return info;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    if (SUCCEEDED(file->Load(path.c_str(), STGM_READ))) {
      wchar_t text[MAX_PATH] = {};
      info.loaded = SUCCEEDED(link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH));
      info.target = text;
      text[0] = L'\0';
      link->GetDescription(text, MAX_PATH);
      info.description = text;
      text[0] = L'\0';
      link->GetArguments(text, MAX_PATH);
      info.arguments = text;
      text[0] = L'\0';
      link->GetWorkingDirectory(text, MAX_PATH);
      info.workingDir = text;
      text[0] = L'\0';
      link->GetIconLocation(text, MAX_PATH, &info.iconIndex);
      info.iconPath = text;
      link->GetShowCmd(&info.showCommand);
      link->GetHotkey(&info.hotKey);
    }
    file->Release();
  }
  link->Release();
  std::string bytes;
  if (ReadWholeFile(path, &bytes)) {
    info.headerFlags = HeaderField(bytes, kLinkFlagsOffset);
    info.headerShowCommand = HeaderField(bytes, kLinkShowCommandOffset);
  }
  return info;
}

class ShortcutStepsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedPin_ = g_shellExecute;
    g_shellExecute = &RefusePin;
    // Link targets that exist, as after extraction.
    ASSERT_TRUE(WriteTextFile(install_.Path() + L"NuvraBrowser.exe", "x"));
    ASSERT_TRUE(WriteTextFile(install_.Path() + L"NuvraUninstall.exe", "x"));
    logic_.SetInstallDir(install_.Path().c_str());
    programs_ = ShellFolder(CSIDL_PROGRAMS);
    desktop_ = ShellFolder(CSIDL_DESKTOPDIRECTORY);
    quickLaunch_ = ShellFolder(CSIDL_APPDATA) + L"\\Microsoft\\Internet Explorer\\Quick Launch\\";
    group_ = programs_ + L"\\Nuvra软件中心\\Nuvra游戏浏览器\\";
    RemoveEverything();
  }
  void TearDown() override {
    RemoveEverything();
    g_shellExecute = savedPin_;
  }
  void RemoveEverything() {
    RemoveTree(programs_ + L"\\Nuvra游戏浏览器.lnk");
    RemoveTree(programs_ + L"\\Nuvra软件中心");
    RemoveTree(desktop_ + L"\\Nuvra游戏浏览器.lnk");
    RemoveTree(desktop_ + L"\\游戏大全.url");
    RemoveTree(quickLaunch_ + L"Nuvra游戏浏览器.lnk");
  }

  ComApartment com_;
  ScratchDir install_{L"links"};
  CSetupLogic logic_;
  ShellExecuteFn savedPin_ = nullptr;
  std::wstring programs_, desktop_, quickLaunch_, group_;
};

TEST_F(ShortcutStepsTest, LinksLandInTheUsersFoldersAndReplaceOldOnes) {
  const std::wstring browser = install_.Path() + L"NuvraBrowser.exe";
  const std::wstring uninstall = install_.Path() + L"NuvraUninstall.exe";
  const struct {
    std::wstring link, target, description;
  } expected[] = {
      {programs_ + L"\\Nuvra游戏浏览器.lnk", browser, L"Nuvra游戏浏览器"},
      {group_ + L"Nuvra游戏浏览器.lnk", browser, L"Nuvra游戏浏览器"},
      {group_ + L"卸载Nuvra游戏浏览器.lnk", uninstall, L""},
      {desktop_ + L"\\Nuvra游戏浏览器.lnk", browser, L"Nuvra游戏浏览器"},
      {quickLaunch_ + L"Nuvra游戏浏览器.lnk", browser, L"Nuvra游戏浏览器"},
  };
  // Files of the same names from an earlier installation, not links at all.
  CreateDirectoryW(programs_.c_str(), nullptr);
  SHCreateDirectoryExW(nullptr, group_.c_str(), nullptr);
  SHCreateDirectoryExW(nullptr, quickLaunch_.c_str(), nullptr);
  for (const auto& row : expected) ASSERT_TRUE(WriteTextFile(row.link, "stale"));

  // Pins are refused throughout: steps 4 and 7 still succeed.
  EXPECT_EQ(1, logic_.StepStartMenuShortcuts());
  EXPECT_EQ(1, logic_.StepDesktopShortcut());
  EXPECT_EQ(1, logic_.StepQuickLaunchShortcut());

  for (const auto& row : expected) {
    const LinkInfo link = ReadLink(row.link);
    ASSERT_TRUE(link.loaded) << "not a link: " << testing::PrintToString(row.link);
    EXPECT_EQ(0, lstrcmpiW(row.target.c_str(), link.target.c_str()))
        << testing::PrintToString(link.target);
    EXPECT_EQ(row.description, link.description) << testing::PrintToString(row.link);
    // Nothing else: the shell starts the target as it is, where it likes,
    // shows the target's own icon, in a normal window, with no hot key.
    EXPECT_EQ(L"", link.arguments) << testing::PrintToString(row.link);
    EXPECT_EQ(L"", link.workingDir) << testing::PrintToString(row.link);
    EXPECT_EQ(L"", link.iconPath) << testing::PrintToString(row.link);
    EXPECT_EQ(0, link.iconIndex) << testing::PrintToString(row.link);
    EXPECT_EQ(SW_SHOWNORMAL, link.showCommand) << testing::PrintToString(row.link);
    EXPECT_EQ(0, link.hotKey) << testing::PrintToString(row.link);
    EXPECT_EQ(static_cast<DWORD>(SW_SHOWNORMAL), link.headerShowCommand)
        << testing::PrintToString(row.link);
    EXPECT_EQ(row.description.empty() ? 0u : kHasName,
              link.headerFlags & (kHasName | kHasWorkingDir | kHasArguments | kHasIconLocation))
        << testing::PrintToString(row.link);
  }
}

TEST_F(ShortcutStepsTest, StepsCreateMissingFolders) {
  RemoveTree(quickLaunch_);
  EXPECT_EQ(1, logic_.StepStartMenuShortcuts());
  EXPECT_EQ(1, logic_.StepQuickLaunchShortcut());
  EXPECT_TRUE(ReadLink(group_ + L"卸载Nuvra游戏浏览器.lnk").loaded);
  EXPECT_TRUE(ReadLink(quickLaunch_ + L"Nuvra游戏浏览器.lnk").loaded);
}

TEST_F(ShortcutStepsTest, UnwritableUninstallLinkFailsStepAfterBrowserLinks) {
  // A folder in the uninstall link's place makes only that save fail.
  SHCreateDirectoryExW(nullptr, (group_ + L"卸载Nuvra游戏浏览器.lnk").c_str(), nullptr);
  EXPECT_EQ(0, logic_.StepStartMenuShortcuts());
  EXPECT_TRUE(ReadLink(programs_ + L"\\Nuvra游戏浏览器.lnk").loaded);
  EXPECT_TRUE(ReadLink(group_ + L"Nuvra游戏浏览器.lnk").loaded);
}

TEST_F(ShortcutStepsTest, PortalShortcutHoldsExactlyTheResourceBytes) {
  const std::wstring url = desktop_ + L"\\游戏大全.url";
  // A longer file from before must not leave a tail behind.
  ASSERT_TRUE(WriteTextFile(url, "[InternetShortcut]\r\nURL=http://old.invalid/\r\n"
                                 "a tail that is longer than the new text ........\r\n"));
  EXPECT_EQ(1, logic_.StepGamePortalShortcut());
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(url, &bytes));
  EXPECT_EQ(std::string(kPortalFixture), bytes);
}

// A shell that does not come back from a pin verb until the test lets it.
HANDLE g_pinAsked = nullptr;
HANDLE g_pinRelease = nullptr;

HINSTANCE WINAPI HangOnPin(HWND, const wchar_t*, const wchar_t*, const wchar_t*,
                           const wchar_t*, int) {
  SetEvent(g_pinAsked);
  WaitForSingleObject(g_pinRelease, INFINITE);
  return reinterpret_cast<HINSTANCE>(42);
}

struct QuickLaunchCall {
  CSetupLogic* logic;
  int result;
};

unsigned __stdcall RunQuickLaunchStep(void* arg) {
  ComApartment com;
  QuickLaunchCall* call = static_cast<QuickLaunchCall*>(arg);
  call->result = call->logic->StepQuickLaunchShortcut();
  return 0;
}

// Step 7 as the worker runs it, with the pin wait it uses by default: a
// shell that hangs on "taskbarpin" holds the step about ten seconds, not
// for ever (the installer's process would never end).
TEST_F(ShortcutStepsTest, HangingTaskbarPinHoldsStep7TenSecondsAtMost) {
  g_pinAsked = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g_pinRelease = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g_shellExecute = &HangOnPin;
  QuickLaunchCall call = {&logic_, -1};
  const DWORD start = GetTickCount();
  HANDLE step = reinterpret_cast<HANDLE>(
      _beginthreadex(nullptr, 0, RunQuickLaunchStep, &call, 0, nullptr));
  ASSERT_TRUE(step != nullptr);
  const DWORD wait = WaitForSingleObject(step, 15000);
  const DWORD elapsed = GetTickCount() - start;
  EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), wait) << "step 7 still waits for the pin after 15 s";
  if (wait == WAIT_OBJECT_0)
    std::printf("step 7 returned after %lu ms\n", static_cast<unsigned long>(elapsed));
  EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(g_pinAsked, 0))
      << "no pin was asked for";
  EXPECT_GE(elapsed, 9000u);
  EXPECT_EQ(1, call.result);

  SetEvent(g_pinRelease);  // the verb's own thread ends on its own
  WaitForSingleObject(step, INFINITE);
  CloseHandle(step);
  // The events stay open for the verb's thread, which may still be leaving.
}

TEST(CreateShortcut, MissingTargetOrLinkPathIsAnInvalidParameter) {
  SetLastError(0);
  EXPECT_EQ(0, CreateShortcut(L"d", nullptr, L"C:\\x.lnk"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
  SetLastError(0);
  EXPECT_EQ(0, CreateShortcut(L"d", L"C:\\x.exe", nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
}

}  // namespace
