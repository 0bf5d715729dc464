// Where the process may load DLLs from.  A setup program is usually started
// from a download folder, where a planted DLL can wait for it.
#pragma once
#include <windows.h>

// Restricts later loads by name to the system folder where the system can
// do that (SetDefaultDllDirectories, looked up at run time so that a
// system without it still starts), and takes the current directory out of
// the search either way.  Call first thing at entry.  TRUE when the
// system-folder restriction is in force.
BOOL RestrictDllSearchToSystem();
