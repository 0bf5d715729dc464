// The install folder: exactly the files the manifest names and their ".tmp"
// leftovers, the folders those names made once they are empty (deepest
// first), "Data" only when the user asked, then the manifest, then the
// folder itself when nothing is left in it.  Nothing is ever followed
// through a link, and a name that would lead out of the folder never gets
// this far (the manifest's reader refuses it).
#include <algorithm>
#include <cwchar>

#include "engine/step0/Extraction.h"
#include "engine/step0/PathRules.h"
#include "engine/steps/ShortcutPlaces.h"
#include "payload/uninstall/Uninstall.h"

namespace {

bool IsDotEntry(const wchar_t* name) {
  return wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0;
}

bool SameName(const std::wstring& a, const wchar_t* b) {
  return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), -1, b, -1) == CSTR_EQUAL;
}

bool Exists(const std::wstring& path) { return AttributesOf(path) != INVALID_FILE_ATTRIBUTES; }

// The uninstaller that started this copy still runs from the folder, so
// its file cannot be deleted yet; it is moved out of the folder into the
// temporary folder instead (a running program may be renamed), where the
// next run of the uninstaller removes it.  On another volume it stays
// beside itself under a ".tmp" name, scheduled for deletion at restart.
void RemoveRunningUninstaller(const std::wstring& path, DWORD runningPid) {
  if (DeleteFileW(path.c_str())) return;
  const std::wstring aside = TempCopyPath(runningPid, kAsideSuffix);
  if (!aside.empty() && MoveFileExW(path.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    // Best effort (it needs an administrator): the next run removes it too.
    MoveFileExW(aside.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    return;
  }
  DeleteOrDefer(path);
}

// Empties and removes the user's "Data" folder, never entering a link.
// False when something in it stays.
bool RemoveTree(const std::wstring& folder) {
  const std::wstring pattern = folder + L"\\*";
  if (!FitsPathBuffer(pattern)) return false;
  WIN32_FIND_DATAW entry;
  ScopedFind find(FindFirstFileW(pattern.c_str(), &entry));
  if (find) {
    do {
      if (IsDotEntry(entry.cFileName)) continue;
      const std::wstring path = folder + L"\\" + entry.cFileName;
      const DWORD attributes = entry.dwFileAttributes;
      // A link is left alone with whatever it leads to.
      if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
      if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        DeleteOrDefer(path);
      }
    } while (FindNextFileW(find.Get(), &entry));
  }
  find.Reset();
  RemoveDirectoryW(folder.c_str());
  return !Exists(folder);
}

bool IsLeftoverOrGone(const std::wstring& dir, const std::wstring& name) {
  return IsLeftoverName(name) || !Exists(dir + name);
}

}  // namespace

void RemoveInstallFiles(UninstallRun* run) {
  const std::wstring& dir = run->dir;
  InstallPlan plan;
  if (!PlanManifestCleaning(dir, &plan)) {
    run->left.push_back(dir + kManifestName);
    return;
  }
  // Everything but the uninstaller's own file first: when something stays,
  // the uninstaller stays with it, so that the uninstall entry can run it
  // again.
  std::vector<std::wstring> files;
  bool ownFileListed = false;
  for (const std::wstring& name : plan.oldFiles) {
    if (SameName(name, kUninstallExeName)) {
      ownFileListed = true;
    } else {
      files.push_back(name);
    }
  }
  // The files, then the folders they leave empty (one that holds a file
  // that stayed stays too).
  InstallPlan others = plan;
  others.oldFiles = files;
  CleanInstallDir(dir, others);

  const std::wstring data = dir + kSparedFolderName;
  const DWORD dataAttributes = AttributesOf(data);
  // A "Data" that is a link is not entered: what it leads to is not ours.
  if (run->removeData && IsFolderAttr(dataAttributes) &&
      (IsLinkAttr(dataAttributes) || !RemoveTree(data)))
    run->left.push_back(data);

  std::vector<std::wstring> stayed;
  for (const std::wstring& name : files)
    if (!IsLeftoverOrGone(dir, name)) stayed.push_back(name);
  if (!stayed.empty()) {
    for (const std::wstring& name : stayed) run->left.push_back(dir + name);
    // The manifest now names what is left, so that a later run of the
    // uninstaller, or the next installation, removes it then.
    if (ownFileListed) stayed.push_back(kUninstallExeName);
    WriteManifest(dir, stayed);
    return;
  }
  if (ownFileListed) RemoveRunningUninstaller(dir + kUninstallExeName, run->sparedPid);

  if (!DeleteOrDefer(dir + kManifestName)) run->left.push_back(dir + kManifestName);
  // Only an empty folder goes: the user's own files keep it.
  RemoveDirectoryW(WithoutTrailingSeparator(dir).c_str());
}
