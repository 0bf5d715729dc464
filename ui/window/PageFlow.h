// The installer window's pages: the main page (600 x 400) and the custom
// page (600 x 464), the controls each page shows, and the height restore
// that brings the window back to the main page's size.
#pragma once

#include "ui/CSetupUI.h"

// Opens the custom page (the caller has checked the licence box).
void OpenCustomPage(CSetupUI* ui);

// Back to the main page with its own controls shown.
void BackToMainPage(CSetupUI* ui);

// Shows and hides controls as the current page (m_customPage) wants; run
// each time an owner-drawn control is painted.
void ApplyPageVisibility(const CSetupUI* ui);

// One tick of TIMER_RESTORE_HEIGHT: 20 pixels lower while the window is
// higher than the main page, then the main page's outline and the timer
// stopped.
void RestoreHeightTick(CSetupUI* ui);
