// Runs NuvraSetup.exe as a process for the shell tests: start it, find its
// window, click its close button, wait for its exit code.
#pragma once

#include <windows.h>

#include <string>

namespace shelltest {

inline constexpr wchar_t kSetupWindowTitle[] = L"Nuvra游戏浏览器安装/卸载程序";

inline std::wstring SetupPath() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self);
  return path.substr(0, path.find_last_of(L'\\') + 1) + L"NuvraSetup.exe";
}

// Handles this thread's messages while waiting: the second copy shows our
// window through messages that this thread must answer.
inline bool WaitPumping(HANDLE process, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    const DWORD elapsed = GetTickCount() - start;
    if (elapsed >= timeoutMs) return false;
    const DWORD r = MsgWaitForMultipleObjects(1, &process, FALSE, timeoutMs - elapsed, QS_ALLINPUT);
    if (r == WAIT_OBJECT_0) return true;
    if (r != WAIT_OBJECT_0 + 1) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
}

// The window with the installer's title that belongs to `processId`, or
// null when it has not appeared within `timeoutMs`.
inline HWND WaitForSetupWindow(DWORD processId, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < timeoutMs) {
    for (HWND w = FindWindowW(nullptr, kSetupWindowTitle); w;
         w = FindWindowExW(nullptr, w, nullptr, kSetupWindowTitle)) {
      DWORD owner = 0;
      GetWindowThreadProcessId(w, &owner);
      if (owner == processId && IsWindowVisible(w)) return w;
    }
    Sleep(50);
  }
  return nullptr;
}

inline constexpr int kCloseButtonId = 930;

struct SetupRun {
  DWORD exitCode = ~0u;   // ~0u: did not start or did not end within 20 s
  bool showedWindow = false;
};

// A running NuvraSetup.exe.
class SetupProcess {
 public:
  // Starts `path` (NuvraSetup.exe beside the test by default), in its own
  // folder, with `environment` (a block as CreateProcessW takes it) when
  // given.
  explicit SetupProcess(const std::wstring& path = SetupPath(),
                        const wchar_t* environment = nullptr) {
    std::wstring cmd = L"\"" + path + L"\"";
    const std::wstring dir = path.substr(0, path.find_last_of(L'\\') + 1);
    STARTUPINFOW si = {sizeof(si)};
    if (!CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE,
                        environment ? CREATE_UNICODE_ENVIRONMENT : 0,
                        const_cast<wchar_t*>(environment), dir.c_str(), &si, &pi_))
      pi_ = {};
  }
  ~SetupProcess() {
    if (pi_.hProcess && WaitForSingleObject(pi_.hProcess, 0) != WAIT_OBJECT_0)
      TerminateProcess(pi_.hProcess, 99);
    if (pi_.hThread) CloseHandle(pi_.hThread);
    if (pi_.hProcess) CloseHandle(pi_.hProcess);
  }
  // Its window once shown, or null after 20 s.
  HWND Window() const { return pi_.hProcess ? WaitForSetupWindow(pi_.dwProcessId, 20000) : nullptr; }
  // Clicks the close button (the command the button sends), as a user would.
  static void Close(HWND window) {
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(kCloseButtonId, BN_CLICKED), 0);
  }
  // The exit code, or ~0u when it did not start or end within 20 s.
  DWORD ExitCode() const {
    DWORD code = ~0u;
    if (pi_.hProcess && WaitPumping(pi_.hProcess, 20000)) GetExitCodeProcess(pi_.hProcess, &code);
    return code;
  }

 private:
  PROCESS_INFORMATION pi_ = {};
};

}  // namespace shelltest
