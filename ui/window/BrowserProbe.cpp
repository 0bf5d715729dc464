#include "ui/window/BrowserProbe.h"

namespace {

const wchar_t* const kBrowserMutexes[] = {L"NuvraBrowser.exe", L"NuvraUpdate.exe"};

// No access right is asked for: only the mutex's existence matters.
bool MutexExists(const wchar_t* name) {
  HANDLE mutex = OpenMutexW(0, FALSE, name);
  if (mutex) {
    CloseHandle(mutex);
    return true;
  }
  return GetLastError() == ERROR_ACCESS_DENIED;
}

}  // namespace

bool IsBrowserRunning() {
  for (const wchar_t* name : kBrowserMutexes)
    if (MutexExists(name)) return true;
  return false;
}

void BrowserProbeTick(CSetupUI* ui) {
  const BOOL running = IsBrowserRunning() ? TRUE : FALSE;
  if (running == ui->m_browserRunning) return;
  ui->m_browserRunning = running;
  if (ui->m_hRunningWarning) ShowWindow(ui->m_hRunningWarning, running ? SW_SHOWNORMAL : SW_HIDE);
}
