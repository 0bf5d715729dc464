#include "ui/window/LabelFitting.h"

#include "ui/window/WindowLayout.h"

namespace {
bool g_fittingArmed[RowCount(kLabels)];
}

void ResetLabelFitting() {
  for (size_t i = 0; i < RowCount(kLabels); ++i) g_fittingArmed[i] = kLabels[i].fitted;
}

void FitLabelOnce(const CSetupUI* ui, HWND label, HDC dc) {
  if (!label) return;
  for (size_t i = 0; i < RowCount(kLabels); ++i) {
    const LabelRow& row = kLabels[i];
    if (ui->*row.handle != label || !g_fittingArmed[i]) continue;
    g_fittingArmed[i] = false;
    SIZE size = {};
    if (!GetTextExtentPoint32W(dc, row.text, lstrlenW(row.text), &size)) return;
    SetWindowPos(label, nullptr, row.x, row.rowY + ui->m_labelOffsetY, size.cx, size.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    return;
  }
}
