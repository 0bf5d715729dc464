#include "ui/window/InstallRun.h"

#include "engine/CSetupLogic.h"
#include "ui/controls/ControlRef.h"
#include "ui/window/FailureMarker.h"
#include "ui/window/WindowIds.h"
#include "ui/window/WindowKeyboard.h"

namespace {

enum StepCondition { kAlways, kBrowserRunning, kBoxChecked };

struct StepRow {
  UINT step;
  StepCondition condition;
  CImageCheckBox* CSetupUI::*box;  // for kBoxChecked
};

// The step list, in the order the worker runs it.  The game-portal and
// user-experience boxes change nothing.
const StepRow kStepList[] = {
    {STEP_CLOSE_RUNNING_BROWSER, kBrowserRunning, nullptr},
    {STEP_EXTRACT_PACKAGE, kAlways, nullptr},
    {STEP_WRITE_UNINSTALL_ENTRY, kAlways, nullptr},
    {STEP_SET_DEFAULT_BROWSER, kBoxChecked, &CSetupUI::m_chkDefaultBrowser},
    {STEP_START_MENU_SHORTCUTS, kAlways, nullptr},
    {STEP_DESKTOP_SHORTCUT, kBoxChecked, &CSetupUI::m_chkDesktopShortcut},
    {STEP_QUICK_LAUNCH_SHORTCUT, kBoxChecked, &CSetupUI::m_chkTaskbar},
    {STEP_LAUNCH_BROWSER, kAlways, nullptr},
};

// What the window hides once the installation runs: it cannot be cancelled.
const ControlRef kHiddenWhileInstalling[] = {
    &CSetupUI::m_btnInstall,  &CSetupUI::m_chkLicense,  &CSetupUI::m_hLicenseLabel,
    &CSetupUI::m_btnCustomInstall, &CSetupUI::m_btnMinimize, &CSetupUI::m_btnClose,
    &CSetupUI::m_hRunningWarning};

const ControlRef kShownOnFailurePages[] = {&CSetupUI::m_btnMinimize, &CSetupUI::m_btnClose};

bool IsChecked(const CImageCheckBox* box) {
  return box && SendMessageW(box->m_hWnd, BM_GETCHECK, 0, 0) != BST_UNCHECKED;
}

bool WantsStep(const CSetupUI* ui, const StepRow& row) {
  switch (row.condition) {
    case kAlways: return true;
    case kBrowserRunning: return ui->m_browserRunning != FALSE;
    case kBoxChecked: return IsChecked(ui->*row.box);
  }
  return false;
}

void FillStepList(const CSetupUI* ui, CSetupLogic* logic) {
  for (const StepRow& row : kStepList)
    if (WantsStep(ui, row)) logic->AddStep(row.step);
}

void SetInstallDirFromEdit(const CSetupUI* ui, CSetupLogic* logic) {
  wchar_t dir[260] = {};
  if (ui->m_hDirEdit) GetWindowTextW(ui->m_hDirEdit, dir, 260);
  logic->SetInstallDir(dir);
}

void InvalidateCaption(const CSetupUI* ui) {
  RECT caption = {ui->m_captionX, ui->m_captionY,
                  ui->m_captionX + (int)ImageWidth(ui->m_imgInstallingCaption),
                  ui->m_captionY + (int)ImageHeight(ui->m_imgInstallingCaption)};
  InvalidateRect(ui->m_hMainWnd, &caption, FALSE);
}

void ShowFailurePage(CSetupUI* ui) {
  ui->m_showInstalling = FALSE;
  ui->m_showDone = FALSE;
  for (const ControlRef& control : kShownOnFailurePages) ShowControl(ui, control, true);
  if (IsFailureMarkerSet()) {
    ui->m_showFailFeedback = TRUE;
  } else {
    SetFailureMarker();  // the page shows whether or not the write worked
    ui->m_showFailAdvice = TRUE;
  }
  InvalidateRect(ui->m_hMainWnd, nullptr, FALSE);
}

void CompleteInstallation(CSetupUI* ui) {
  ui->m_showDone = TRUE;
  ui->m_showInstalling = FALSE;
  InvalidateCaption(ui);
  SetTimer(ui->m_hMainWnd, TIMER_CLOSE_WINDOW, kCloseWindowMs, nullptr);
  DeleteFailureMarker();
}

}  // namespace

bool IsInstallationStarted() { return CSetupLogic::GetInstance()->m_hWorkerThread != nullptr; }

void StartInstallation(CSetupUI* ui) {
  if (!ui->m_dirOk || IsInstallationStarted()) return;
  CSetupLogic* logic = CSetupLogic::GetInstance();

  logic->m_stepCount = 0;
  SetInstallDirFromEdit(ui, logic);
  logic->m_hNotifyWnd = ui->m_hMainWnd;
  FillStepList(ui, logic);
  const bool started = logic->StartWorker() != FALSE;

  KillTimer(ui->m_hMainWnd, TIMER_BROWSER_PROBE);
  SetTimer(ui->m_hMainWnd, TIMER_RESTORE_HEIGHT, kRestoreHeightMs, nullptr);
  for (const ControlRef& control : kHiddenWhileInstalling) ShowControl(ui, control, false);
  // No hidden button keeps the focus: Space or Enter now do nothing.
  FocusPageMainButton(ui);
  if (!started) {
    // Without a worker nothing would ever report: a failure page instead
    // of the installing caption for ever.
    logic->m_stepCount = 0;
    ShowFailurePage(ui);
    return;
  }
  ui->m_showInstalling = TRUE;
  InvalidateCaption(ui);
}

void OnStepResult(CSetupUI* ui, WPARAM stepId, LPARAM result) {
  if (result == -1) {
    ShowFailurePage(ui);
  } else if (stepId == STEP_WRITE_UNINSTALL_ENTRY) {
    CompleteInstallation(ui);
  }
}
