// The uninstaller's window: the question, the 保留用户数据 box (checked:
// "Data" stays), 卸载 and 取消; then 正在卸载… while the removal runs on a
// thread of its own, and 卸载完成 or the list of what could not be removed.
// It carries the installer's title, so that a second installer or
// uninstaller finds it and brings it to the front.  Keyboard: Tab moves
// between the controls, Space toggles the box or presses the focused
// button, Enter presses the focused (else the default, 卸载) button,
// Escape is 取消.
#include "payload/uninstall/Uninstall.h"

#include <objbase.h>

#include "engine/system/Handles.h"
#include "ui/window/CenterWindow.h"
#include "ui/window/WindowTitle.h"

namespace {

const wchar_t kWindowClass[] = L"NuvraUninstallWindow";
const wchar_t kKeepDataText[] = L"保留用户数据";
const wchar_t kWorkingText[] = L"正在卸载…";
const wchar_t kDoneText[] = L"卸载完成";

enum : int { kIdText = 100, kIdKeepData = 101 };
const UINT kRemovalDone = WM_APP + 1;

// Client layout.
const int kClientWidth = 420, kClientHeight = 180;
const RECT kTextRect = {24, 20, 396, 100};
const RECT kKeepDataRect = {24, 104, 220, 126};
const RECT kOkRect = {212, 136, 302, 164};
const RECT kCancelRect = {310, 136, 400, 164};

struct WindowState {
  UninstallRun run;
  InstallationState state = InstallationState::kNoManifest;
  HWND window = nullptr;
  HFONT font = nullptr;
  HANDLE worker = nullptr;
  bool working = false;
  bool done = false;
  HWND focus = nullptr;  // the control that had the focus when the window
                         // was last deactivated
  int exitCode = kExitCancelled;
};

HWND Control(HWND window, const wchar_t* cls, const wchar_t* text, DWORD style, const RECT& r,
             int id, HFONT font) {
  HWND control = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                                 r.right - r.left, r.bottom - r.top, window,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleW(nullptr), nullptr);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

void CreateControls(HWND window, WindowState* s) {
  const bool installed = s->state == InstallationState::kInstalled;
  Control(window, L"STATIC", InstallationStateText(s->state), SS_LEFT, kTextRect, kIdText, s->font);
  if (installed) {
    HWND box = Control(window, L"BUTTON", kKeepDataText, BS_AUTOCHECKBOX | WS_TABSTOP,
                       kKeepDataRect, kIdKeepData, s->font);
    SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
    Control(window, L"BUTTON", L"卸载", BS_DEFPUSHBUTTON | WS_TABSTOP, kOkRect, IDOK, s->font);
  }
  Control(window, L"BUTTON", installed ? L"取消" : L"关闭", WS_TABSTOP, kCancelRect, IDCANCEL,
          s->font);
  SetFocus(GetDlgItem(window, installed ? IDOK : IDCANCEL));
}

DWORD WINAPI RemovalThread(void* param) {
  auto* s = static_cast<WindowState*>(param);
  // The links are read and the pins undone through the shell's COM objects.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  RemoveInstallation(&s->run);
  if (SUCCEEDED(com)) CoUninitialize();
  PostMessageW(s->window, kRemovalDone, 0, 0);
  return 0;
}

void StartRemoval(HWND window, WindowState* s) {
  s->run.removeData = IsDlgButtonChecked(window, kIdKeepData) != BST_CHECKED;
  ShowWindow(GetDlgItem(window, kIdKeepData), SW_HIDE);
  ShowWindow(GetDlgItem(window, IDOK), SW_HIDE);
  ShowWindow(GetDlgItem(window, IDCANCEL), SW_HIDE);
  SetDlgItemTextW(window, kIdText, kWorkingText);
  s->working = true;
  s->window = window;
  s->worker = CreateThread(nullptr, 0, &RemovalThread, s, 0, nullptr);
  if (!s->worker) RemovalThread(s);
}

void ShowResult(HWND window, WindowState* s) {
  s->working = false;
  if (s->worker) {
    CloseHandle(s->worker);
    s->worker = nullptr;
  }
  const bool removed = s->run.left.empty();
  s->done = true;
  s->exitCode = removed ? kExitRemoved : kExitPartlyRemoved;
  SetDlgItemTextW(window, kIdText, removed ? kDoneText : LeftText(s->run.left).c_str());
  HWND close = GetDlgItem(window, IDCANCEL);
  SetWindowTextW(close, L"关闭");
  SendMessageW(close, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  ShowWindow(close, SW_SHOW);
  SetFocus(close);
}

LRESULT CALLBACK UninstallWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* s = reinterpret_cast<WindowState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_CREATE: {
      s = static_cast<WindowState*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(s));
      CreateControls(window, s);
      return 0;
    }
    case WM_COMMAND:
      if (!s || s->working) return 0;
      if (LOWORD(wParam) == IDOK && s->state == InstallationState::kInstalled &&
          IsWindowVisible(GetDlgItem(window, IDOK))) {
        StartRemoval(window, s);
      } else if (LOWORD(wParam) == IDCANCEL) {
        DestroyWindow(window);
      }
      return 0;
    case DM_GETDEFID:
      // Enter presses 卸载 while asking, 关闭 once done.
      if (!s) break;
      return MAKELRESULT(s->done || s->state != InstallationState::kInstalled ? IDCANCEL : IDOK,
                         DC_HASDEFID);
    case WM_ACTIVATE:
      if (s && LOWORD(wParam) == WA_INACTIVE) s->focus = GetFocus();
      break;
    case WM_SETFOCUS: {
      // As a dialog does: the focus goes back to the control that had it,
      // else to the default button.
      if (!s) break;
      HWND target = s->focus;
      if (!target || !IsWindowVisible(target) || GetParent(target) != window)
        target = GetDlgItem(window, LOWORD(SendMessageW(window, DM_GETDEFID, 0, 0)));
      if (target && IsWindowVisible(target)) SetFocus(target);
      return 0;
    }
    case kRemovalDone:
      ShowResult(window, s);
      return 0;
    case WM_CLOSE:
      // The removal cannot be stopped half-way.
      if (s && !s->working) DestroyWindow(window);
      return 0;
    case WM_CTLCOLORSTATIC:
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateUninstallWindow(HINSTANCE instance, WindowState* s) {
  WNDCLASSEXW cls = {};
  cls.cbSize = sizeof(cls);
  cls.lpfnWndProc = &UninstallWndProc;
  cls.hInstance = instance;
  cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  cls.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
  cls.lpszClassName = kWindowClass;
  RegisterClassExW(&cls);
  const DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT frame = {0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&frame, style, FALSE, WS_EX_CONTROLPARENT);
  HWND window = CreateWindowExW(WS_EX_CONTROLPARENT, kWindowClass, kSetupWindowTitle, style,
                                CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, instance, s);
  if (!window) return nullptr;
  CenterWindow(window);
  ShowWindow(window, SW_SHOWNORMAL);
  SetForegroundWindow(window);
  return window;
}

}  // namespace

int RunUninstallWindow(HINSTANCE instance, const std::wstring& dir, InstallationState state,
                       DWORD sparedPid) {
  WindowState s;
  s.run.dir = dir;
  s.run.sparedPid = sparedPid;
  s.state = state;
  if (state != InstallationState::kInstalled) s.exitCode = kExitNothingHere;
  s.font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, L"宋体");
  HWND window = CreateUninstallWindow(instance, &s);
  if (window) {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      if (IsDialogMessageW(window, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  if (s.font) DeleteObject(s.font);
  return window ? s.exitCode : kExitPartlyRemoved;
}
