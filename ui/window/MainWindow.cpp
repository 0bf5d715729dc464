// CreateMainWindow: the installer window and all of its child controls,
// created row by row from the layout tables.
#include "ui/window/MainWindow.h"

#include <new>
#include <string>

#include "ui/window/WindowTitle.h"
#include "ui/window/CenterWindow.h"
#include "ui/installdir/InstallDir.h"
#include "ui/window/LabelFitting.h"
#include "ui/window/PageFlow.h"
#include "ui/window/PageShape.h"
#include "ui/window/WindowKeyboard.h"
#include "ui/window/WindowLayout.h"

namespace {

HMENU IdAsMenu(int id) { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)); }

void SetWindowIcons(HWND window, HINSTANCE instance) {
  HICON big = LoadIconW(instance, MAKEINTRESOURCEW(kWindowIconId));
  SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  HICON small = LoadIconW(instance, MAKEINTRESOURCEW(kWindowIconId));
  SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

// Takes the window over; the dialog class's procedure gets every message
// InstallerWndProc does not consume.
void SubclassMainWindow(CSetupUI* ui, HWND window) {
  if (GetWindowLongPtrW(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&InstallerWndProc))
    return;
  ui->m_prevMainWndProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&InstallerWndProc)));
}

// A missing image stays null; the skin is part of the program, so the
// caption position below assumes the images are there.
void LoadSkinImages(CSetupUI* ui, HINSTANCE instance) {
  for (const SkinImageRow& row : kSkinImages) LoadSkinImage(instance, row.resource, &(ui->*row.slot));
  ui->m_captionX = (int)(ImageWidth(ui->m_imgBackground) / 2 - ImageWidth(ui->m_imgInstallingCaption) / 2);
  ui->m_captionY = kCaptionCentreY - (int)(ImageHeight(ui->m_imgInstallingCaption) / 2);
}

void CreateButtons(CSetupUI* ui, HWND window) {
  for (const ButtonRow& row : kButtons) {
    CImageButton* button = new (std::nothrow) CImageButton();
    if (!button) continue;
    Gdiplus::Image* image = ui->*row.image;
    if (button->Create(image, window, row.id, row.x, row.y, (int)ImageWidth(image),
                       (int)(ImageHeight(image) / 3)))
      SetWindowTextW(button->m_hWnd, row.name);
    ui->*row.object = button;
  }
}

void CreateCheckBoxes(CSetupUI* ui, HWND window) {
  for (const CheckBoxRow& row : kCheckBoxes) {
    CImageCheckBox* box = new (std::nothrow) CImageCheckBox();
    if (!box) continue;
    if (box->Create(window, row.id, row.x, row.y)) SetWindowTextW(box->m_hWnd, row.name);
    SendMessageW(box->m_hWnd, BM_SETCHECK, row.checked ? BST_CHECKED : BST_UNCHECKED, 0);
    ui->*row.object = box;
  }
}

// Labels get no font of their own: the main window selects m_hFont when
// they ask for their colours.
void CreateLabels(CSetupUI* ui, HWND window, HINSTANCE instance) {
  for (const LabelRow& row : kLabels) {
    ui->*row.handle = CreateWindowExW(WS_EX_TRANSPARENT, L"Static", row.text, WS_CHILD | WS_VISIBLE,
                                      row.x, row.rowY + ui->m_labelOffsetY, kLabelWidth,
                                      kLabelHeight, window, IdAsMenu(row.id), instance, nullptr);
  }
}

void CreateOtherControls(CSetupUI* ui, HWND window, HINSTANCE instance) {
  for (const ControlRow& row : kOtherControls) {
    ui->*row.handle = CreateWindowExW(row.exStyle, row.className, row.text, row.style, row.x,
                                      row.y, row.width, row.height, window, IdAsMenu(row.id),
                                      instance, nullptr);
  }
}

void PrepareDirEdit(CSetupUI* ui) {
  HWND edit = ui->m_hDirEdit;
  if (!edit) return;
  SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(ui->m_hFont), TRUE);
  if (GetWindowLongPtrW(edit, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&DirEditProc)) {
    ui->m_prevEditWndProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DirEditProc)));
  }
  SendMessageW(edit, EM_SETLIMITTEXT, kDirEditTextLimit, 0);
  const RECT& r = kDirEditFinalRect;
  SetWindowPos(edit, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// Setting the text makes the edit box report a change, which runs the
// directory check: status text, m_dirOk and the install button's state.
void FillDefaultInstallDir(CSetupUI* ui) {
  std::wstring dir;
  if (!GetDefaultInstallDir(dir)) dir.clear();
  SetWindowTextW(ui->m_hDirEdit, dir.c_str());
}

}  // namespace

BOOL CreateMainWindow(HINSTANCE instance) {
  CSetupUI* ui = CSetupUI::GetInstance();
  if (!ui) return FALSE;
  HWND window = CreateWindowExW(WS_EX_TOPMOST, kSetupWindowClass, kSetupWindowTitle, WS_POPUP, 0,
                                0, kWindowWidth, kMainPageHeight, nullptr, nullptr, instance,
                                nullptr);
  if (!window) return FALSE;
  ui->m_hMainWnd = window;
  ResetLabelFitting();

  SetWindowIcons(window, instance);
  CenterWindow(window);
  SubclassMainWindow(ui, window);
  SetPageRegion(window, kMainPageHeight);
  LoadSkinImages(ui, instance);

  CreateButtons(ui, window);
  CreateCheckBoxes(ui, window);
  CreateLabels(ui, window, instance);
  CreateOtherControls(ui, window, instance);
  PrepareDirEdit(ui);
  FillDefaultInstallDir(ui);
  ShowWindow(ui->m_hDirEdit, SW_HIDE);
  // A starting directory the check refuses (a stored location on a drive
  // that is gone) would leave the main page without its install button
  // and without a word: the window opens on the custom page instead, where
  // the status text says why and another directory can be chosen.
  if (!ui->m_dirOk) OpenCustomPage(ui);

  ShowWindow(window, SW_SHOW);
  FocusPageMainButton(ui);
  UpdateWindow(window);
  InvalidateRect(window, nullptr, TRUE);
  SetTimer(window, TIMER_BROWSER_PROBE, kBrowserProbeMs, nullptr);
  return TRUE;
}

bool IsMainWindowAlive() {
  CSetupUI* ui = CSetupUI::GetInstance();
  return ui && ui->m_hMainWnd && IsWindow(ui->m_hMainWnd);
}
