#include "ui/window/PageFlow.h"

#include "ui/controls/ControlRef.h"
#include "ui/window/PageShape.h"
#include "ui/window/WindowIds.h"
#include "ui/window/WindowKeyboard.h"

namespace {

enum Visibility { kKeep, kShow, kHide };

struct VisibilityRow {
  ControlRef control;
  Visibility onCustomPage;
  Visibility onMainPage;
};

// The main page's own controls are shown by the back command, never here:
// during an installation they must stay hidden.  The game-portal box is
// never shown.
const VisibilityRow kPageVisibility[] = {
    {&CSetupUI::m_hLicenseLabel, kHide, kKeep},
    {&CSetupUI::m_chkLicense, kHide, kKeep},
    {&CSetupUI::m_btnCustomInstall, kHide, kKeep},
    {&CSetupUI::m_btnInstall, kHide, kKeep},
    {&CSetupUI::m_btnInstallNow, kShow, kHide},
    {&CSetupUI::m_btnBack, kShow, kHide},
    {&CSetupUI::m_chkDesktopShortcut, kShow, kHide},
    {&CSetupUI::m_hDesktopShortcutLabel, kShow, kHide},
    {&CSetupUI::m_chkDefaultBrowser, kShow, kHide},
    {&CSetupUI::m_hDefaultBrowserLabel, kShow, kHide},
    {&CSetupUI::m_chkTaskbar, kShow, kHide},
    {&CSetupUI::m_hTaskbarLabel, kShow, kHide},
    {&CSetupUI::m_chkUserExperience, kShow, kHide},
    {&CSetupUI::m_hUserExperienceLabel, kShow, kHide},
    {&CSetupUI::m_btnChangeDir, kShow, kHide},
    {&CSetupUI::m_hDirEdit, kShow, kHide},
    {&CSetupUI::m_hStatusText, kShow, kHide},
    {&CSetupUI::m_chkGamePortal, kHide, kHide},
    {&CSetupUI::m_hGamePortalLabel, kHide, kHide},
};

// What the back command shows again.
const ControlRef kMainPageControls[] = {
    &CSetupUI::m_btnInstall, &CSetupUI::m_btnCustomInstall, &CSetupUI::m_chkLicense,
    &CSetupUI::m_hLicenseLabel};

void ShowPage(CSetupUI* ui, int height) {
  SetPageRegion(ui->m_hMainWnd, height);
  SetWindowHeight(ui->m_hMainWnd, height);
  InvalidateRect(ui->m_hMainWnd, nullptr, TRUE);
}

}  // namespace

void OpenCustomPage(CSetupUI* ui) {
  ShowControl(ui, &CSetupUI::m_btnCustomInstall, false);
  ui->m_customPage = TRUE;
  ShowPage(ui, kCustomPageHeight);
  // The page's controls at once, so that the focus can go to 立即安装.
  ApplyPageVisibility(ui);
  FocusPageMainButton(ui);
}

void BackToMainPage(CSetupUI* ui) {
  ShowControl(ui, &CSetupUI::m_btnBack, false);
  for (const ControlRef& control : kMainPageControls) ShowControl(ui, control, true);
  ui->m_customPage = FALSE;
  ShowPage(ui, kMainPageHeight);
  FocusPageMainButton(ui);
}

void ApplyPageVisibility(const CSetupUI* ui) {
  for (const VisibilityRow& row : kPageVisibility) {
    const Visibility v = ui->m_customPage ? row.onCustomPage : row.onMainPage;
    if (v != kKeep) ShowControl(ui, row.control, v == kShow);
  }
}

void RestoreHeightTick(CSetupUI* ui) {
  HWND window = ui->m_hMainWnd;
  RECT rect = {};
  GetWindowRect(window, &rect);
  const int height = rect.bottom - rect.top;
  if (height > kMainPageHeight) {
    SetWindowHeight(window, height - kHeightRestoreStep);
    return;
  }
  KillTimer(window, TIMER_RESTORE_HEIGHT);
  SetPageRegion(window, kMainPageHeight);
}
