// The failure marker: REG_DWORD "INSTALLERROR" under HKCU
// "SOFTWARE\NuvraBrowser".  Non-zero means an earlier installation failed
// and none has been completed since.
#pragma once

#include <windows.h>

extern const wchar_t kFailureMarkerKey[];
extern const wchar_t kFailureMarkerValue[];

// True when the value exists as a REG_DWORD of 4 bytes and is not 0.  Any
// other type, size or value counts as absent.
bool IsFailureMarkerSet();

// Creates the key if needed and writes REG_DWORD 1, replacing a value of
// any type.  FALSE when the key or the value cannot be written.
BOOL SetFailureMarker();

// Deletes the value; a missing key or value is no error worth reporting.
void DeleteFailureMarker();
