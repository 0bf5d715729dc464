#include "ui/window/PageShape.h"

#include "ui/window/WindowIds.h"

namespace {
const int kCornerSize = 5;
}

void SetPageRegion(HWND window, int height) {
  HRGN region = CreateRoundRectRgn(0, 0, kWindowWidth + 1, height + 1, kCornerSize, kCornerSize);
  if (region && !SetWindowRgn(window, region, TRUE)) DeleteObject(region);
}

void SetWindowHeight(HWND window, int height) {
  RECT rect = {};
  if (!GetWindowRect(window, &rect)) return;
  MoveWindow(window, rect.left, rect.top, rect.right - rect.left, height, TRUE);
}
