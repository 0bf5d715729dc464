#include "ui/controls/ControlRef.h"

HWND ControlWindow(const CSetupUI* ui, const ControlRef& ref) {
  if (ref.button) return ui->*ref.button ? (ui->*ref.button)->m_hWnd : nullptr;
  if (ref.box) return ui->*ref.box ? (ui->*ref.box)->m_hWnd : nullptr;
  return ref.window ? ui->*ref.window : nullptr;
}

void ShowControl(const CSetupUI* ui, const ControlRef& ref, bool show) {
  if (HWND window = ControlWindow(ui, ref)) ShowWindow(window, show ? SW_SHOW : SW_HIDE);
}
