#include "ui/window/WindowKeyboard.h"

#include "ui/controls/ControlRef.h"
#include "ui/window/WindowIds.h"

namespace {

// Every control that takes the focus, in reading order (top to bottom, left
// to right).  Each page skips the controls it does not show.
const ControlRef kTabOrder[] = {
    &CSetupUI::m_btnMinimize,        &CSetupUI::m_btnClose,
    &CSetupUI::m_btnInstall,         &CSetupUI::m_hDirEdit,
    &CSetupUI::m_btnChangeDir,       &CSetupUI::m_chkDesktopShortcut,
    &CSetupUI::m_chkDefaultBrowser,  &CSetupUI::m_chkTaskbar,
    &CSetupUI::m_chkUserExperience,  &CSetupUI::m_chkLicense,
    &CSetupUI::m_btnCustomInstall,   &CSetupUI::m_btnInstallNow,
    &CSetupUI::m_btnBack,
};
const int kTabCount = static_cast<int>(sizeof(kTabOrder) / sizeof(kTabOrder[0]));

HWND PageMainButton(const CSetupUI* ui) {
  return ControlWindow(ui, ui->m_customPage ? ControlRef(&CSetupUI::m_btnInstallNow)
                                            : ControlRef(&CSetupUI::m_btnInstall));
}

bool IsImageButton(const CSetupUI* ui, HWND control) {
  CImageButton* const buttons[] = {ui->m_btnClose,     ui->m_btnMinimize, ui->m_btnInstall,
                                   ui->m_btnInstallNow, ui->m_btnBack,    ui->m_btnChangeDir,
                                   ui->m_btnCustomInstall};
  for (const CImageButton* button : buttons)
    if (button && button->m_hWnd == control) return true;
  return false;
}

// Shows the focus mark from now on; the focused control repaints with it.
void ShowFocusCues(CSetupUI* ui) {
  if (ui->m_keyboardCues) return;
  ui->m_keyboardCues = TRUE;
  if (HWND focus = GetFocus()) InvalidateRect(focus, nullptr, FALSE);
}

int TabIndexOf(const CSetupUI* ui, HWND control) {
  for (int i = 0; i < kTabCount; ++i)
    if (control && ControlWindow(ui, kTabOrder[i]) == control) return i;
  return -1;
}

// The next usable control after the focused one (before it, backwards),
// wrapping around; from nowhere the first (the last).
void MoveFocus(CSetupUI* ui, bool backwards) {
  const int step = backwards ? kTabCount - 1 : 1;
  int at = TabIndexOf(ui, GetFocus());
  if (at < 0) at = backwards ? 0 : kTabCount - 1;
  for (int n = 0; n < kTabCount; ++n) {
    at = (at + step) % kTabCount;
    HWND control = ControlWindow(ui, kTabOrder[at]);
    if (!IsControlUsable(control)) continue;
    SetFocus(control);
    if (control == ui->m_hDirEdit) SendMessageW(control, EM_SETSEL, 0, -1);
    return;
  }
}

// The command of a button as a click on it would send it.
void PressButton(const CSetupUI* ui, HWND button) {
  if (!IsControlUsable(button)) return;
  const int id = GetDlgCtrlID(button);
  SendMessageW(ui->m_hMainWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
}

bool IsForWindow(const CSetupUI* ui, HWND target) {
  HWND main = ui->m_hMainWnd;
  return main && target && (target == main || IsChild(main, target));
}

}  // namespace

bool IsControlUsable(HWND control) {
  return control && IsWindowVisible(control) && IsWindowEnabled(control);
}

void FocusPageMainButton(CSetupUI* ui) {
  HWND button = PageMainButton(ui);
  if (IsControlUsable(button))
    SetFocus(button);
  else if (GetFocus() != ui->m_hMainWnd)
    SetFocus(ui->m_hMainWnd);
}

bool HandleWindowKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN) return false;
  CSetupUI* ui = CSetupUI::GetInstance();
  if (!ui || !IsForWindow(ui, msg.hwnd)) return false;

  switch (msg.wParam) {
    case VK_TAB:
      ShowFocusCues(ui);
      MoveFocus(ui, GetKeyState(VK_SHIFT) < 0);
      return true;
    case VK_RETURN: {
      ShowFocusCues(ui);
      HWND focus = GetFocus();
      PressButton(ui, IsImageButton(ui, focus) ? focus : PageMainButton(ui));
      return true;
    }
    case VK_ESCAPE:
      ShowFocusCues(ui);
      if (ui->m_customPage) PressButton(ui, ControlWindow(ui, &CSetupUI::m_btnBack));
      return true;
    case VK_SPACE: {
      // The focused button or box clicks itself on the key's release; a
      // hidden one must not.
      HWND focus = GetFocus();
      if (focus == ui->m_hDirEdit) return false;
      ShowFocusCues(ui);
      return !IsControlUsable(focus) || focus == ui->m_hMainWnd;
    }
  }
  return false;
}
