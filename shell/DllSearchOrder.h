// Where the process may load DLLs from.  A setup program is usually started
// from a download folder, where a planted DLL can wait for it.
#pragma once
#include <windows.h>

// Restricts later loads by name to the system folder where the system can
// do that (SetDefaultDllDirectories, looked up at run time so that a
// system without it still starts); elsewhere loads the DLLs that the
// program delay-loads (shell/DelayLoadedDlls.h) from the system folder now,
// so that their first call does not search the program's folder.  Takes the
// current directory out of the search either way.  Call first thing at
// entry.  TRUE when the system-folder restriction is in force.
BOOL RestrictDllSearchToSystem();
