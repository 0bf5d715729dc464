// The one-shot fitting of the option labels: the first time a fitted label
// asks for its colours, it is shrunk to its text, so that a click beside
// the text is no click on the label.
#pragma once

#include <windows.h>

#include "ui/CSetupUI.h"

// Arms the fitting of every fitted label again (a new window).
void ResetLabelFitting();

// If `label` is a fitted label whose fitting is still armed: disarms it,
// measures the label's text with `dc` (whose font is the window's) and
// moves the label to its place with the measured size, without repainting.
// A failed measurement leaves the label as it is.
void FitLabelOnce(const CSetupUI* ui, HWND label, HDC dc);
