// Removing what the previous installation put into the install directory.
// With a manifest: exactly its files, their ".tmp" leftovers and the
// folders they leave empty.  Without one (an earlier installer version):
// every file but the top-level "Data" folder, listed whole before the first
// deletion.  Never below a link, never at the root of a volume.
#include <algorithm>
#include <cwchar>

#include "engine/step0/Extraction.h"
#include "engine/step0/PathRules.h"
#include "engine/system/VistaFunctions.h"

namespace {

bool IsDotEntry(const wchar_t* name) {
  return wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0;
}

std::wstring WithTrailingSeparator(std::wstring path) {
  if (path.empty() || !IsPathSeparator(path.back())) path += L'\\';
  return path;
}

// The folder a path resolves to, after every link and mapping, as Windows
// names it ("\\?\C:\Users\me\").  False when it cannot be opened, or
// with ERROR_CALL_NOT_IMPLEMENTED where the system cannot tell (XP).
bool FinalPathOf(const std::wstring& dir, std::wstring* final) {
  ScopedFile folder(CreateFileW(dir.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!folder) return false;
  wchar_t buffer[1024];
  const DWORD length = GetFinalPathOfHandle(folder.Get(), buffer, 1024);
  if (length == 0) return false;
  if (length >= 1024) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  *final = WithTrailingSeparator(buffer);
  return true;
}

// Lists `dir` (a path below the install directory, `relative` to it) into
// `files`; folders are listed in turn, links are not entered.
void ListTree(const std::wstring& root, const std::wstring& relative, bool top,
              std::vector<std::wstring>* files, std::vector<std::wstring>* skipped) {
  const std::wstring pattern = root + relative + L"*";
  if (!FitsPathBuffer(pattern)) {
    skipped->push_back(root + relative);
    return;
  }
  WIN32_FIND_DATAW entry;
  ScopedFind find(FindFirstFileW(pattern.c_str(), &entry));
  if (!find) {
    if (GetLastError() != ERROR_FILE_NOT_FOUND) skipped->push_back(root + relative);
    return;
  }
  do {
    if (IsDotEntry(entry.cFileName)) continue;
    const std::wstring name = relative + entry.cFileName;
    const bool folder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // A junction or symbolic link to a folder leads out of the install
    // directory: its target is not ours to empty, nor is the link.
    if (folder && (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    // The user's data folder: spared with everything in it.
    if (folder && top && wcscmp(entry.cFileName, kSparedFolderName) == 0) continue;
    if (!FitsPathBuffer(root.size() + name.size() + 1)) {
      skipped->push_back(root + name);
      continue;
    }
    if (folder) {
      ListTree(root, name + L"\\", false, files, skipped);
    } else {
      files->push_back(name);
    }
  } while (FindNextFileW(find.Get(), &entry));
}

// The folders of a relative file name, deepest first ("a\b\c.dll": "a\b",
// "a").
void AddFoldersOf(const std::wstring& name, std::vector<std::wstring>* folders) {
  for (size_t i = name.size(); i-- > 0;)
    if (IsPathSeparator(name[i])) folders->push_back(name.substr(0, i));
}

bool DeeperFirst(const std::wstring& a, const std::wstring& b) {
  const auto depth = [](const std::wstring& s) {
    return std::count_if(s.begin(), s.end(), IsPathSeparator);
  };
  return depth(a) != depth(b) ? depth(a) > depth(b) : a < b;
}

}  // namespace

bool IsVolumeRoot(const std::wstring& dir) {
  if (IsDriveRoot(dir)) return true;
  std::wstring final;
  if (!FinalPathOf(dir, &final)) {
    // XP: only a folder that is itself a link or a mount point can be a
    // volume's root under another name, and each of them counts as one.
    if (GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) return true;
    const DWORD attributes = AttributesOf(WithoutTrailingSeparator(dir));
    return attributes == INVALID_FILE_ATTRIBUTES || IsLinkAttr(attributes);
  }
  wchar_t volume[1024];
  if (!GetVolumePathNameW(final.c_str(), volume, 1024)) return true;
  return SameTextIgnoringCase(final.c_str(), -1, WithTrailingSeparator(volume).c_str(), -1);
}

bool HoldsPreviousInstall(const std::wstring& dir) {
  const DWORD browser = AttributesOf(JoinPath(dir, kBrowserExeName));
  if (browser == INVALID_FILE_ATTRIBUTES || IsFolderAttr(browser)) return false;
  return !IsVolumeRoot(WithoutTrailingSeparator(dir));
}

void ListPreviousInstall(const std::wstring& dir, std::vector<std::wstring>* files,
                         std::vector<std::wstring>* skipped) {
  ListTree(dir, std::wstring(), true, files, skipped);
}

void CleanInstallDir(const std::wstring& dir, const InstallPlan& plan) {
  // The installer keeps no log: what the cleaning leaves alone goes to the
  // debugger's output.
  for (const std::wstring& path : plan.skipped)
    OutputDebugStringW((L"NuvraSetup: cleaning left alone " + path + L"\n").c_str());
  for (const std::wstring& name : plan.oldFiles) {
    // Checked again here: a folder may have become a link since the plan.
    if (PassesThroughLink(dir, name)) continue;
    if (IsLeftoverName(name)) {
      RemoveLeftover(dir + name);
    } else {
      DeleteOrDefer(dir + name);
    }
  }
  std::vector<std::wstring> folders = plan.oldFolders;
  std::sort(folders.begin(), folders.end(), DeeperFirst);
  for (const std::wstring& folder : folders) {
    const std::wstring path = dir + folder;
    // RemoveDirectoryW removes only an empty folder; a link it would
    // remove (the link, not its target) is not ours.
    if (PassesThroughLink(dir, folder + L"\\")) continue;
    RemoveDirectoryW(path.c_str());
  }
}

// Used by the plan: the folders of the manifest's files.
void ManifestFolders(const std::vector<std::wstring>& files, std::vector<std::wstring>* folders) {
  for (const std::wstring& name : files) AddFoldersOf(name, folders);
  std::sort(folders->begin(), folders->end(), DeeperFirst);
  folders->erase(std::unique(folders->begin(), folders->end()), folders->end());
}
