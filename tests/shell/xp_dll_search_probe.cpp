// Started by planted_dll_test from a folder where a DLL is planted under the
// name of each DLL that NuvraSetup.exe delay-loads.  It starts up the XP way
// (no SetDefaultDllDirectories), then loads each of those DLLs by its bare
// name, as the delay-load helper does at the first call.  Exit code 0 when
// every one came from the system folder; otherwise 1, and the paths of the
// modules loaded from elsewhere on standard output.
#include <windows.h>

#include <cwchar>

#include "engine/system/VistaFunctions.h"
#include "shell/DelayLoadedDlls.h"
#include "shell/DllSearchOrder.h"

int wmain() {
  g_findLaterWindowsFunctions = false;
  if (RestrictDllSearchToSystem()) {
    std::wprintf(L"the system-folder restriction is in force: not the XP way\n");
    return 2;
  }
  wchar_t system[MAX_PATH];
  const UINT systemLength = GetSystemDirectoryW(system, MAX_PATH);
  int status = 0;
  for (const wchar_t* name : kDelayLoadedDlls) {
    wchar_t path[MAX_PATH] = {};
    HMODULE module = LoadLibraryW(name);
    if (module) GetModuleFileNameW(module, path, MAX_PATH);
    const bool inSystem = module && lstrlenW(path) > static_cast<int>(systemLength) &&
                          path[systemLength] == L'\\';
    if (inSystem) path[systemLength] = L'\0';
    if (!inSystem || lstrcmpiW(path, system) != 0) {
      if (inSystem) path[systemLength] = L'\\';
      std::wprintf(L"%ls: %ls\n", name, module ? path : L"not loaded");
      status = 1;
    }
  }
  return status;
}
