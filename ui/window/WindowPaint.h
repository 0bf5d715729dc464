// What the installer window paints: its page background and caption, the
// failure pages' texts, the owner-drawn controls over their backdrops, and
// the colours of its static texts.
#pragma once

#include "ui/CSetupUI.h"

// The feedback page's link text and where it is drawn; the link's click and
// hover box is measured from it at its first painting.
extern const wchar_t kFeedbackLinkText[];
const int kFeedbackLinkX = 240;
const int kFeedbackLinkY = 340;

// WM_PAINT.
void PaintWindow(CSetupUI* ui, HWND window);

// WM_DRAWITEM: draws the control over the background under it on its page,
// then applies the current page's visibility.  Returns the message result.
LRESULT DrawOwnerItem(CSetupUI* ui, const DRAWITEMSTRUCT* item);

// WM_CTLCOLORSTATIC: font, transparent background and text colour for the
// static `control`, and the one-shot fitting of the option labels.
// Returns the brush for the message result (the stock hollow brush).
HBRUSH ColourStatic(CSetupUI* ui, HDC dc, HWND control);
