#include "ui/window/WindowMouse.h"

#include <windowsx.h>

#include "engine/system/ShellLaunch.h"
#include "ui/window/WebPages.h"
#include "ui/window/WindowCommands.h"
#include "ui/window/WindowPaint.h"

namespace {

// A label click toggles its box, or (licence label) opens the licence; the
// first label under the point wins.  The user-experience label is not
// clickable, and the game-portal label is never visible.
struct LabelClickRow {
  HWND CSetupUI::*label;
  CImageCheckBox* CSetupUI::*box;  // null: the licence page
};

const LabelClickRow kLabelClicks[] = {
    {&CSetupUI::m_hLicenseLabel, nullptr},
    {&CSetupUI::m_hDefaultBrowserLabel, &CSetupUI::m_chkDefaultBrowser},
    {&CSetupUI::m_hGamePortalLabel, &CSetupUI::m_chkGamePortal},
    {&CSetupUI::m_hDesktopShortcutLabel, &CSetupUI::m_chkDesktopShortcut},
    {&CSetupUI::m_hTaskbarLabel, &CSetupUI::m_chkTaskbar},
};

POINT ClientPoint(LPARAM point) { return {GET_X_LPARAM(point), GET_Y_LPARAM(point)}; }

// Labels are compared in screen coordinates, and only while visible.
bool IsOnLabel(const CSetupUI* ui, HWND label, POINT client) {
  if (!label || !IsWindow(label) || !IsWindowVisible(label)) return false;
  POINT screen = client;
  ClientToScreen(ui->m_hMainWnd, &screen);
  RECT rect = {};
  return GetWindowRect(label, &rect) && PtInRect(&rect, screen);
}

// Both ends of the measured text box count.
bool IsOnFeedbackLink(const CSetupUI* ui, POINT p) {
  return ui->m_showFailFeedback && p.x >= kFeedbackLinkX &&
         p.x <= kFeedbackLinkX + ui->m_feedbackWidth && p.y >= kFeedbackLinkY &&
         p.y <= kFeedbackLinkY + ui->m_feedbackHeight;
}

}  // namespace

bool OnMouseMove(CSetupUI* ui, LPARAM point) {
  const POINT p = ClientPoint(point);
  if (IsOnLabel(ui, ui->m_hLicenseLabel, p)) {
    SetCursor(ui->m_hHandCursor);
    return true;
  }
  if (!ui->m_showFailFeedback) return false;
  if (IsOnFeedbackLink(ui, p)) SetCursor(ui->m_hHandCursor);
  return true;
}

void OnLeftButtonDown(CSetupUI* ui, LPARAM point) {
  const POINT p = ClientPoint(point);
  for (const LabelClickRow& row : kLabelClicks) {
    if (!IsOnLabel(ui, ui->*row.label, p)) continue;
    if (row.box)
      ToggleCheckBox(ui->*row.box);
    else
      ShellOpenFile(kLicencePageUrl, nullptr);
    return;
  }
  if (IsOnFeedbackLink(ui, p)) {
    ShellOpenFile(kForumPageUrl, nullptr);
    return;
  }
  // The window has no caption: any free spot drags it.
  SendMessageW(ui->m_hMainWnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, point);
}
