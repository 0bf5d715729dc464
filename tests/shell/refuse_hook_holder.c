/* Installs the refusing hook of refuse_window_hook.dll (beside this
   program) and keeps it installed until the program is ended. */
#include <windows.h>

typedef HHOOK (*InstallFn)(void);

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
  WCHAR path[MAX_PATH];
  DWORD length = GetModuleFileNameW(NULL, path, MAX_PATH);
  HMODULE dll;
  InstallFn install;
  MSG msg;
  (void)instance; (void)previous; (void)commandLine; (void)show;
  if (length == 0 || length >= MAX_PATH) return 2;
  while (length > 0 && path[length - 1] != L'\\') --length;
  path[length] = 0;
  lstrcatW(path, L"refuse_window_hook.dll");
  dll = LoadLibraryW(path);
  install = dll ? (InstallFn)GetProcAddress(dll, "InstallRefuseHook") : NULL;
  if (!install || !install()) return 1;
  while (GetMessageW(&msg, NULL, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}
