// The links that install steps 4 to 7 made: each one goes only when it
// still leads into this installation (a link of the same name that the
// user pointed elsewhere, or one of another installation, stays).  The
// pins are undone first (Windows 6.0 and later; the shell may not know the
// verbs, so their results are not looked at), and the Start-menu folders
// go when they are then empty.  The game portal's Internet shortcut goes
// only while it holds exactly the text the installer wrote.
#include <shlobj.h>

#include "engine/steps/CreateShortcut.h"
#include "engine/steps/ShortcutPlaces.h"
#include "engine/system/Handles.h"
#include "engine/system/OsVersion.h"
#include "engine/system/OsVersionCode.h"
#include "engine/system/ShellFolders.h"
#include "engine/system/ShellLaunch.h"
#include "payload/uninstall/Uninstall.h"

namespace {

struct LinkPlace {
  int csidl;
  const wchar_t* folder;   // below the shell folder, with separators
  const wchar_t* name;
  const wchar_t* unpinVerb;  // null: never pinned
};

const LinkPlace kLinkPlaces[] = {
    {CSIDL_PROGRAMS, L"\\", kBrowserLinkName, nullptr},
    {CSIDL_PROGRAMS, kProgramsSubfolder, kBrowserLinkName, kStartUnpinVerb},
    {CSIDL_PROGRAMS, kProgramsSubfolder, kUninstallLinkName, nullptr},
    {CSIDL_DESKTOPDIRECTORY, L"\\", kBrowserLinkName, nullptr},
    {CSIDL_APPDATA, kQuickLaunchSubfolder, kBrowserLinkName, kTaskbarUnpinVerb},
};

bool LeadsInto(const std::wstring& link, const std::wstring& dir) {
  std::wstring target;
  return ReadShortcutTarget(link.c_str(), &target) && IsInsideFolder(target, dir);
}

void Forget(const std::wstring& path) {
  SHChangeNotify(SHCNE_DELETE, SHCNF_PATHW | SHCNF_FLUSHNOWAIT, path.c_str(), nullptr);
}

void RemoveLink(const LinkPlace& place, const std::wstring& dir, UninstallRun* run) {
  std::wstring folder;
  if (!GetShellFolderPath(place.csidl, &folder)) return;
  const std::wstring link = folder + place.folder + place.name;
  if (GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES || !LeadsInto(link, dir)) return;
  if (place.unpinVerb && IsVistaOrLaterCode(GetOsVersionCode()))
    ShellPinShortcut(place.unpinVerb, link.c_str());
  if (DeleteFileW(link.c_str())) {
    Forget(link);
  } else {
    run->left.push_back(link);
  }
}

// The Programs sub-folders, deepest first, each only when empty.
void RemoveEmptyProgramsFolders() {
  std::wstring programs;
  if (!GetShellFolderPath(CSIDL_PROGRAMS, &programs)) return;
  const std::wstring group = programs + kProgramsGroupFolder;
  std::wstring sub = programs + kProgramsSubfolder;
  sub.pop_back();
  for (const std::wstring& folder : {sub, group})
    if (RemoveDirectoryW(folder.c_str())) Forget(folder);
}

// The installer's own text of the Internet shortcut travels in this
// program's resources too; a shortcut that differs from it is the user's.
bool HoldsInstalledPortalText(const std::wstring& path) {
  HMODULE self = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(self, MAKEINTRESOURCEW(kPortalResourceId), L"FILE");
  HGLOBAL loaded = found ? LoadResource(self, found) : nullptr;
  const DWORD size = found ? SizeofResource(self, found) : 0;
  const void* text = loaded ? LockResource(loaded) : nullptr;
  if (!text || !size) return false;
  ScopedFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file || GetFileSize(file.Get(), nullptr) != size) return false;
  std::string content(size, '\0');
  DWORD read = 0;
  return ReadFile(file.Get(), &content[0], size, &read, nullptr) && read == size &&
         memcmp(content.data(), text, size) == 0;
}

void RemovePortalShortcut(UninstallRun* run) {
  std::wstring desktop;
  if (!GetShellFolderPath(CSIDL_DESKTOPDIRECTORY, &desktop)) return;
  const std::wstring path = desktop + kPortalFileName;
  if (!HoldsInstalledPortalText(path)) return;
  if (DeleteFileW(path.c_str())) {
    Forget(path);
  } else {
    run->left.push_back(path);
  }
}

}  // namespace

void RemoveShortcuts(UninstallRun* run) {
  for (const LinkPlace& place : kLinkPlaces) RemoveLink(place, run->dir, run);
  RemoveEmptyProgramsFolders();
  RemovePortalShortcut(run);
}
