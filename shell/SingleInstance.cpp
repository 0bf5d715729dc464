#include "shell/SingleInstance.h"

void ActivateFirstCopy() {
  HWND first = FindWindowW(nullptr, kSetupWindowTitle);
  if (!first) return;
  ShowWindow(first, SW_SHOWNORMAL);
  SetForegroundWindow(first);
  BringWindowToTop(first);
}
