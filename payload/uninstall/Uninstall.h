// NuvraUninstall.exe: removes the installation in the folder it was started
// from, exactly what the installation put there (the files its manifest
// names, the links the installer made, the browser's registration and the
// uninstall entry), and nothing of the user's.
//
// The parts, in the order a removal runs them:
//   CloseInstalledPrograms.cpp  programs running from the folder: asked to
//                               close, then ended
//   RemoveInstallFiles.cpp      the manifest's files and ".tmp" leftovers,
//                               emptied folders, "Data" when asked, the
//                               manifest, the folder when empty
//   RemoveShortcuts.cpp         the links of install steps 4 to 7 that lead
//                               into the folder, their empty Start-menu
//                               folders, the pins
//   RemoveRegistration.cpp      the browser registration naming this
//                               installation, and the uninstall entry last
// InstallationCheck.cpp says whether a folder holds the installation the
// uninstall entry records; UninstallCopy.cpp runs the removal from a copy
// in the user's temporary folder; UninstallWindow.cpp is the window.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Exit codes of NuvraUninstall.exe.
enum UninstallExitCode : int {
  kExitRemoved = 0,        // everything the installation put there is gone
  kExitPartlyRemoved = 1,  // something named could not be removed (still there)
  kExitNothingHere = 2,    // no installation in this folder: nothing removed
  kExitCancelled = 3,      // the user chose 取消
  kExitBusy = 4,           // the installer or another uninstaller runs
};

// Why a folder is not one to remove.
enum class InstallationState {
  kInstalled,       // manifest read, uninstall entry names this folder
  kNoManifest,      // no "NuvraInstall.lst" (nothing installed here, or removed)
  kBadManifest,     // one that cannot be read, or a folder of that name
  kOtherLocation,   // the uninstall entry is missing or names another folder
};

// Whether `dir` (ending with a separator) holds the installation that the
// current user's uninstall entry records.
InstallationState CheckInstallation(const std::wstring& dir);

// The text the window shows for a state other than kInstalled.
const wchar_t* InstallationStateText(InstallationState state);

// True when the two folders are one, compared as Windows compares paths:
// full paths, long names, either separator, trailing separators ignored,
// letter case ignored.
bool SameFolder(const std::wstring& a, const std::wstring& b);

// True when `path` lies inside the folder `dir` (compared as SameFolder
// does), the folder itself excluded.
bool IsInsideFolder(const std::wstring& path, const std::wstring& dir);

// What one removal is asked to do and what it could not do.
struct UninstallRun {
  std::wstring dir;        // the install folder, ending with a separator
  bool removeData = false;  // the user unchecked 保留用户数据
  DWORD sparedPid = 0;     // a process running from the folder to leave
                           // alone: the uninstaller that started this copy
  std::vector<std::wstring> left;  // full paths or keys still there
};

// The whole removal, in order.  True when nothing named is left.
bool RemoveInstallation(UninstallRun* run);

// The parts of RemoveInstallation.
void CloseInstalledPrograms(const std::wstring& dir, DWORD sparedPid);
void RemoveInstallFiles(UninstallRun* run);
void RemoveShortcuts(UninstallRun* run);
void RemoveBrowserRegistration(UninstallRun* run);
void RemoveUninstallEntry(UninstallRun* run);

// The text that says what could not be removed (the first few paths).
std::wstring LeftText(const std::vector<std::wstring>& left);

// The uninstaller's files in the user's temporary folder: the copy that
// does the work ("NuvraUninstall.<pid>.exe", pid of the starter) and the
// starter's own file moved out of the install folder
// ("NuvraUninstall.<pid>.old").  Empty when there is no temporary folder.
extern const wchar_t kCopySuffix[];   // ".exe"
extern const wchar_t kAsideSuffix[];  // ".old"
std::wstring TempCopyPath(DWORD pid, const wchar_t* suffix);

// Deletes the files above that earlier runs left (those no longer in use).
void RemoveEarlierCopies();

// Started from the install folder: copies the program to the temporary
// folder, runs the copy on `dir` with the same arguments and waits for it.
// True with its exit code in *exitCode; false when no copy could be run.
bool RunFromTempCopy(const std::wstring& dir, bool silent, int* exitCode);

// Shows the window for `dir` in `state`; returns the exit code.
int RunUninstallWindow(HINSTANCE instance, const std::wstring& dir, InstallationState state,
                       DWORD sparedPid);
