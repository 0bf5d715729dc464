// Whether the install directory's volume has room for what step 0 writes,
// reckoned in the volume's allocation units.  The same reckoning serves
// the step (PlanInstall) and the window's check of a typed directory.
#include <set>

#include "engine/step0/Extraction.h"
#include "engine/step0/FreeSpace.h"
#include "engine/step0/InstallManifest.h"
#include "engine/step0/PathRules.h"

namespace {

// The nearest folder of `dir` that exists: where the volume is asked.
std::wstring ExistingAncestor(std::wstring path) {
  while (!path.empty()) {
    if (IsFolderAttr(AttributesOf(path))) return path;
    const size_t cut = path.find_last_of(L"\\/", path.size() - 2);
    if (cut == std::wstring::npos) break;
    path.resize(cut + 1);
  }
  return path;
}

// The volume's allocation unit.  GetDiskFreeSpaceW wants the volume's root
// (a drive, a share, or the folder a volume is mounted on).
bool AllocationUnit(const std::wstring& folder, uint64_t* unit) {
  wchar_t root[MAX_PATH + 1];
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
  if (!GetVolumePathNameW(folder.c_str(), root, MAX_PATH + 1) ||
      !GetDiskFreeSpaceW(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters))
    return false;
  *unit = uint64_t{sectorsPerCluster} * bytesPerSector;
  return true;
}

}  // namespace

void AddSpaceNeeded(const std::wstring& dir, uint64_t packageBytes, InstallPlan* plan) {
  plan->fileBytes.push_back(packageBytes);
  // A line per name, at most 3 bytes a character in UTF-8.
  const auto lineBytes = [](const std::wstring& name) { return 3 * name.size() + 2; };
  uint64_t manifest = sizeof(kManifestHeader) + 1 + lineBytes(kPackageCopyName);
  for (const auto* names : {&plan->newFiles, &plan->oldFiles})
    for (const std::wstring& name : *names) manifest += lineBytes(name);
  plan->fileBytes.push_back(manifest);
  std::set<std::wstring> folders;
  for (const std::wstring& name : plan->newFiles)
    for (size_t i = 0; i < name.size(); ++i)
      if (IsPathSeparator(name[i]) && folders.insert(Folded(name.substr(0, i))).second &&
          !IsFolderAttr(AttributesOf(dir + name.substr(0, i))))
        ++plan->newFolders;
}

bool QueryVolumeSpace(const std::wstring& dir, VolumeSpace* space) {
  const std::wstring folder = ExistingAncestor(dir);
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr) ||
      !AllocationUnit(folder, &space->unit))
    return false;
  space->available = available.QuadPart;
  return true;
}

uint64_t BytesOnVolume(const InstallPlan& plan, uint64_t unit) {
  return BytesInUnits(plan.fileBytes, plan.newFolders, unit);
}

bool CheckFreeSpace(const std::wstring& dir, const InstallPlan& plan) {
  VolumeSpace volume;
  if (!QueryVolumeSpace(dir, &volume)) return false;
  if (volume.available >= BytesOnVolume(plan, volume.unit)) return true;
  SetLastError(ERROR_DISK_FULL);
  return false;
}

bool SpaceForPackage(const std::wstring& dir, const nuvra::PackageIndex& index,
                     uint64_t packageBytes, VolumeSpace* volume, uint64_t* needed) {
  *needed = 0;
  if (!QueryVolumeSpace(dir, volume)) return false;
  InstallPlan plan;
  if (!ListPackageFiles(index, &plan)) return true;
  if (IsFolderAttr(AttributesOf(WithoutTrailingSeparator(dir)))) PlanCleaning(dir, &plan);
  AddSpaceNeeded(dir, packageBytes, &plan);
  *needed = BytesOnVolume(plan, volume->unit);
  return true;
}
