// The live check of the directory edit box: path form, write permission
// and free space, shown in the status text and by the one-click install
// button's enabled state.
#include "ui/CImageButton.h"
#include "ui/CSetupUI.h"
#include "ui/installdir/InstallDir.h"
#include "ui/installdir/InstallDirSystem.h"

namespace {

const int kButtonNormal = 1;
const int kButtonDisabled = 4;

// The owner's four steps of enabling or disabling an image button.
void SetInstallButtonEnabled(CImageButton* button, bool enabled) {
  if (!button) return;
  button->m_enabled = enabled ? TRUE : FALSE;
  if (button->m_hWnd) EnableWindow(button->m_hWnd, enabled ? TRUE : FALSE);
  button->m_state = enabled ? kButtonNormal : kButtonDisabled;
  if (button->m_hWnd) InvalidateRect(button->m_hWnd, nullptr, FALSE);
}

// The status text is a transparent static: the main window repaints the
// background under it, so the main window's area under it is invalidated.
void ShowStatusText(const CSetupUI& ui, const std::wstring& message) {
  if (!ui.m_hStatusText) return;
  SetWindowTextW(ui.m_hStatusText, message.c_str());
  RECT area = {};
  if (!ui.m_hMainWnd || !GetWindowRect(ui.m_hStatusText, &area)) return;
  MapWindowPoints(HWND_DESKTOP, ui.m_hMainWnd, reinterpret_cast<POINT*>(&area), 2);
  InvalidateRect(ui.m_hMainWnd, &area, FALSE);
}

// Asks the system what the verdict needs, in the order of the checks.
InstallDirVerdict CheckInstallDirText(const wchar_t* text) {
  InstallDirFacts facts;
  HMODULE module = GetModuleHandleW(nullptr);
  if (IsValidInstallPath(text)) {
    facts.tooLongForPackage = !PackageFitsInstallDir(module, InstallDirChars(text));
    facts.namesFile = NamesExistingFile(text);
    facts.writeDenied = !CanWriteDirectory(text);
    if (!facts.writeDenied)
      facts.freeSpaceKnown =
          QueryPackageSpace(module, text, &facts.freeBytes, &facts.requiredBytes);
  }
  return JudgeInstallDir(text, facts);
}

}  // namespace

void CheckInstallDir() {
  CSetupUI* ui = CSetupUI::GetInstance();
  if (!ui) return;
  // The edit box holds up to 260 characters; its text is read as at most
  // 259, for the check as for the installation.
  wchar_t text[kInstallDirBufferChars] = {};
  if (ui->m_hDirEdit) GetWindowTextW(ui->m_hDirEdit, text, kInstallDirTextChars + 1);
  const InstallDirVerdict verdict = CheckInstallDirText(text);
  ui->m_dirOk = verdict.ok ? TRUE : FALSE;
  SetInstallButtonEnabled(ui->m_btnInstall, verdict.ok);
  ShowStatusText(*ui, verdict.message);
}
