// Ending a running process and making sure it is gone.
#pragma once

#include <windows.h>

#include <string>

// How long an ended browser process may take to disappear.
const DWORD kProcessEndTimeoutMs = 2000;

// Terminates `process` with exit code 0 and waits up to timeoutMs for it
// to end.  TRUE once it has ended; FALSE with the last error WAIT_TIMEOUT
// when it is still alive (or the wait's own error), since its files may
// then still be in use.  A refused termination is not itself a failure:
// the process may be ending already, and the wait tells.
BOOL TerminateAndWait(HANDLE process, DWORD timeoutMs);

// How step 9 ends a process of the installation: TerminateAndWait.  Wine
// ends a terminated process at once, so a test swaps this for one that
// cannot end it, to see how the step handles a process that stays; the
// product never changes it.
using EndProcessFn = BOOL (*)(HANDLE process, DWORD timeoutMs);
extern EndProcessFn g_endProcess;

// Which running processes are an installation's: a cheap test of the
// executable's name first, then one of the process id and the full path of
// its main module.  `context` is handed to both.
struct ProcessMatch {
  bool (*name)(const wchar_t* exeName, const void* context);
  bool (*path)(DWORD pid, const wchar_t* modulePath, const void* context);
  const void* context;
};

// The full path of the main module of process `pid` into *path.  False
// when the process cannot be opened or examined, or its path may have been
// cut (it fills MAX_PATH + 1 characters).
bool ProcessModulePath(DWORD pid, std::wstring* path);

// Ends every running process that `match` names (through g_endProcess)
// and waits for each.  False when the process list cannot be read, or
// when a matched process is still alive afterwards (its files are still in
// use).  A process that cannot be opened or examined is not one we can
// end, and is passed over.
bool EndMatchingProcesses(const ProcessMatch& match);
