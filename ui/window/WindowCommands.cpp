#include "ui/window/WindowCommands.h"

#include "ui/CImageCheckBox.h"
#include "ui/installdir/InstallDir.h"
#include "ui/window/InstallRun.h"
#include "ui/window/PageFlow.h"
#include "ui/window/WindowIds.h"
#include "ui/window/WindowKeyboard.h"

namespace {

bool IsLicenceAccepted(const CSetupUI* ui) {
  return ui->m_chkLicense && SendMessageW(ui->m_chkLicense->m_hWnd, BM_GETCHECK, 0, 0) != BST_UNCHECKED;
}

void PostCommand(HWND window, int id) {
  PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

void OnInstall(CSetupUI* ui) {
  if (IsLicenceAccepted(ui)) StartInstallation(ui);
}

// Back to the main page first, then the same start as the one-click button.
// A directory the check refused keeps the user on the custom page, where
// the status text says why, instead of a return to the main page that
// would start nothing.
void OnInstallNow(CSetupUI* ui) {
  if (!ui->m_dirOk) return;
  PostCommand(ui->m_hMainWnd, IDC_BACK);
  PostCommand(ui->m_hMainWnd, IDC_INSTALL);
}

void OnClose(CSetupUI* ui) { SendMessageW(ui->m_hMainWnd, WM_CLOSE, 0, 0); }
void OnMinimize(CSetupUI* ui) { SendMessageW(ui->m_hMainWnd, WM_SYSCOMMAND, SC_MINIMIZE, 0); }

void OnCustomInstall(CSetupUI* ui) {
  if (IsLicenceAccepted(ui) && !IsInstallationStarted()) OpenCustomPage(ui);
}

void OnBack(CSetupUI* ui) {
  if (!IsInstallationStarted()) BackToMainPage(ui);
}

void OnChangeDir(CSetupUI*) { BrowseForInstallDir(); }

struct CommandRow {
  int id;
  void (*run)(CSetupUI* ui);
};

const CommandRow kCommands[] = {
    {IDC_INSTALL, &OnInstall},
    {IDC_INSTALL_NOW, &OnInstallNow},
    {IDC_CLOSE, &OnClose},
    {IDC_MINIMIZE, &OnMinimize},
    {IDC_CUSTOM_INSTALL, &OnCustomInstall},
    {IDC_BACK, &OnBack},
    {IDC_CHANGE_DIR, &OnChangeDir},
};

// A click on a box does not change it by itself: the window toggles it.
struct ToggleRow {
  int id;
  CImageCheckBox* CSetupUI::*box;
};

const ToggleRow kToggles[] = {
    {IDC_CHK_DESKTOP_SHORTCUT, &CSetupUI::m_chkDesktopShortcut},
    {IDC_CHK_TASKBAR, &CSetupUI::m_chkTaskbar},
    {IDC_CHK_DEFAULT_BROWSER, &CSetupUI::m_chkDefaultBrowser},
    {IDC_CHK_LICENSE, &CSetupUI::m_chkLicense},
    {IDC_CHK_USER_EXPERIENCE, &CSetupUI::m_chkUserExperience},
    {IDC_CHK_GAME_PORTAL, &CSetupUI::m_chkGamePortal},
};

}  // namespace

void ToggleCheckBox(CImageCheckBox* box) {
  if (!box) return;
  const LRESULT checked = SendMessageW(box->m_hWnd, BM_GETCHECK, 0, 0);
  SendMessageW(box->m_hWnd, BM_SETCHECK, checked ? BST_UNCHECKED : BST_CHECKED, 0);
}

bool HandleCommand(CSetupUI* ui, int id, int notification, HWND sender) {
  if (sender && notification == BN_CLICKED && !IsControlUsable(sender)) return true;
  if (id == IDC_DIR_EDIT) {
    if (notification != EN_CHANGE) return false;
    CheckInstallDir();
    return true;
  }
  for (const CommandRow& row : kCommands) {
    if (row.id != id) continue;
    row.run(ui);
    return true;
  }
  for (const ToggleRow& row : kToggles) {
    if (row.id != id) continue;
    ToggleCheckBox(ui->*row.box);
    return true;
  }
  return false;
}
