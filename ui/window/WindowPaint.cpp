#include "ui/window/WindowPaint.h"

#include "ui/controls/ControlRef.h"
#include "ui/window/LabelFitting.h"
#include "ui/window/PageFlow.h"
#include "ui/skin/PaintBuffer.h"
#include "ui/window/WindowIds.h"

const wchar_t kFeedbackLinkText[] = L"请点击这里进行问题反馈";

namespace {

const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);

struct TextLine {
  int x, y;
  COLORREF colour;
  const wchar_t* text;
};

const TextLine kFeedbackTitle = {280, 320, kBlue, L"安装失败"};
const TextLine kAdviceLines[] = {
    {200, 300, kRed, L"非常抱歉，安装失败了，请参照以下方案，重新安装:"},
    {200, 340, kRed, L"1、暂时关闭安全类杀毒软件，如360或者金山；"},
    {200, 360, kRed, L"2、换一个有足够空间的安装目录"},
};

// Each owner-drawn control is drawn over the background of the page it
// belongs to.
struct DrawRow {
  int id;
  ControlRef control;
  Gdiplus::Image* CSetupUI::*backdrop;
};

const DrawRow kOwnerDrawn[] = {
    {IDC_CLOSE, &CSetupUI::m_btnClose, &CSetupUI::m_imgBackground},
    {IDC_MINIMIZE, &CSetupUI::m_btnMinimize, &CSetupUI::m_imgBackground},
    {IDC_INSTALL, &CSetupUI::m_btnInstall, &CSetupUI::m_imgBackground},
    {IDC_CUSTOM_INSTALL, &CSetupUI::m_btnCustomInstall, &CSetupUI::m_imgBackground},
    {IDC_INSTALL_NOW, &CSetupUI::m_btnInstallNow, &CSetupUI::m_imgBackgroundCustom},
    {IDC_BACK, &CSetupUI::m_btnBack, &CSetupUI::m_imgBackgroundCustom},
    {IDC_CHANGE_DIR, &CSetupUI::m_btnChangeDir, &CSetupUI::m_imgBackgroundCustom},
    {IDC_CHK_LICENSE, &CSetupUI::m_chkLicense, &CSetupUI::m_imgBackground},
    {IDC_CHK_GAME_PORTAL, &CSetupUI::m_chkGamePortal, &CSetupUI::m_imgBackground},
    {IDC_CHK_DESKTOP_SHORTCUT, &CSetupUI::m_chkDesktopShortcut, &CSetupUI::m_imgBackgroundCustom},
    {IDC_CHK_TASKBAR, &CSetupUI::m_chkTaskbar, &CSetupUI::m_imgBackgroundCustom},
    {IDC_CHK_DEFAULT_BROWSER, &CSetupUI::m_chkDefaultBrowser, &CSetupUI::m_imgBackgroundCustom},
    {IDC_CHK_USER_EXPERIENCE, &CSetupUI::m_chkUserExperience, &CSetupUI::m_imgBackgroundCustom},
};

void DrawLine(HDC dc, const TextLine& line) {
  SetTextColor(dc, line.colour);
  TextOutW(dc, line.x, line.y, line.text, lstrlenW(line.text));
}

// The page background and the caption, composed off screen and copied in
// one transfer.
void PaintBackground(const CSetupUI* ui, HDC dc) {
  Gdiplus::Image* background = ui->m_customPage ? ui->m_imgBackgroundCustom : ui->m_imgBackground;
  const int width = (int)ImageWidth(background);
  const int height = (int)ImageHeight(background);
  CPaintBuffer buffer(dc, width, height);
  if (!buffer.Ok()) return;
  DrawImagePart(buffer.Surface(), background, 0, 0, width, height, 0, 0, width, height);
  const struct {
    BOOL shown;
    Gdiplus::Image* image;
  } captions[] = {{ui->m_showInstalling, ui->m_imgInstallingCaption},
                  {ui->m_showDone, ui->m_imgDoneCaption}};
  for (const auto& caption : captions) {
    if (!caption.shown) continue;
    const int cw = (int)ImageWidth(caption.image);
    const int ch = (int)ImageHeight(caption.image);
    DrawImagePart(buffer.Surface(), caption.image, ui->m_captionX, ui->m_captionY, cw, ch, 0, 0,
                  cw, ch);
  }
  buffer.CopyTo(dc);
}

void PaintFailureTexts(CSetupUI* ui, HDC dc) {
  if (ui->m_showFailFeedback) {
    DrawLine(dc, kFeedbackTitle);
    const TextLine link = {kFeedbackLinkX, kFeedbackLinkY, kRed, kFeedbackLinkText};
    DrawLine(dc, link);
    SIZE size = {};
    if (ui->m_feedbackWidth == 0 &&
        GetTextExtentPoint32W(dc, kFeedbackLinkText, lstrlenW(kFeedbackLinkText), &size)) {
      ui->m_feedbackWidth = size.cx;
      ui->m_feedbackHeight = size.cy;
    }
  } else if (ui->m_showFailAdvice) {
    for (const TextLine& line : kAdviceLines) DrawLine(dc, line);
  }
}

}  // namespace

void PaintWindow(CSetupUI* ui, HWND window) {
  PAINTSTRUCT paint = {};
  HDC dc = BeginPaint(window, &paint);
  if (!dc) return;
  PaintBackground(ui, dc);
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ prevFont = ui->m_hFont ? SelectObject(dc, ui->m_hFont) : nullptr;
  PaintFailureTexts(ui, dc);
  if (prevFont) SelectObject(dc, prevFont);
  EndPaint(window, &paint);
}

LRESULT DrawOwnerItem(CSetupUI* ui, const DRAWITEMSTRUCT* item) {
  if (!item) return 0;
  if (item->CtlType != ODT_BUTTON) return 1;
  // Until a key is used the window looks as it always did: no focus mark.
  const bool focusMark = ui->m_keyboardCues && item->hwndItem == GetFocus();
  for (const DrawRow& row : kOwnerDrawn) {
    if (row.id != (int)item->CtlID) continue;
    if (row.control.button && ui->*row.control.button)
      (ui->*row.control.button)->Draw(item->hDC, ui->*row.backdrop, focusMark);
    if (row.control.box && ui->*row.control.box)
      (ui->*row.control.box)->Draw(item->hDC, ui->*row.backdrop, focusMark);
    break;
  }
  ApplyPageVisibility(ui);
  return 1;
}

HBRUSH ColourStatic(CSetupUI* ui, HDC dc, HWND control) {
  SetBkMode(dc, TRANSPARENT);
  if (ui->m_hFont) SelectObject(dc, ui->m_hFont);
  if (control == ui->m_hStatusText && !ui->m_dirOk) SetTextColor(dc, kRed);
  if (control == ui->m_hRunningWarning && ui->m_browserRunning) SetTextColor(dc, kRed);
  FitLabelOnce(ui, control, dc);
  return static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH));
}
