// The installation as the window sees it: the start (step list, install
// directory, worker) and the worker's step reports.
#pragma once

#include "ui/CSetupUI.h"

// IDC_INSTALL with the licence box checked: fills CSetupLogic's step list
// from the options, starts the install worker and shows the installing
// caption.  An installation starts at most once: a repeated start (the
// install-now command followed by a quick second click, which delivers a
// second IDC_INSTALL) is ignored while a worker handle exists, so no
// second thread runs the same list and no thread handle is lost.  A
// directory that the last check refused (m_dirOk clear) starts nothing
// either: install-now on the custom page would otherwise install into a
// path the status text shows in red, an empty one meaning the root of the
// current drive.
void StartInstallation(CSetupUI* ui);

// True once an installation was started in this process (its worker handle
// is kept until the shell joins it at the end).  The page commands are
// ignored from then on: a double-clicked install-now posts a second
// IDC_BACK, which would otherwise bring the main page's buttons back over
// the installing caption.
bool IsInstallationStarted();

// WM_SETUP_STEP_RESULT: a failure (-1) turns the window into the advice or
// feedback page; the success of the uninstall-entry step completes the
// installation (done caption, failure marker deleted, window closed after
// two seconds); every other report changes nothing.
void OnStepResult(CSetupUI* ui, WPARAM stepId, LPARAM result);
