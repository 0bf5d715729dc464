// The running-browser probe: the installed browser and its updater each
// hold a named mutex while they run.
#pragma once

#include "ui/CSetupUI.h"

// True when the mutex "NuvraBrowser.exe" or "NuvraUpdate.exe" exists (an
// access-denied answer also means it exists).
bool IsBrowserRunning();

// One tick of TIMER_BROWSER_PROBE: when the answer changed, stores it and
// shows or hides the running-browser warning.
void BrowserProbeTick(CSetupUI* ui);
