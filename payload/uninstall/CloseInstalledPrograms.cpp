// Programs running from the install folder: their windows are asked to
// close, and what is still running a moment later is ended, so that their
// files can be removed.  Processes are recognised by the full path of
// their main module, never by name alone.
#include "payload/uninstall/Uninstall.h"

#include "engine/steps/ProcessShutdown.h"
#include "engine/system/Handles.h"

namespace {

// How long closing windows may take before the programs are ended.
constexpr DWORD kCloseWaitMs = 3000;

struct Installed {
  const std::wstring* dir;
  DWORD sparedPid;
};

bool AnyName(const wchar_t*, const void*) { return true; }

bool RunsFromFolder(DWORD pid, const wchar_t* modulePath, const void* context) {
  const auto* installed = static_cast<const Installed*>(context);
  return pid != GetCurrentProcessId() && pid != installed->sparedPid &&
         IsInsideFolder(modulePath, *installed->dir);
}

struct Closing {
  const Installed* installed;
  std::vector<DWORD> pids;
};

BOOL CALLBACK AskToClose(HWND window, LPARAM param) {
  auto* closing = reinterpret_cast<Closing*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  std::wstring path;
  if (!pid || !ProcessModulePath(pid, &path) || !RunsFromFolder(pid, path.c_str(), closing->installed))
    return TRUE;
  PostMessageW(window, WM_CLOSE, 0, 0);
  closing->pids.push_back(pid);
  return TRUE;
}

// Waits until every asked process has ended, or the time is up.
void WaitForClosed(const std::vector<DWORD>& pids) {
  const DWORD start = GetTickCount();
  for (DWORD pid : pids) {
    ScopedKernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
    if (!process.Valid()) continue;
    const DWORD spent = GetTickCount() - start;
    if (spent >= kCloseWaitMs) return;
    WaitForSingleObject(process.Get(), kCloseWaitMs - spent);
  }
}

}  // namespace

void CloseInstalledPrograms(const std::wstring& dir, DWORD sparedPid) {
  const Installed installed = {&dir, sparedPid};
  Closing closing = {&installed, {}};
  EnumWindows(&AskToClose, reinterpret_cast<LPARAM>(&closing));
  WaitForClosed(closing.pids);
  // What did not close (or has no window) is ended; one that survives its
  // end shows up as a file that cannot be removed.
  const ProcessMatch match = {&AnyName, &RunsFromFolder, &installed};
  EndMatchingProcesses(match);
}
