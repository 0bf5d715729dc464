// The registry: the browser registration that NuvraCtrl.exe wrote, where it
// names this installation, and last of all the uninstall entry, which goes
// only when everything else has gone (while something is left, the entry
// is how the user runs the uninstaller again).
#include <shlwapi.h>

#include "engine/step0/Extraction.h"
#include "engine/steps/UninstallEntry.h"
#include "engine/system/InstallLocation.h"
#include "payload/BrowserRegistration.h"
#include "payload/uninstall/Uninstall.h"

void RemoveBrowserRegistration(UninstallRun* run) {
  const std::wstring browser = run->dir + kBrowserExeName;
  if (!UnregisterBrowserForUser(browser.c_str()))
    run->left.push_back(L"HKEY_CURRENT_USER\\Software\\Clients\\StartMenuInternet\\NuvraBrowser");
}

void RemoveUninstallEntry(UninstallRun* run) {
  if (!run->left.empty()) return;
  // Another installation may have written the entry meanwhile.
  wchar_t location[MAX_PATH] = {};
  if (!ReadInstallLocation(location, MAX_PATH) || !SameFolder(location, run->dir)) return;
  const DWORD status = SHDeleteKeyW(HKEY_CURRENT_USER, kUninstallKeyPath);
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
    run->left.push_back(std::wstring(L"HKEY_CURRENT_USER\\") + kUninstallKeyPath);
}
