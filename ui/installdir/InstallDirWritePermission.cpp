// Write permission of an install directory, read from the access list of
// its nearest existing folder.
#include <shlwapi.h>

#include "ui/installdir/InstallDir.h"
#include "ui/installdir/InstallDirSystem.h"

namespace {

// FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES.
const ACCESS_MASK kWriteRights = 0x2 | 0x4 | 0x10 | 0x100;

// The security descriptor buffer, freed on every path.
class HeapBlock {
 public:
  explicit HeapBlock(DWORD bytes) : m_data(HeapAlloc(GetProcessHeap(), 0, bytes ? bytes : 1)) {}
  ~HeapBlock() {
    if (m_data) HeapFree(GetProcessHeap(), 0, m_data);
  }
  HeapBlock(const HeapBlock&) = delete;
  HeapBlock& operator=(const HeapBlock&) = delete;
  void* Get() const { return m_data; }

 private:
  void* m_data;
};

bool IsWriteDenyingEntry(const void* ace) {
  const ACE_HEADER* header = static_cast<const ACE_HEADER*>(ace);
  if (header->AceType != ACCESS_DENIED_ACE_TYPE) return false;
  const ACCESS_DENIED_ACE* denied = static_cast<const ACCESS_DENIED_ACE*>(ace);
  return (denied->Mask & kWriteRights) == kWriteRights;
}

bool Refuse(DWORD error) {
  SetLastError(error);
  return false;
}

}  // namespace

void CutToNearestExistingFolder(wchar_t* path) {
  while (!PathFileExistsW(path) && PathRemoveFileSpecW(path)) {
  }
}

bool DescriptorDeniesWriting(PSECURITY_DESCRIPTOR descriptor) {
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL dacl = nullptr;
  if (!GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted)) return true;
  if (!dacl) return false;  // a null DACL grants everything to everyone
  ACL_SIZE_INFORMATION size = {};
  if (!GetAclInformation(dacl, &size, sizeof size, AclSizeInformation)) return true;
  if (!present || size.AceCount == 0) return false;
  // Only explicit denials count; what the allowing entries grant is left to
  // the extraction step, which reports any write it cannot make.
  for (DWORD i = 0; i < size.AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(dacl, i, &ace)) continue;
    if (IsWriteDenyingEntry(ace)) return true;
  }
  return false;
}

bool CanWriteDirectory(const wchar_t* path) {
  if (!path || !path[0]) return Refuse(ERROR_INVALID_PARAMETER);
  // A folder that does not exist yet will be created inside its nearest
  // existing ancestor, so that ancestor's access list decides.
  wchar_t folder[kInstallDirBufferChars] = {};
  lstrcpynW(folder, path, kInstallDirBufferChars);
  CutToNearestExistingFolder(folder);
  // Cut back to a drive root that does not exist: there is no access list
  // that could deny writing, and the free-space query of that root reports
  // the drive as unusable.
  if (PathIsRootW(folder) && !PathFileExistsW(folder)) return true;

  DWORD needed = 0;
  if (!GetFileSecurityW(folder, DACL_SECURITY_INFORMATION, nullptr, 0, &needed) &&
      GetLastError() == ERROR_ACCESS_DENIED)
    return false;
  HeapBlock descriptor(needed);
  if (!descriptor.Get()) return Refuse(ERROR_NOT_ENOUGH_MEMORY);
  if (!GetFileSecurityW(folder, DACL_SECURITY_INFORMATION, descriptor.Get(), needed, &needed))
    return false;
  if (DescriptorDeniesWriting(descriptor.Get())) return Refuse(ERROR_ACCESS_DENIED);
  return true;
}
