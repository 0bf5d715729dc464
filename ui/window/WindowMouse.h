// The installer window's own mouse handling: the hand cursor over clickable
// text, clicks on labels and on the feedback link, and dragging the
// captionless window from any other spot.
#pragma once

#include "ui/CSetupUI.h"

// WM_MOUSEMOVE; false when the message goes on to the dialog procedure.
bool OnMouseMove(CSetupUI* ui, LPARAM point);

// WM_LBUTTONDOWN and WM_LBUTTONDBLCLK.
void OnLeftButtonDown(CSetupUI* ui, LPARAM point);
