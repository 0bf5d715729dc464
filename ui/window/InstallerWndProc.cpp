// InstallerWndProc: the installer window's message map.  Each message goes
// to the module that owns its behaviour; what the window does not consume
// goes on to the dialog class's procedure.
#include "engine/CSetupLogic.h"
#include "ui/window/BrowserProbe.h"
#include "ui/window/InstallRun.h"
#include "ui/window/MainWindow.h"
#include "ui/window/PageFlow.h"
#include "ui/window/WindowCommands.h"
#include "ui/window/WindowIds.h"
#include "ui/window/WindowKeyboard.h"
#include "ui/window/WindowMouse.h"
#include "ui/window/WindowPaint.h"

namespace {

void CloseWindowTick(CSetupUI* ui) {
  KillTimer(ui->m_hMainWnd, TIMER_CLOSE_WINDOW);
  DestroyWindow(ui->m_hMainWnd);
}

struct TimerRow {
  UINT_PTR id;
  void (*tick)(CSetupUI* ui);
};

const TimerRow kTimers[] = {
    {TIMER_BROWSER_PROBE, &BrowserProbeTick},
    {TIMER_RESTORE_HEIGHT, &RestoreHeightTick},
    {TIMER_CLOSE_WINDOW, &CloseWindowTick},
};

bool OnTimer(CSetupUI* ui, UINT_PTR id) {
  for (const TimerRow& row : kTimers) {
    if (row.id != id) continue;
    row.tick(ui);
    return true;
  }
  return false;
}

HBRUSH HollowBrush() { return static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH)); }

LRESULT PassOn(const CSetupUI* ui, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!ui->m_prevMainWndProc) return DefWindowProcW(window, message, wParam, lParam);
  return CallWindowProcW(ui->m_prevMainWndProc, window, message, wParam, lParam);
}

}  // namespace

LRESULT CALLBACK InstallerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CSetupUI* ui = CSetupUI::GetInstance();
  if (!ui) return DefWindowProcW(window, message, wParam, lParam);

  switch (message) {
    case WM_PAINT:
      PaintWindow(ui, window);
      return 0;
    case WM_DRAWITEM:
      return DrawOwnerItem(ui, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    case WM_COMMAND:
      if (HandleCommand(ui, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)))
        return 0;
      break;
    case WM_TIMER:
      if (OnTimer(ui, wParam)) return 0;
      break;
    case WM_CTLCOLORSTATIC:
      return reinterpret_cast<LRESULT>(
          ColourStatic(ui, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
    case WM_CTLCOLORBTN:
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      return reinterpret_cast<LRESULT>(HollowBrush());
    case WM_CTLCOLORDLG:
      // Nothing erases the window: its background is painted whole.
      return reinterpret_cast<LRESULT>(HollowBrush());
    case WM_MOUSEMOVE:
      if (OnMouseMove(ui, lParam)) return 0;
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      OnLeftButtonDown(ui, lParam);
      return 0;
    case WM_SETUP_STEP_RESULT:
      OnStepResult(ui, wParam, lParam);
      return 0;
    case WM_CLOSE:
      // While the installation runs unreported the window stays: gone, it
      // could record neither the completion nor a failure.  It closes by
      // itself two seconds after the completion caption.
      if (!ui->m_showInstalling) DestroyWindow(ui->m_hMainWnd);
      return 0;
    case WM_SETFOCUS:
      // The window's own focus goes to the page's main button, never (as
      // the dialog class would have it) to a control the page hides.
      if (window == ui->m_hMainWnd) {
        FocusPageMainButton(ui);
        return 0;
      }
      break;
    case WM_DESTROY:
      for (UINT_PTR id = kFirstTimerId; id <= kLastTimerId; ++id) KillTimer(window, id);
      PostQuitMessage(0);
      break;
  }
  return PassOn(ui, window, message, wParam, lParam);
}
