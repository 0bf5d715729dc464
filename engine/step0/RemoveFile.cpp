// Freeing a file name robustly: read-only files, files in use, files that
// another process holds open with delete sharing, and hard links.
#include "engine/step0/Extraction.h"
#include "engine/step0/InstallManifest.h"
#include "engine/system/VistaFunctions.h"

namespace {

// Moves `path` to the first free ".tmp" name beside it.  A leftover of an
// earlier run that is still there (its deletion waits for a restart) keeps
// its name; the next one is taken, so names never grow ("a.tmp.tmp").
bool MoveToTmpName(const std::wstring& path, std::wstring* moved) {
  for (unsigned attempt = 0; attempt < kTmpAttempts; ++attempt) {
    *moved = TmpNameFor(path, attempt);
    if (MoveFileExW(path.c_str(), moved->c_str(), 0)) return true;
    const DWORD error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) return false;
  }
  SetLastError(ERROR_ALREADY_EXISTS);
  return false;
}

// Clears the read-only attribute, which DeleteFileW refuses.  Attributes
// belong to the file, not to the name: when the file has other hard links
// (outside the install directory, say), `restore` is set and the caller
// puts the attribute back through the open handle after the name is gone.
struct ReadOnlyGuard {
  ScopedFile handle;
  FileBasics basic = {};
  bool restore = false;
};

void ClearReadOnly(const std::wstring& path, ReadOnlyGuard* guard) {
  const DWORD attributes = AttributesOf(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY)) return;
  guard->handle.Reset(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!guard->handle || !GetFileInformationByHandle(guard->handle.Get(), &info) ||
      !GetFileBasics(guard->handle.Get(), &guard->basic)) {
    SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    return;
  }
  FileBasics cleared = guard->basic;
  cleared.attributes &= ~FILE_ATTRIBUTE_READONLY;
  if (!cleared.attributes) cleared.attributes = FILE_ATTRIBUTE_NORMAL;
  if (SetFileBasics(guard->handle.Get(), cleared))
    guard->restore = info.nNumberOfLinks > 1;
}

void RestoreReadOnly(ReadOnlyGuard* guard) {
  if (guard->restore) SetFileBasics(guard->handle.Get(), guard->basic);
}

}  // namespace

int DeleteOrDefer(const std::wstring& path) {
  const DWORD attributes = AttributesOf(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return 1;
  ReadOnlyGuard readOnly;
  ClearReadOnly(path, &readOnly);
  // Out of the name first: a file that another process holds with delete
  // sharing is only marked for deletion by DeleteFileW and keeps its name
  // until that process closes it.  Deleting the moved file removes only
  // this link of a hard-linked file.
  std::wstring moved;
  if (!MoveToTmpName(path, &moved)) {
    const DWORD error = GetLastError();
    RestoreReadOnly(&readOnly);
    SetLastError(error);
    return 0;
  }
  if (!DeleteFileW(moved.c_str())) {
    // In use: the file stays under its ".tmp" name until the next restart.
    // Best effort: without the scheduling the renamed file merely stays.
    MoveFileExW(moved.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  }
  RestoreReadOnly(&readOnly);
  return 1;
}

bool IsLeftoverName(const std::wstring& name) {
  return name.size() > 4 &&
         SameTextIgnoringCase(name.c_str() + name.size() - 4, 4, L".tmp", 4);
}

int RemoveLeftover(const std::wstring& path) {
  const DWORD attributes = AttributesOf(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return 1;
  ReadOnlyGuard readOnly;
  ClearReadOnly(path, &readOnly);
  // Still in use: its deletion at the next restart is (again) scheduled,
  // and it keeps its name.
  if (!DeleteFileW(path.c_str())) MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  RestoreReadOnly(&readOnly);
  return AttributesOf(path) == INVALID_FILE_ATTRIBUTES ? 1 : 0;
}

bool FreeFileName(const std::wstring& path) {
  const DWORD attributes = AttributesOf(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return false;
  }
  return DeleteOrDefer(path) != 0;
}
