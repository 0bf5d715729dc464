// The install directory recorded by the previous installation.
#pragma once

#include <windows.h>

// Reads "InstallLocation" of the current user's uninstall entry into
// buffer (capacity in wide characters, terminator included) as it is
// stored.  *chars receives the characters read, terminator included: 0
// for a value of zero bytes, 1 for one that holds only its terminator.
// Fails (FALSE, last error set) when there is no entry, the value is
// missing, not a string (REG_SZ or REG_EXPAND_SZ, which is not expanded),
// does not fit, has an odd byte count or does not end with a null
// character.
BOOL ReadStoredInstallLocation(wchar_t* buffer, DWORD capacity, DWORD* chars);

// As ReadStoredInstallLocation, but an empty value fails as well
// (ERROR_INVALID_DATA): a running browser is only looked for in a
// directory that was really recorded.
BOOL ReadInstallLocation(wchar_t* buffer, DWORD capacity);
