// NuvraSetup.exe when its window cannot be created: it says why on the
// debugger output, releases the single-instance mutex, tells the user in a
// message box and ends with exit code 1.  A system-wide hook (refuse_window_hook.dll)
// refuses the window the way a display that is not ready would, so the
// program runs unchanged.  The test is the program's debugger, to read what
// it writes to the debugger output.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>

#include "SetupProcess.h"

namespace {

using shelltest::SetupPath;

const wchar_t kFailureTitle[] = L"Nuvra游戏浏览器";
const wchar_t kModeVariable[] = L"NUVRA_TEST_REFUSE_WINDOW";

// The refusing hook, for as long as the object lives.
class RefuseHook {
 public:
  RefuseHook() {
    const std::wstring setup = SetupPath();
    dll_ = LoadLibraryW((setup.substr(0, setup.find_last_of(L'\\') + 1) + L"refuse_window_hook.dll").c_str());
    using InstallFn = HHOOK (*)();
    if (auto install = reinterpret_cast<InstallFn>(
            reinterpret_cast<void*>(GetProcAddress(dll_, "InstallRefuseHook"))))
      hook_ = install();
  }
  ~RefuseHook() {
    if (hook_) UnhookWindowsHookEx(hook_);
    if (dll_) FreeLibrary(dll_);
  }
  bool Installed() const { return hook_ != nullptr; }

 private:
  HMODULE dll_ = nullptr;
  HHOOK hook_ = nullptr;
};

struct DebuggedRun {
  bool started = false;
  std::string trace;    // everything written to the debugger output
  DWORD exitCode = ~0u;  // ~0u: still running after 30 s (then ended)
};

std::string DebugString(HANDLE process, const OUTPUT_DEBUG_STRING_INFO& info) {
  const SIZE_T bytes = info.nDebugStringLength * (info.fUnicode ? 2 : 1);
  std::string raw(bytes, '\0');
  SIZE_T read = 0;
  if (!ReadProcessMemory(process, info.lpDebugStringData, &raw[0], bytes, &read)) return "";
  if (!info.fUnicode) return raw.substr(0, raw.find('\0'));
  std::string ascii;
  for (SIZE_T i = 0; i + 1 < read && (raw[i] || raw[i + 1]); i += 2) ascii += raw[i];
  return ascii;
}

// Runs NuvraSetup.exe with the hook's mode in its environment ("always"
// refuses its window), as its debugger.  Between debug events `act` gets the process id and may look at
// the program's windows and answer them.
DebuggedRun RunDebugged(const wchar_t* mode, const std::function<void(DWORD)>& act) {
  DebuggedRun run;
  SetEnvironmentVariableW(kModeVariable, mode);
  std::wstring cmd = L"\"" + SetupPath() + L"\"";
  STARTUPINFOW si = {sizeof(si)};
  PROCESS_INFORMATION pi = {};
  run.started = CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS,
                               nullptr, nullptr, &si, &pi) != FALSE;
  SetEnvironmentVariableW(kModeVariable, nullptr);
  if (!run.started) return run;

  const DWORD start = GetTickCount();
  bool ended = false;
  while (!ended && GetTickCount() - start < 30000) {
    DEBUG_EVENT event;
    if (!WaitForDebugEvent(&event, 100)) {
      act(pi.dwProcessId);
      continue;
    }
    DWORD status = DBG_CONTINUE;
    switch (event.dwDebugEventCode) {
      case CREATE_PROCESS_DEBUG_EVENT:
        if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
        break;
      case LOAD_DLL_DEBUG_EVENT:
        if (event.u.LoadDll.hFile) CloseHandle(event.u.LoadDll.hFile);
        break;
      case OUTPUT_DEBUG_STRING_EVENT:
        run.trace += DebugString(pi.hProcess, event.u.DebugString);
        break;
      case EXCEPTION_DEBUG_EVENT:
        if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
          status = DBG_EXCEPTION_NOT_HANDLED;
        break;
      case EXIT_PROCESS_DEBUG_EVENT:
        run.exitCode = event.u.ExitProcess.dwExitCode;
        ended = true;
        break;
    }
    ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
  }
  if (!ended) TerminateProcess(pi.hProcess, 99);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return run;
}

// The top-level window of process `pid` with this class and title, or null.
HWND WindowOf(DWORD pid, const wchar_t* className, const wchar_t* title) {
  for (HWND w = FindWindowW(className, title); w; w = FindWindowExW(nullptr, w, className, title)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == pid && IsWindowVisible(w)) return w;
  }
  return nullptr;
}

BOOL CALLBACK CollectStaticText(HWND child, LPARAM text) {
  wchar_t name[16] = {};
  GetClassNameW(child, name, 16);
  if (lstrcmpiW(name, L"Static") == 0) {
    wchar_t part[512] = {};
    GetWindowTextW(child, part, 512);
    *reinterpret_cast<std::wstring*>(text) += part;
  }
  return TRUE;
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

TEST(WindowFailure, TellsTheUserReleasesTheMutexAndEndsWithOne) {
  RefuseHook hook;
  ASSERT_TRUE(hook.Installed());
  bool boxSeen = false;
  bool installerWindowSeen = false;
  bool mutexHeldUnderBox = true;
  std::wstring boxText;
  const DebuggedRun run = RunDebugged(L"always", [&](DWORD pid) {
    if (WindowOf(pid, nullptr, shelltest::kSetupWindowTitle)) installerWindowSeen = true;
    HWND box = WindowOf(pid, L"#32770", kFailureTitle);
    if (!box || boxSeen) return;
    boxSeen = true;
    EnumChildWindows(box, CollectStaticText, reinterpret_cast<LPARAM>(&boxText));
    // While the user reads the message, the next start can already run.
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, L"NuvraBrowserSetup");
    mutexHeldUnderBox = mutex != nullptr;
    if (mutex) CloseHandle(mutex);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
  ASSERT_TRUE(run.started);
  EXPECT_EQ(1u, run.exitCode);
  EXPECT_TRUE(boxSeen) << "no message box titled Nuvra游戏浏览器";
  EXPECT_NE(std::wstring::npos, boxText.find(L"安装程序窗口无法打开")) << testing::PrintToString(boxText);
  EXPECT_NE(std::wstring::npos, boxText.find(L"错误码: 5")) << testing::PrintToString(boxText);
  EXPECT_FALSE(mutexHeldUnderBox);
  EXPECT_FALSE(installerWindowSeen);
  EXPECT_TRUE(Contains(run.trace, "NuvraSetup: CreateMainWindow failed, no window, error 5\n"))
      << run.trace;
}

}  // namespace
