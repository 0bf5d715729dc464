// The installer window's commands (WM_COMMAND from its buttons, check boxes
// and edit box).
#pragma once

#include "ui/CSetupUI.h"

// Runs the command of control `id`; false when the window does not handle
// it and the message goes on to the dialog class's procedure.
bool HandleCommand(CSetupUI* ui, int id, int notification);

// Sets the box's check state to the opposite of its current one.
void ToggleCheckBox(CImageCheckBox* box);
