// The installer window without a mouse: Tab and Shift+Tab move the focus
// through the visible, enabled controls in reading order; Enter presses the
// focused button, else the page's main button (一秒安装, 立即安装); Escape goes
// back from the custom page; Space is left to the focused button or box.
// Once a key was used the focused control shows its focus mark.
#pragma once

#include <windows.h>

#include "ui/CSetupUI.h"

// Handles a key meant for the installer window or one of its controls;
// true when it was consumed and must not be dispatched.  Called by the
// message loop for every message before it is translated.
bool HandleWindowKey(const MSG& msg);

// A control that can take the focus and act: shown and enabled.
bool IsControlUsable(HWND control);

// Puts the focus on the page's main button when it can act, else on the
// main window itself (never on a hidden control).
void FocusPageMainButton(CSetupUI* ui);
