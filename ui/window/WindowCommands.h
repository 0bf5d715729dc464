// The installer window's commands (WM_COMMAND from its buttons, check boxes
// and edit box).
#pragma once

#include "ui/CSetupUI.h"

// Runs the command of control `id` sent by `sender` (null: posted by the
// window itself); false when the window does not handle it and the message
// goes on to the dialog class's procedure.  A click from a control that is
// hidden or disabled (Space on a control that still has the focus) does
// nothing.
bool HandleCommand(CSetupUI* ui, int id, int notification, HWND sender);

// Sets the box's check state to the opposite of its current one.
void ToggleCheckBox(CImageCheckBox* box);
