// Opening the installer window at start-up, and what the program does when
// it ends before its message loop: it says why on the debugger output and,
// when the window could not be opened, tells the user.
#pragma once
#include <windows.h>

// The process's exit code when the installer window could not be opened.
const int kExitNoWindow = 1;

// Writes "NuvraSetup: <what>, error <n>" to the debugger output: the step
// at which the program ends before its message loop and the last-error
// value it found there.  `what` is ASCII.
void TraceEarlyEnd(const wchar_t* what, DWORD error);

// Builds the skin object and its resources and opens the installer window.
// TRUE when the window is shown; else FALSE with *error set to the
// last-error value of the failed step, which has been traced.
BOOL OpenInstallerWindow(HINSTANCE instance, DWORD* error);

// Tells the user in a plain system message box that the installer could
// not open its window, with the error value.  Returns when it is closed, or
// at once (traced) when it cannot be shown.
void ShowWindowFailure(DWORD error);
