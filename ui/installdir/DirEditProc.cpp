// DirEditProc: the directory edit box's text area, inset 5 pixels on the
// left and right and centred vertically in the 33-pixel field, inside a
// one-pixel frame of the edit-frame brush.
#include "ui/CSetupUI.h"
#include "ui/window/MainWindow.h"

namespace {

const int kTextInset = 5;

// The metrics are those of the box's default font (nothing is selected into
// a fresh device context), which is what the centring was laid out with.
void InsetTextArea(HWND edit, RECT* proposed) {
  TEXTMETRICW metrics = {};
  HDC dc = GetDC(edit);
  if (dc) {
    GetTextMetricsW(dc, &metrics);
    ReleaseDC(edit, dc);
  }
  proposed->left += kTextInset;
  proposed->right -= kTextInset;
  const int margin = (proposed->bottom - proposed->top - metrics.tmHeight) / 2;
  proposed->top += margin;
  proposed->bottom -= margin;
}

void PaintFrame(HWND edit, HBRUSH brush) {
  HDC dc = GetWindowDC(edit);
  if (!dc) return;
  RECT rect = {};
  GetWindowRect(edit, &rect);
  OffsetRect(&rect, -rect.left, -rect.top);
  if (brush) FrameRect(dc, &rect, brush);
  ReleaseDC(edit, dc);
}

}  // namespace

LRESULT CALLBACK DirEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CSetupUI* ui = CSetupUI::GetInstance();
  if (!ui || !ui->m_prevEditWndProc) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_NCCALCSIZE:
      // Either form of the message starts with the proposed rectangle.
      InsetTextArea(window, reinterpret_cast<RECT*>(lParam));
      return 0;
    case WM_NCPAINT:
      PaintFrame(window, ui->m_hEditFrameBrush);
      return 0;
  }
  return CallWindowProcW(ui->m_prevEditWndProc, window, message, wParam, lParam);
}
