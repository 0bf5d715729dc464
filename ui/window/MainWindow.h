// The installer window: its construction, its window procedure and the
// directory edit box's procedure.
#pragma once
#include <windows.h>

// Builds the installer window from the layout tables (ui/WindowLayout.cpp),
// puts the default install directory into the (hidden) edit box, shows the
// window and starts the running-browser probe.  Non-zero when the window
// exists and is shown; 0 when the main window could not be created.  Call
// once, after CSetupUI::GetInstance and CSetupUI::CreateResources.
// Destroying the window posts the quit message with code 0.
BOOL CreateMainWindow(HINSTANCE instance);

// The main window's procedure: pages, painting, commands, timers and the
// install worker's step reports.  Messages it does not consume go to the
// dialog class's procedure.
LRESULT CALLBACK InstallerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The directory edit box's procedure: the text area inset 5 pixels and
// centred vertically, framed by one pixel of the edit-frame brush.
LRESULT CALLBACK DirEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// True while the installer window exists.  The message loop ends once it is
// gone, also when a modal loop took the quit message.
bool IsMainWindowAlive();
