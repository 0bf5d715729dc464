// The uninstaller's window: the question, the 保留用户数据 box (checked:
// "Data" stays), 卸载 and 取消; then 正在卸载… while the removal runs on a
// thread of its own, and 卸载完成 or the list of what could not be removed.
// It carries the installer's title, so that a second installer or
// uninstaller finds it and brings it to the front.  Keyboard: Tab moves
// between the controls, Space toggles the box or presses the focused
// button, Enter presses the focused (else the default) button, Escape is
// 取消.  Borderless and skinned like the installer (UninstallSkin.h); it
// is dragged by its title band.
#include "payload/uninstall/Uninstall.h"

#include <objbase.h>

#include "payload/uninstall/UninstallSkin.h"
#include "ui/window/CenterWindow.h"
#include "ui/window/WindowTitle.h"

namespace {

const wchar_t kWindowClass[] = L"NuvraUninstallWindow";
const wchar_t kKeepDataText[] = L"保留用户数据";
const wchar_t kWorkingText[] = L"正在卸载…";
const wchar_t kDoneText[] = L"卸载完成";

enum : int { kIdKeepData = 101 };
const UINT kRemovalDone = WM_APP + 1;

struct WindowState {
  UninstallRun run;
  InstallationState state = InstallationState::kNoManifest;
  UninstallSkin skin;
  std::wstring text;
  bool keepData = true;
  HWND window = nullptr;
  HANDLE worker = nullptr;
  bool working = false;
  bool done = false;
  HWND focus = nullptr;  // the control that had the focus when the window
                         // was last deactivated
  int exitCode = kExitCancelled;
};

bool Asking(const WindowState* s) {
  return s->state == InstallationState::kInstalled && !s->working && !s->done;
}

HWND Control(HWND window, DWORD style, const RECT& r, int id, const wchar_t* text) {
  return CreateWindowExW(0, L"BUTTON", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW | style,
                         r.left, r.top, r.right - r.left, r.bottom - r.top, window,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleW(nullptr), nullptr);
}

void CreateControls(HWND window, WindowState* s) {
  const bool installed = s->state == InstallationState::kInstalled;
  s->text = InstallationStateText(s->state);
  if (installed) {
    Control(window, 0, kSkinKeepDataRect, kIdKeepData, kKeepDataText);
    Control(window, 0, kSkinOkRect, IDOK, L"卸载");
  }
  Control(window, 0, kSkinCancelRect, IDCANCEL, installed ? L"取消" : L"关闭");
  SetFocus(GetDlgItem(window, installed ? IDOK : IDCANCEL));
}

void SetText(WindowState* s, const std::wstring& text) {
  s->text = text;
  InvalidateRect(s->window, &kSkinTextRect, FALSE);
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
  s->run.removeData = !s->keepData;
  ShowWindow(GetDlgItem(window, kIdKeepData), SW_HIDE);
  ShowWindow(GetDlgItem(window, IDOK), SW_HIDE);
  ShowWindow(GetDlgItem(window, IDCANCEL), SW_HIDE);
  s->working = true;
  SetText(s, kWorkingText);
  s->worker = CreateThread(nullptr, 0, &RemovalThread, s, 0, nullptr);
  if (!s->worker) RemovalThread(s);
}

void ShowResult(HWND window, WindowState* s) {
  s->working = false;
  s->done = true;
  if (s->worker) {
    CloseHandle(s->worker);
    s->worker = nullptr;
  }
  const bool removed = s->run.left.empty();
  s->exitCode = removed ? kExitRemoved : kExitPartlyRemoved;
  SetText(s, removed ? kDoneText : LeftText(s->run.left));
  HWND close = GetDlgItem(window, IDCANCEL);
  SetWindowTextW(close, L"关闭");
  ShowWindow(close, SW_SHOW);
  SetFocus(close);
}

// The button Enter presses: the focused one, else 卸载 while asking and
// 关闭 otherwise.
int DefaultButton(HWND window, const WindowState* s) {
  const int focused = GetDlgCtrlID(GetFocus());
  if ((focused == IDOK || focused == IDCANCEL) && GetParent(GetFocus()) == window) return focused;
  return Asking(s) ? IDOK : IDCANCEL;
}

void DrawControl(const DRAWITEMSTRUCT& item, WindowState* s) {
  if (item.CtlID == kIdKeepData) {
    s->skin.PaintCheckBox(item, s->keepData, kKeepDataText);
  } else if (item.CtlID == IDOK) {
    s->skin.PaintButton(item, SkinButton::kUninstall);
  } else {
    s->skin.PaintButton(item, Asking(s) ? SkinButton::kCancel : SkinButton::kClose);
  }
}

LRESULT OnCommand(HWND window, WindowState* s, int id) {
  if (s->working) return 0;
  if (id == kIdKeepData) {
    s->keepData = !s->keepData;
    InvalidateRect(GetDlgItem(window, kIdKeepData), nullptr, FALSE);
  } else if (id == IDOK && Asking(s)) {
    StartRemoval(window, s);
  } else if (id == IDCANCEL) {
    DestroyWindow(window);
  }
  return 0;
}

LRESULT CALLBACK UninstallWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* s = reinterpret_cast<WindowState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!s && message != WM_CREATE) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      s = static_cast<WindowState*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      s->window = window;
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(s));
      CreateControls(window, s);
      return 0;
    case WM_COMMAND:
      return OnCommand(window, s, LOWORD(wParam));
    case DM_GETDEFID:
      return MAKELRESULT(DefaultButton(window, s), DC_HASDEFID);
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) s->focus = GetFocus();
      break;
    case WM_SETFOCUS: {
      // As a dialog does: the focus goes back to the control that had it,
      // else to the default button.
      HWND target = s->focus;
      if (!target || !IsWindowVisible(target) || GetParent(target) != window)
        target = GetDlgItem(window, Asking(s) ? IDOK : IDCANCEL);
      if (target && IsWindowVisible(target)) SetFocus(target);
      return 0;
    }
    case WM_NCHITTEST: {
      POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      ScreenToClient(window, &at);
      if (at.y < kSkinBandHeight) return HTCAPTION;
      break;
    }
    case WM_DRAWITEM:
      DrawControl(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam), s);
      return TRUE;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      s->skin.PaintWindow(window, s->text.c_str());
      return 0;
    case kRemovalDone:
      ShowResult(window, s);
      return 0;
    case WM_CLOSE:
      // The removal cannot be stopped half-way.
      if (!s->working) DestroyWindow(window);
      return 0;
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
  cls.lpszClassName = kWindowClass;
  RegisterClassExW(&cls);
  HWND window = CreateWindowExW(WS_EX_CONTROLPARENT | WS_EX_APPWINDOW, kWindowClass,
                                kSetupWindowTitle, WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX,
                                CW_USEDEFAULT, CW_USEDEFAULT, kSkinWidth, kSkinHeight, nullptr,
                                nullptr, instance, s);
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
  s.skin.Load(instance);
  HWND window = CreateUninstallWindow(instance, &s);
  if (!window) return kExitPartlyRemoved;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(window, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return s.exitCode;
}
