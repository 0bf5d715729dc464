// Process entry point of NuvraSetup.exe: the single-instance guard, the
// start-up order, the message loop and the fixed shut-down order.
#include <windows.h>

#include "engine/CSetupLogic.h"
#include "shell/CAutoMutex.h"
#include "shell/CompatibilityMark.h"
#include "shell/DllSearchOrder.h"
#include "shell/SingleInstance.h"
#include "shell/StartWindow.h"
#include "ui/CSetupUI.h"
#include "ui/window/MainWindow.h"
#include "ui/window/WindowKeyboard.h"

namespace {

// Runs the loop until the quit message; returns its exit code.  A get that
// reports an error (-1) does not end the loop.  A modal loop that ran
// inside a dispatch (the system's move loop while the mouse is held, a
// folder browser) may have taken the quit message that the window's
// destruction posted: once the window is gone the loop ends all the same,
// with the code that message carries (0).
int RunMessageLoop() {
  MSG msg = {};
  for (;;) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) return static_cast<int>(msg.wParam);
    if (got == -1) continue;
    if (HandleWindowKey(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    if (!IsMainWindowAlive()) return 0;
  }
}

// The installation cannot be cancelled: the process stays until the install
// worker has run the rest of its list, then tears down in a fixed order.
void ShutDown() {
  CSetupLogic* logic = CSetupLogic::GetInstance();
  logic->JoinWorker();
  CSetupLogic::DestroyInstance();
  if (CSetupUI* ui = CSetupUI::GetInstance()) ui->Release();
  CSetupUI::DestroyInstance();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  RestrictDllSearchToSystem();
  CAutoMutex guard(CreateMutexW(nullptr, TRUE, kSetupMutexName));
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    TraceEarlyEnd(L"another copy is running", ERROR_ALREADY_EXISTS);
    ActivateFirstCopy();
    return 0;
  }
  SetErrorMode(SEM_NOOPENFILEERRORBOX);
  HKEY compatKey = MarkCompatibilityAssistant();

  DWORD windowError = 0;
  const bool shown = OpenInstallerWindow(instance, &windowError) != FALSE;
  const int exitCode = shown ? RunMessageLoop() : kExitNoWindow;
  ShutDown();

  if (compatKey) RegCloseKey(compatKey);
  if (!shown) {
    // The next start must be able to run while the user reads the message.
    if (guard.m_hMutex) ReleaseMutex(guard.m_hMutex);
    guard.Close();
    ShowWindowFailure(windowError);
  }
  return exitCode;
}
