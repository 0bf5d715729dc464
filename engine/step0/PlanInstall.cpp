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

namespace {

constexpr DWORD kNameConversion = MB_PRECOMPOSED | MB_ERR_INVALID_CHARS;

std::wstring AnsiToWide(const char* name, size_t length) {
  const int chars = MultiByteToWideChar(CP_ACP, kNameConversion, name, static_cast<int>(length),
                                        nullptr, 0);
  if (chars <= 0) return std::wstring();
  std::wstring wide(chars, L'\0');
  MultiByteToWideChar(CP_ACP, kNameConversion, name, static_cast<int>(length), &wide[0], chars);
  return wide;
}

// Windows compares names without regard to case.
std::wstring Folded(const std::wstring& name) {
  std::wstring folded = name;
  if (!folded.empty())
    CharUpperBuffW(&folded[0], static_cast<DWORD>(folded.size()));
  for (wchar_t& c : folded)
    if (c == L'/') c = L'\\';
  return folded;
}

bool Fail(DWORD error) {
  SetLastError(error);
  return false;
}

// Every record's name under the installer's rules for this directory and
// code page, then the names in wide characters, once each (a name that
// does not convert exactly is refused).
bool CheckNames(const std::wstring& dir, const nuvra::PackageIndex& index, InstallPlan* plan) {
  nuvra::NameSetCheck check(nuvra::InstallerNameRules(dir.size()));
  const nuvra::NameRule rule = nuvra::CheckIndexedNames(index, &check);
  if (rule != nuvra::NameRule::kOk)
    return Fail(rule == nuvra::NameRule::kTooLongForDirectory ? ERROR_FILENAME_EXCED_RANGE
                                                              : ERROR_INVALID_DATA);
  std::set<std::wstring> seen;
  const std::wstring reserved[] = {Folded(kManifestName), Folded(kPackageCopyName),
                                   Folded(std::wstring(kManifestName) + L".new")};
  size_t position = 0;
  nuvra::IndexEntry entry;
  while (index.Next(&position, &entry)) {
    const std::wstring name = AnsiToWide(entry.name, entry.nameLength);
    const std::wstring folded = Folded(name);
    // The installer's own files in the directory are not the package's.
    if (name.empty() || std::find(std::begin(reserved), std::end(reserved), folded) !=
                            std::end(reserved))
      return Fail(ERROR_INVALID_DATA);
    plan->bytesNeeded += entry.dataLength;
    plan->recordNames.push_back(name);
    if (seen.insert(folded).second) plan->newFiles.push_back(name);
  }
  return true;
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

// The nearest folder of `dir` that exists: where the free space is asked.
std::wstring ExistingAncestor(std::wstring path) {
  while (!path.empty()) {
    if (IsFolderAttr(AttributesOf(path))) return path;
    const size_t cut = path.find_last_of(L"\\/", path.size() - 2);
    if (cut == std::wstring::npos) break;
    path.resize(cut + 1);
  }
  return path;
}

bool CheckFreeSpace(const std::wstring& dir, ULONGLONG needed) {
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExW(ExistingAncestor(dir).c_str(), &available, nullptr, nullptr))
    return false;
  return available.QuadPart >= needed ? true : Fail(ERROR_DISK_FULL);
}

}  // namespace

bool PlanInstall(const std::wstring& dir, const PackageSource& source, InstallPlan* plan) {
  if (!CheckNames(dir, source.index, plan)) return false;
  plan->bytesNeeded += source.size;
  for (const std::wstring& name : plan->newFiles) plan->bytesNeeded += 3 * name.size() + 2;

  const DWORD attributes = AttributesOf(WithoutTrailingSeparator(dir));
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (!IsFolderAttr(attributes)) return Fail(ERROR_DIRECTORY);
    PlanCleaning(dir, plan);
    std::set<std::wstring> removed;
    for (const std::wstring& name : plan->oldFiles) removed.insert(Folded(name));
    for (const std::wstring& name : plan->newFiles)
      if (!CheckOnDisk(dir, name, removed)) return false;
    for (const wchar_t* own : {kPackageCopyName, kManifestName})
      if (IsFolderAttr(AttributesOf(dir + own))) return Fail(ERROR_ALREADY_EXISTS);
  }
  return CheckFreeSpace(dir, plan->bytesNeeded);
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
