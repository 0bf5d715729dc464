// Running from a copy: the uninstaller removes the folder it was started
// from, its own file included, and a running program's file cannot be
// deleted.  So the program started from the install folder copies itself
// to the user's temporary folder, lets the copy do the work, waits for it
// and hands its exit code on; the copy moves the starter's file out of the
// install folder, and the starter deletes the copy once it has ended.
// What a run could not delete (a starter's moved file) the next run
// removes.
#include "engine/step0/PathRules.h"
#include "engine/system/DecimalText.h"
#include "engine/system/Handles.h"
#include "engine/steps/UninstallText.h"
#include "payload/uninstall/Uninstall.h"

const wchar_t kCopySuffix[] = L".exe";
const wchar_t kAsideSuffix[] = L".old";

namespace {

const wchar_t kCopyPrefix[] = L"NuvraUninstall.";

std::wstring TempFolder() {
  wchar_t temp[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  if (length == 0 || length > MAX_PATH) return std::wstring();
  return temp;
}

std::wstring OwnPath() {
  wchar_t path[MAX_PATH + 1];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return std::wstring();
  return path;
}

void RemoveCopiesNamed(const std::wstring& temp, const wchar_t* suffix) {
  WIN32_FIND_DATAW entry;
  ScopedFind find(FindFirstFileW((temp + kCopyPrefix + L"*" + suffix).c_str(), &entry));
  if (!find) return;
  do {
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      DeleteFileW((temp + entry.cFileName).c_str());  // one in use stays
  } while (FindNextFileW(find.Get(), &entry));
}

}  // namespace

std::wstring TempCopyPath(DWORD pid, const wchar_t* suffix) {
  std::wstring path = TempFolder();
  if (path.empty()) return path;
  path += kCopyPrefix;
  AppendDecimal(&path, pid);
  path += suffix;
  return path.size() < MAX_PATH ? path : std::wstring();
}

void RemoveEarlierCopies() {
  const std::wstring temp = TempFolder();
  if (temp.empty()) return;
  RemoveCopiesNamed(temp, kCopySuffix);
  RemoveCopiesNamed(temp, kAsideSuffix);
}

bool RunFromTempCopy(const std::wstring& dir, bool silent, int* exitCode) {
  const std::wstring self = OwnPath();
  const std::wstring copy = TempCopyPath(GetCurrentProcessId(), kCopySuffix);
  if (self.empty() || copy.empty() || !CopyFileW(self.c_str(), copy.c_str(), FALSE)) return false;
  // The folder without its trailing separator: a backslash before the
  // closing quote would escape it.
  std::wstring command =
      UninstallCommand(copy) + L" /in=\"" + WithoutTrailingSeparator(dir) + L"\" /from=";
  AppendDecimal(&command, GetCurrentProcessId());
  if (silent) command += L" /S";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(copy.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    DeleteFileW(copy.c_str());
    return false;
  }
  ScopedKernelHandle thread(process.hThread);
  ScopedKernelHandle child(process.hProcess);
  WaitForSingleObject(child.Get(), INFINITE);
  DWORD code = kExitPartlyRemoved;
  GetExitCodeProcess(child.Get(), &code);
  *exitCode = static_cast<int>(code);
  child.Reset();
  DeleteFileW(copy.c_str());
  return true;
}
