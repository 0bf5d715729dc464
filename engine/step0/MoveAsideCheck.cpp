// Whether a file that step 0 will move out of its name can go, asked
// before anything changes: a file another program holds without delete
// sharing, one whose ".tmp" name would not fit, or a name that leads to a
// file elsewhere would otherwise stop the step (or act on that other file)
// after the previous installation is gone.
#include <winternl.h>

#include "engine/step0/Extraction.h"
#include "engine/step0/InstallManifest.h"
#include "engine/step0/PathRules.h"
#include "engine/system/VistaFunctions.h"

namespace {

// The name the system keeps for an open file or folder, from the root of
// its volume ("\Users\me\Nuvra\a.dll"); empty when it cannot be asked.
// It is the name of the file actually opened: under Wine, a Unix symbolic
// link to a file (which shows as a plain file) reports its target's name.
// ntdll is in every process; its function is looked up, not imported (the
// installer imports only known DLLs).
std::wstring VolumeNameOf(HANDLE handle) {
  using QueryFile = NTSTATUS(NTAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, FILE_INFORMATION_CLASS);
  const auto query = FindSystemFunctionAs<QueryFile>(L"ntdll.dll", "NtQueryInformationFile");
  struct {
    ULONG bytes;
    wchar_t name[1024];
  } info;
  IO_STATUS_BLOCK status;
  if (!query || query(handle, &status, &info, sizeof(info), FileNameInformation) != 0 ||
      info.bytes > sizeof(info.name))
    return std::wstring();
  return std::wstring(info.name, info.bytes / sizeof(wchar_t));
}

}  // namespace

bool FolderVolumeName(const std::wstring& dir, std::wstring* name) {
  ScopedFile folder(CreateFileW(dir.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  *name = folder ? VolumeNameOf(folder.Get()) : std::wstring();
  if (name->empty()) return false;
  while (!name->empty() && IsPathSeparator(name->back())) name->pop_back();
  return true;
}

bool CanMoveAside(const std::wstring& path, const std::wstring& volumeName) {
  // What a rename opens the file with: delete access, every kind of
  // sharing, the link itself rather than what it points to.
  ScopedFile file(CreateFileW(path.c_str(), DELETE | SYNCHRONIZE | FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file) return false;
  if (volumeName.empty()) return true;
  const std::wstring opened = VolumeNameOf(file.Get());
  if (opened.empty() || lstrcmpiW(opened.c_str(), volumeName.c_str()) == 0) return true;
  SetLastError(ERROR_CANT_ACCESS_FILE);
  return false;
}

bool TmpNameFits(const std::wstring& path) {
  // The first free ".tmp" name now is the one the move takes.
  for (unsigned attempt = 0; attempt < kTmpAttempts; ++attempt) {
    const std::wstring tmp = TmpNameFor(path, attempt);
    if (!FitsPathBuffer(tmp)) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return false;
    }
    if (AttributesOf(tmp) == INVALID_FILE_ATTRIBUTES) return true;
  }
  SetLastError(ERROR_ALREADY_EXISTS);
  return false;
}
