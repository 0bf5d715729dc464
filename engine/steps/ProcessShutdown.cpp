#include "engine/steps/ProcessShutdown.h"

#define PSAPI_VERSION 1  // psapi.dll exports: this must run before Windows 7.
#include <psapi.h>
#include <tlhelp32.h>

#include "engine/system/Handles.h"

EndProcessFn g_endProcess = &TerminateAndWait;

namespace {

// PROCESS_ALL_ACCESS as defined before Windows 6.0; the newer, wider mask
// is refused by older systems.
const DWORD kProcessAllAccessXp = 0x1F0FFF;

// The module path of an opened process; false when it may have been cut.
bool ModulePathOf(HANDLE process, std::wstring* path) {
  wchar_t modulePath[MAX_PATH + 1] = {};
  const DWORD length = GetModuleFileNameExW(process, nullptr, modulePath, MAX_PATH + 1);
  // A path that fills the buffer may have been cut and so cannot be trusted
  // to name one of ours.
  if (length == 0 || length >= MAX_PATH) return false;
  path->assign(modulePath, length);
  return true;
}

// Ends the process `pid` when `match` names its main module.  False only
// when such a process is still alive afterwards.
bool EndIfMatched(DWORD pid, const ProcessMatch& match) {
  ScopedKernelHandle process(OpenProcess(kProcessAllAccessXp, FALSE, pid));
  if (!process.Valid()) return true;
  std::wstring path;
  if (!ModulePathOf(process.Get(), &path)) return true;
  if (!match.path(pid, path.c_str(), match.context)) return true;
  return g_endProcess(process.Get(), kProcessEndTimeoutMs) != FALSE;
}

}  // namespace

BOOL TerminateAndWait(HANDLE process, DWORD timeoutMs) {
  TerminateProcess(process, 0);
  const DWORD wait = WaitForSingleObject(process, timeoutMs);
  if (wait == WAIT_OBJECT_0) return TRUE;
  SetLastError(wait == WAIT_FAILED ? GetLastError() : WAIT_TIMEOUT);
  return FALSE;
}

bool ProcessModulePath(DWORD pid, std::wstring* path) {
  ScopedKernelHandle process(
      OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid));
  return process.Valid() && ModulePathOf(process.Get(), path);
}

bool EndMatchingProcesses(const ProcessMatch& match) {
  ScopedSnapshot snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.Valid()) return false;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  if (!Process32FirstW(snapshot.Get(), &entry)) return false;
  do {
    if (!match.name(entry.szExeFile, match.context)) continue;
    if (!EndIfMatched(entry.th32ProcessID, match)) return false;
  } while (Process32NextW(snapshot.Get(), &entry));
  return true;
}
