// Placeholder until the directory checks are built: every path is refused.
#include "ui/InstallDir.h"

BOOL GetDefaultInstallDir(std::wstring& dir) {
  dir.clear();
  return FALSE;
}
void BrowseForInstallDir() {}
void AppendProductFolder(wchar_t*) {}
void CheckInstallDir() {}
bool IsValidInstallPath(const wchar_t*) { return false; }
bool CanWriteDirectory(const wchar_t*) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return false;
}
