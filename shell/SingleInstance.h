// The single-instance guard of the setup program.
#pragma once
#include <windows.h>

#include "ui/window/WindowTitle.h"

// Held by the installer and by the uninstaller while either runs, so that
// the two never run at once.
inline constexpr wchar_t kSetupMutexName[] = L"NuvraBrowserSetup";

// Brings the first copy's window (found by its title) to the front,
// restoring it when minimised.  Nothing happens when no window is found.
void ActivateFirstCopy();
