// hold_file: keeps a file open the way a running program holds one, for
// the uninstaller's tests.  Creates the file MARKER once PATH is open
// (its output reaches the test only when it ends), then waits until it is
// ended.
//
//   hold_file.exe PATH SHARE MARKER   SHARE: any of r, w, d (read, write,
//                                     delete sharing), or - for none
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) return 2;
  DWORD share = 0;
  if (wcschr(argv[2], L'r')) share |= FILE_SHARE_READ;
  if (wcschr(argv[2], L'w')) share |= FILE_SHARE_WRITE;
  if (wcschr(argv[2], L'd')) share |= FILE_SHARE_DELETE;
  HANDLE file = CreateFileW(argv[1], GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  HANDLE marker = CreateFileW(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (marker == INVALID_HANDLE_VALUE) return 1;
  CloseHandle(marker);
  Sleep(INFINITE);
  return 0;
}
