// Everything step 0 checks before it changes the install directory: the
// package's names for this directory and this machine's code page, the
// folders already on disk, the free space; and the list of what the
// cleaning will remove.
#include <algorithm>
#include <map>
#include <set>

#include "engine/step0/Extraction.h"
#include "engine/step0/InstallManifest.h"
#include "engine/step0/PathRules.h"
#include "engine/package/InstallerNameRules.h"
#include "engine/package/NameRules.h"

// Windows compares names without regard to case.
std::wstring Folded(const std::wstring& name) {
  std::wstring folded = name;
  if (!folded.empty())
    CharUpperBuffW(&folded[0], static_cast<DWORD>(folded.size()));
  for (wchar_t& c : folded)
    if (c == L'/') c = L'\\';
  return folded;
}

namespace {

bool Fail(DWORD error) {
  SetLastError(error);
  return false;
}

// Every record's name under the installer's rules for this directory and
// the code page the index records (else this machine's), then the names in
// wide characters (a name that does not convert exactly is refused).
bool CheckNames(const std::wstring& dir, const nuvra::PackageIndex& index, InstallPlan* plan) {
  nuvra::NameSetCheck check(nuvra::InstallerNameRules(dir.size(), index.codePage()));
  const nuvra::NameRule rule = nuvra::CheckIndexedNames(index, &check);
  if (rule != nuvra::NameRule::kOk)
    return Fail(rule == nuvra::NameRule::kTooLongForDirectory ? ERROR_FILENAME_EXCED_RANGE
                                                              : ERROR_INVALID_DATA);
  return ListPackageFiles(index, plan);
}

// The step waits for the browser executable: a package without it as a
// top-level file (a folder of that name is no file) can never succeed.
bool HasBrowserFile(const InstallPlan& plan) {
  const std::wstring browser = Folded(kBrowserExeName);
  for (const std::wstring& name : plan.newFiles)
    if (Folded(name) == browser) return true;
  return Fail(ERROR_INVALID_DATA);
}

// The ".tmp" leftovers of the manifest's files, found by listing each of
// their folders once.
void AddTmpLeftovers(const std::wstring& dir, const std::vector<std::wstring>& files,
                     std::vector<std::wstring>* leftovers) {
  std::map<std::wstring, std::vector<std::wstring>> byFolder;
  for (const std::wstring& name : files) {
    const size_t cut = name.find_last_of(L"\\/");
    const std::wstring folder = cut == std::wstring::npos ? std::wstring() : name.substr(0, cut + 1);
    byFolder[folder].push_back(name.substr(folder.size()));
  }
  for (const auto& [folder, names] : byFolder) {
    const std::wstring pattern = dir + folder + L"*.tmp";
    if (!FitsPathBuffer(pattern) || PassesThroughLink(dir, folder)) continue;
    WIN32_FIND_DATAW entry;
    ScopedFind find(FindFirstFileW(pattern.c_str(), &entry));
    if (!find) continue;
    do {
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      for (const std::wstring& name : names) {
        if (IsTmpLeftoverOf(entry.cFileName, name)) {
          leftovers->push_back(folder + entry.cFileName);
          break;
        }
      }
    } while (FindNextFileW(find.Get(), &entry));
  }
}

// Whether the folders a new file needs can be had: a part that is a link
// is never written through; a part that is a file must be one the cleaning
// removes; the name itself must not be a folder.
bool CheckOnDisk(const std::wstring& dir, const std::wstring& name,
                 const std::set<std::wstring>& removed) {
  for (size_t i = 0; i < name.size(); ++i) {
    if (!IsPathSeparator(name[i])) continue;
    const std::wstring part = name.substr(0, i);
    const DWORD attributes = AttributesOf(dir + part);
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    if (IsLinkAttr(attributes)) return Fail(ERROR_CANT_ACCESS_FILE);
    if (!IsFolderAttr(attributes))
      return removed.count(Folded(part)) ? true : Fail(ERROR_ALREADY_EXISTS);
  }
  return IsFolderAttr(AttributesOf(dir + name)) ? Fail(ERROR_ALREADY_EXISTS) : true;
}

// The files the step writes in the directory besides the package's.
const wchar_t* const kOwnNames[] = {kPackageCopyName, kManifestName, kManifestNewName};

// Every name the step writes can be had: no folder (or link to one) where
// a file goes, no file of the user's where a folder goes, no link on the
// way.
bool CheckNamesOnDisk(const std::wstring& dir, const InstallPlan& plan) {
  std::set<std::wstring> removed;
  for (const std::wstring& name : plan.oldFiles) removed.insert(Folded(name));
  for (const std::wstring& name : plan.newFiles)
    if (!CheckOnDisk(dir, name, removed)) return false;
  for (const wchar_t* own : kOwnNames)
    if (IsFolderAttr(AttributesOf(dir + own))) return Fail(ERROR_ALREADY_EXISTS);
  return true;
}

// Every file the step will move out of its name can go now: the old files
// the cleaning removes, and whatever holds a name the step writes.  Where
// the step needs the name (for a file or a folder), the ".tmp" name it
// moves to must fit as well; an old file that merely goes would, failing
// that, stay (and stay in the manifest), as one that cannot be moved at
// all does.
bool CheckMovesAside(const std::wstring& dir, const InstallPlan& plan) {
  std::vector<std::wstring> needed = plan.newFiles;
  for (const wchar_t* own : kOwnNames) needed.push_back(own);
  std::set<std::wstring> neededFolded;
  for (const std::wstring& name : needed) neededFolded.insert(Folded(name));
  // A file where the package needs a folder must go as well.
  for (const std::wstring& name : plan.newFiles)
    for (size_t i = 0; i < name.size(); ++i)
      if (IsPathSeparator(name[i])) neededFolded.insert(Folded(name.substr(0, i)));

  // Each file must be the one its name says: its volume name is the
  // folder's and its own (not asked where the folder's cannot be).
  std::wstring folder;
  const bool compareNames = FolderVolumeName(dir, &folder);
  std::set<std::wstring> checked;
  const auto check = [&](const std::wstring& name) {
    if (!checked.insert(Folded(name)).second) return true;
    const std::wstring path = dir + name;
    const DWORD attributes = AttributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || IsFolderAttr(attributes)) return true;
    std::wstring volumeName = compareNames ? folder + L"\\" + name : std::wstring();
    for (wchar_t& c : volumeName)
      if (c == L'/') c = L'\\';
    const bool isNeeded = neededFolded.count(Folded(name)) != 0;
    if (!CanMoveAside(path, volumeName)) {
      // A ".tmp" leftover is deleted where it lies, never moved: one still
      // in use merely has its deletion scheduled again.  Only a name that
      // leads elsewhere stops the step.
      return !isNeeded && IsLeftoverName(name) && GetLastError() != ERROR_CANT_ACCESS_FILE;
    }
    return !isNeeded || TmpNameFits(path);
  };
  for (const std::wstring& name : plan.oldFiles)
    if (!check(name)) return false;
  for (const std::wstring& name : needed)
    if (!check(name)) return false;
  return true;
}

}  // namespace

bool ListPackageFiles(const nuvra::PackageIndex& index, InstallPlan* plan) {
  std::set<std::wstring> seen;
  size_t position = 0;
  nuvra::IndexEntry entry;
  while (index.Next(&position, &entry)) {
    const std::wstring name =
        nuvra::ArchiveNameToWide(entry.name, entry.nameLength, index.codePage());
    const std::wstring folded = Folded(name);
    if (name.empty()) return Fail(ERROR_INVALID_DATA);
    plan->fileBytes.push_back(entry.dataLength);
    plan->recordNames.push_back(name);
    if (seen.insert(folded).second) plan->newFiles.push_back(name);
  }
  return true;
}

// What the cleaning removes: the manifest's files, or, without a manifest,
// an earlier version's whole installation.
void PlanCleaning(const std::wstring& dir, InstallPlan* plan) {
  if (PlanManifestCleaning(dir, plan)) return;
  // A manifest this installer cannot read (another version's, or edited)
  // says the folder was installed by a manifest-writing installer: what it
  // lists is unknown, so nothing is removed and the package is written over.
  if (AttributesOf(dir + kManifestName) != INVALID_FILE_ATTRIBUTES) {
    plan->skipped.push_back(dir + kManifestName);
    return;
  }
  if (HoldsPreviousInstall(dir)) ListPreviousInstall(dir, &plan->oldFiles, &plan->skipped);
}

bool PlanInstall(const std::wstring& dir, const PackageSource& source, InstallPlan* plan) {
  if (!CheckNames(dir, source.index, plan) || !HasBrowserFile(*plan)) return false;
  const DWORD attributes = AttributesOf(WithoutTrailingSeparator(dir));
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (!IsFolderAttr(attributes)) return Fail(ERROR_DIRECTORY);
    PlanCleaning(dir, plan);
    if (!CheckNamesOnDisk(dir, *plan) || !CheckMovesAside(dir, *plan)) return false;
  }
  AddSpaceNeeded(dir, source.size, plan);
  return CheckFreeSpace(dir, *plan);
}

std::vector<std::wstring> ManifestNamesAfterCleaning(const std::wstring& dir,
                                                     const InstallPlan& plan) {
  std::vector<std::wstring> names = plan.newFiles;
  names.push_back(kPackageCopyName);
  std::set<std::wstring> listed;
  for (const std::wstring& name : names) listed.insert(Folded(name));
  for (const std::wstring& name : plan.oldFiles) {
    // Leftovers are found by their names' pattern; they need no line.
    if (!IsLeftoverName(name) && AttributesOf(dir + name) != INVALID_FILE_ATTRIBUTES &&
        listed.insert(Folded(name)).second)
      names.push_back(name);
  }
  return names;
}

bool PlanManifestCleaning(const std::wstring& dir, InstallPlan* plan) {
  std::vector<std::wstring> listed;
  if (!ReadManifest(dir, &listed)) return false;
  for (const std::wstring& name : listed) {
    const std::wstring path = dir + name;
    if (!FitsPathBuffer(path)) {
      plan->skipped.push_back(path);
      continue;
    }
    const DWORD attributes = AttributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || IsFolderAttr(attributes) ||
        PassesThroughLink(dir, name))
      continue;
    plan->oldFiles.push_back(name);
  }
  AddTmpLeftovers(dir, listed, &plan->oldFiles);
  ManifestFolders(listed, &plan->oldFolders);
  return true;
}
