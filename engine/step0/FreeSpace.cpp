// Whether the install directory's volume has room for what step 0 writes.
// A file takes whole allocation units: five thousand one-byte files take
// five thousand units, not five thousand bytes.
#include "engine/step0/Extraction.h"
#include "engine/step0/PathRules.h"

namespace {

ULONGLONG RoundUp(ULONGLONG bytes, ULONGLONG unit) { return (bytes + unit - 1) / unit * unit; }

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
bool AllocationUnit(const std::wstring& folder, ULONGLONG* unit) {
  wchar_t root[MAX_PATH + 1];
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
  if (!GetVolumePathNameW(folder.c_str(), root, MAX_PATH + 1) ||
      !GetDiskFreeSpaceW(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters))
    return false;
  *unit = ULONGLONG{sectorsPerCluster} * bytesPerSector;
  if (*unit == 0) *unit = 1;
  return true;
}

}  // namespace

ULONGLONG BytesOnVolume(const InstallPlan& plan, ULONGLONG unit) {
  ULONGLONG total = 0;
  for (ULONGLONG bytes : plan.fileBytes) total += RoundUp(bytes, unit);
  return total + plan.newFolders * unit;
}

bool CheckFreeSpace(const std::wstring& dir, const InstallPlan& plan) {
  const std::wstring folder = ExistingAncestor(dir);
  ULARGE_INTEGER available;
  ULONGLONG unit = 0;
  if (!GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr) ||
      !AllocationUnit(folder, &unit))
    return false;
  if (available.QuadPart >= BytesOnVolume(plan, unit)) return true;
  SetLastError(ERROR_DISK_FULL);
  return false;
}
