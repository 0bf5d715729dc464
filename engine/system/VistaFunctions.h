// Functions of Windows Vista and later that Windows XP lacks.  They are
// never imported: the loader refuses a program whose import table names a
// function the system does not export, before its first instruction.  Each
// is found at run time in the system's own DLL and has the XP way beside
// it, which gives the same answer through the same handle.
#pragma once

#include <windows.h>

// The times and attributes of an open file: FILE_BASIC_INFO of Windows
// Vista, which is the native API's FILE_BASIC_INFORMATION (40 bytes).
struct FileBasics {
  LARGE_INTEGER creationTime;
  LARGE_INTEGER lastAccessTime;
  LARGE_INTEGER lastWriteTime;
  LARGE_INTEGER changeTime;
  DWORD attributes;
};

// Reads or writes them through the handle (opened with FILE_READ_ATTRIBUTES
// or FILE_WRITE_ATTRIBUTES): GetFileInformationByHandleEx and
// SetFileInformationByHandle from Vista on, NtQueryInformationFile and
// NtSetInformationFile (what those two call) on XP.  Zero times leave a
// time as it is.  FALSE on failure, with the last-error value set.
BOOL GetFileBasics(HANDLE file, FileBasics* basics);
BOOL SetFileBasics(HANDLE file, const FileBasics& basics);

// GetFinalPathNameByHandleW with FILE_NAME_NORMALIZED: the path an open file
// or folder resolves to after every link and mapping ("\\?\C:\dir").  0 with
// ERROR_CALL_NOT_IMPLEMENTED where the system has no such function (XP);
// the caller then decides from the attributes, where XP shows every
// reparse point.
DWORD GetFinalPathOfHandle(HANDLE file, wchar_t* buffer, DWORD capacity);

// CompareStringOrdinal ignoring case: whether two texts are the same name
// to the file system.  On XP both are upper-cased by CharUpperBuffW (the
// system's case table) and compared.  A length of -1: up to the null.
bool SameTextIgnoringCase(const wchar_t* a, int aLength, const wchar_t* b, int bLength);

// A function of a DLL that every process has mapped from the system folder
// before its first instruction (kernel32.dll, ntdll.dll), found by name:
// for functions that not every Windows this program runs on exports, so
// that the import table never names them.  nullptr where it is absent.
FARPROC FindSystemFunction(const wchar_t* dll, const char* name);

template <typename Fn>
Fn FindSystemFunctionAs(const wchar_t* dll, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(FindSystemFunction(dll, name)));
}

// Whether the functions of later Windows are looked up (true) or taken as
// absent.  Wine exports them in every Windows version it imitates, so tests
// set false to run the XP ways; the product never changes it.
extern bool g_findLaterWindowsFunctions;
