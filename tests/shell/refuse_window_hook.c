/* A system-wide CBT hook that makes the installer window's creation fail,
   as a display or desktop that is not ready would: it refuses every window
   titled "Nuvra游戏浏览器安装/卸载程序" in processes whose environment has
   NUVRA_TEST_REFUSE_WINDOW=always.  Every other window, and every other
   process, is left alone.  Wine loads the DLL into each process whose
   windows the hook sees. */
#include <windows.h>

static const WCHAR kWindowTitle[] = L"Nuvra\u6e38\u620f\u6d4f\u89c8\u5668\u5b89\u88c5/\u5378\u8f7d\u7a0b\u5e8f";

static BOOL RefuseThisOne(void) {
  WCHAR mode[16];
  DWORD length = GetEnvironmentVariableW(L"NUVRA_TEST_REFUSE_WINDOW", mode, 16);
  return length > 0 && length < 16 && lstrcmpW(mode, L"always") == 0;
}

static LRESULT CALLBACK RefuseInstallerWindow(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    const WCHAR* name = ((const CBT_CREATEWNDW*)lParam)->lpcs->lpszName;
    if (name && !IS_INTRESOURCE(name) && lstrcmpW(name, kWindowTitle) == 0 && RefuseThisOne()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return 1; /* CreateWindowEx fails */
    }
  }
  return CallNextHookEx(NULL, code, wParam, lParam);
}

__declspec(dllexport) HHOOK InstallRefuseHook(void) {
  HMODULE self = NULL;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     (LPCWSTR)&RefuseInstallerWindow, &self);
  return SetWindowsHookExW(WH_CBT, RefuseInstallerWindow, self, 0);
}
