// window_watch: measures, inside Wine, how long the installer window stays
// after the installation has written its uninstall entry.
//
//   window_watch.exe TIMEOUT_MS OUT_FILE [close-while-installing]
//
// Finds the visible window titled "Nuvra游戏浏览器安装/卸载程序" and writes
// "ready" to OUT_FILE; waits until the uninstall entry's InstallLocation
// exists (step 1 writes it just before it reports), then until the window is
// no longer visible, and adds "entry_to_gone_ms=N".  Seen from X the window may stay up to 2 s longer:
// without a window manager Wine waits that long for one to withdraw it.
// With close-while-installing it also sends the window, as soon as the
// installation has hidden the one-click install button, the close command
// that Alt+F4 makes the system send (WM_SYSCOMMAND SC_CLOSE), and adds
// "close_sent entry_written=0|1".
// Exit code: 0 measured, 1 timed out or no window, 2 bad usage.
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

const wchar_t kTitle[] = L"Nuvra游戏浏览器安装/卸载程序";
const wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\NuvraBrowser";

bool EntryWritten() {
  return RegGetValueW(HKEY_CURRENT_USER, kUninstallKey, L"InstallLocation", RRF_RT_REG_SZ,
                      nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool WindowShown(HWND window) { return IsWindow(window) && IsWindowVisible(window); }

const int kInstallButtonId = 931;

// Polls every millisecond or so until done() or the deadline.
template <typename Done>
bool PollUntil(Done done, DWORD deadline) {
  while (!done()) {
    if (GetTickCount() > deadline) return false;
    Sleep(1);
  }
  return true;
}

// Writes one line to the file the caller reads, at once.
void Report(const wchar_t* path, const char* text) {
  if (FILE* out = _wfopen(path, L"a")) {
    std::fprintf(out, "%s\n", text);
    std::fclose(out);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const bool closeWhileInstalling = argc == 4 && std::wcscmp(argv[3], L"close-while-installing") == 0;
  if (argc != 3 && !closeWhileInstalling) {
    std::fwprintf(stderr, L"usage: window_watch.exe TIMEOUT_MS OUT_FILE [close-while-installing]\n");
    return 2;
  }
  const DWORD deadline = GetTickCount() + static_cast<DWORD>(std::wcstoul(argv[1], nullptr, 10));
  HWND window = nullptr;
  if (!PollUntil([&] { return (window = FindWindowW(nullptr, kTitle)) && IsWindowVisible(window); },
                 deadline)) {
    Report(argv[2], "no installer window");
    return 1;
  }
  Report(argv[2], "ready");
  if (closeWhileInstalling) {
    HWND install = GetDlgItem(window, kInstallButtonId);
    if (!PollUntil([&] { return !WindowShown(install); }, deadline)) {
      Report(argv[2], "installation not started");
      return 1;
    }
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    Report(argv[2], EntryWritten() ? "close_sent entry_written=1" : "close_sent entry_written=0");
  }
  if (!PollUntil(EntryWritten, deadline)) {
    Report(argv[2], "no uninstall entry");
    return 1;
  }
  const DWORD written = GetTickCount();
  if (!PollUntil([&] { return !WindowShown(window); }, deadline)) {
    Report(argv[2], "window still shown");
    return 1;
  }
  char line[40];
  std::snprintf(line, sizeof line, "entry_to_gone_ms=%lu",
                static_cast<unsigned long>(GetTickCount() - written));
  Report(argv[2], line);
  return 0;
}
