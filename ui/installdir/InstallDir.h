// The install directory: its default, the folder browser and the live check
// of path, write permission and free space that runs on every edit.
#pragma once

#include <windows.h>

#include <string>

// kInstallDirBufferChars, IsValidInstallPath and AppendProductFolder.
#include "ui/installdir/InstallDirRules.h"

// The previous installation's "InstallLocation" as stored (one that holds
// only its terminator gives an empty dir), else the local application-data
// folder followed by "\Nuvra\NuvraBrowser\".  FALSE (dir left empty) when
// neither can be found.
BOOL GetDefaultInstallDir(std::wstring& dir);

// The change-directory button: the system folder browser; the chosen
// folder, with "\NuvraBrowser" appended, becomes the edit box's text.
void BrowseForInstallDir();

// The edit box's change handler: judges its text, sets m_dirOk, the status
// text and the one-click install button's enabled state.
void CheckInstallDir();

// FALSE when the nearest existing folder of path carries an access-denied
// entry for all four write rights, or its access list cannot be read.  A
// null or empty path refuses with ERROR_INVALID_PARAMETER.  A path on a drive
// that does not exist is not refused here: the free-space check reports
// that drive.
bool CanWriteDirectory(const wchar_t* path);
