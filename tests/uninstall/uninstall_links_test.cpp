// The uninstaller's links step for real under Wine, with the shell's pin
// entry point swapped for a recorder: Wine has no Start menu or taskbar to
// show a pin on, so what the step asks the shell is what can be seen.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/steps/CreateShortcut.h"
#include "engine/steps/ShortcutPlaces.h"
#include "engine/system/ShellFolders.h"
#include "engine/system/ShellLaunch.h"
#include "payload/uninstall/Uninstall.h"

namespace {

struct Asked {
  std::wstring verb, file;
  bool fileThere;  // the link still existed when its pin was undone
};
std::vector<Asked> g_asked;

HINSTANCE WINAPI RecordVerb(HWND, const wchar_t* verb, const wchar_t* file, const wchar_t*,
                            const wchar_t*, int) {
  g_asked.push_back({verb, file, GetFileAttributesW(file) != INVALID_FILE_ATTRIBUTES});
  return reinterpret_cast<HINSTANCE>(SE_ERR_NOASSOC);  // as a shell without the verb
}

std::wstring Folder(int csidl) {
  std::wstring path;
  EXPECT_TRUE(GetShellFolderPath(csidl, &path));
  return path;
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

class UninstallLinks : public testing::Test {
 protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    saved_ = g_shellExecute;
    g_shellExecute = &RecordVerb;
    g_asked.clear();
  }
  void TearDown() override {
    g_shellExecute = saved_;
    CoUninitialize();
  }

  void MakeLink(const std::wstring& link, const std::wstring& target) {
    const std::wstring folder = link.substr(0, link.find_last_of(L'\\'));
    CreateFolderTree(folder);
    ASSERT_EQ(CreateShortcut(nullptr, target.c_str(), link.c_str()), 1) << GetLastError();
  }

  ShellExecuteFn saved_ = nullptr;
};

TEST_F(UninstallLinks, UndoesBothPinsBeforeTheLinksGoAndLeavesOtherLinks) {
  const std::wstring dir = L"C:\\nuvra links\\app\\";
  const std::wstring group = Folder(CSIDL_PROGRAMS) + kProgramsSubfolder;
  const std::wstring groupLink = group + kBrowserLinkName;
  const std::wstring uninstallLink = group + kUninstallLinkName;
  const std::wstring quickLaunch =
      Folder(CSIDL_APPDATA) + kQuickLaunchSubfolder + kBrowserLinkName;
  const std::wstring desktop = Folder(CSIDL_DESKTOPDIRECTORY) + L"\\" + kBrowserLinkName;
  MakeLink(groupLink, dir + L"NuvraBrowser.exe");
  MakeLink(uninstallLink, dir + kUninstallExeName);
  MakeLink(quickLaunch, dir + L"NuvraBrowser.exe");
  // A link of the same name that leads to another installation.
  MakeLink(desktop, L"C:\\nuvra links\\other\\NuvraBrowser.exe");

  UninstallRun run;
  run.dir = dir;
  RemoveShortcuts(&run);

  ASSERT_EQ(g_asked.size(), 2u);
  EXPECT_EQ(g_asked[0].verb, kStartUnpinVerb);
  EXPECT_EQ(g_asked[0].file, groupLink);
  EXPECT_EQ(g_asked[1].verb, kTaskbarUnpinVerb);
  EXPECT_EQ(g_asked[1].file, quickLaunch);
  for (const Asked& asked : g_asked) EXPECT_TRUE(asked.fileThere) << "unpinned after deletion";
  EXPECT_FALSE(Exists(groupLink));
  EXPECT_FALSE(Exists(uninstallLink));
  EXPECT_FALSE(Exists(quickLaunch));
  EXPECT_FALSE(Exists(group)) << "the emptied Start-menu folder stayed";
  EXPECT_TRUE(run.left.empty());
  EXPECT_TRUE(Exists(desktop)) << "a link to another installation was removed";
  DeleteFileW(desktop.c_str());
}

}  // namespace
