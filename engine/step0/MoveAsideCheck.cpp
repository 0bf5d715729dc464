// Whether a file that step 0 will move out of its name can go, asked
// before anything changes: a file another program holds without delete
// sharing, or one whose ".tmp" name would not fit, would otherwise stop the
// step after the previous installation is gone.
#include "engine/step0/Extraction.h"
#include "engine/step0/InstallManifest.h"
#include "engine/step0/PathRules.h"

bool CanMoveAside(const std::wstring& path) {
  // What a rename opens the file with: delete access, every kind of
  // sharing, the link itself rather than what it points to.
  ScopedFile file(CreateFileW(path.c_str(), DELETE | SYNCHRONIZE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  return file.Valid();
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
