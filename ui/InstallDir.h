// The install directory: its default, the folder browser and the live check
// of path, write permission and free space that runs on every edit.
#pragma once

#include <windows.h>

#include <string>

// Capacity of the path buffers of the directory choice: 260 characters and
// a terminator.
const DWORD kInstallDirBufferChars = 261;

// The previous installation's "InstallLocation", else the local
// application-data folder followed by "\Nuvra\NuvraBrowser\".  FALSE (dir
// left empty) when neither can be found.
BOOL GetDefaultInstallDir(std::wstring& dir);

// The change-directory button: the system folder browser; the chosen
// folder, with "\NuvraBrowser" appended, becomes the edit box's text.
void BrowseForInstallDir();

// Appends "\NuvraBrowser" in place to a terminated buffer of
// kInstallDirBufferChars characters, as far as it fits.
void AppendProductFolder(wchar_t* buffer);

// The edit box's change handler: judges its text, sets m_dirOk, the status
// text and the one-click install button's enabled state.
void CheckInstallDir();

// The path's form: a drive letter, a colon, a separator, and none of
// : * ? " < > | after that; 3 to 260 characters.
bool IsValidInstallPath(const wchar_t* path);

// FALSE when the nearest existing folder of path carries an access-denied
// entry for all four write rights.  A null or empty path refuses with
// ERROR_INVALID_PARAMETER.
bool CanWriteDirectory(const wchar_t* path);
