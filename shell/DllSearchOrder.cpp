#include "shell/DllSearchOrder.h"

#include "engine/system/VistaFunctions.h"
#include "shell/DelayLoadedDlls.h"

namespace {

// Without SetDefaultDllDirectories (XP, and Vista or 7 without the update
// that brought it).  A load by bare name takes the module already loaded
// under that base name, so each delay-loaded DLL loaded now by its full
// path in the system folder is the one its first call gets: the program's
// folder is never searched for it.  LOAD_WITH_ALTERED_SEARCH_PATH: the
// DLL's own imports are searched for from the system folder as well.  A DLL
// that is not in the system folder fails here and is left to the ordinary
// search: on XP, GDI+ may live only in the side-by-side store, where the
// loader's own redirection finds it.  The modules stay loaded for the life
// of the process, as they would after their first call.
void LoadDelayLoadedDllsFromSystem() {
  wchar_t path[MAX_PATH];
  const UINT folder = GetSystemDirectoryW(path, MAX_PATH);
  if (folder == 0 || folder >= MAX_PATH - 1) return;
  path[folder] = L'\\';
  for (const wchar_t* name : kDelayLoadedDlls) {
    if (folder + 1 + lstrlenW(name) >= MAX_PATH) continue;
    lstrcpyW(path + folder + 1, name);
    LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  }
}

}  // namespace

BOOL RestrictDllSearchToSystem() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD flags);
  BOOL restricted = FALSE;
  if (const auto set =
          FindLaterWindowsFunctionAs<SetDefaultDllDirectoriesFn>("SetDefaultDllDirectories"))
    restricted = set(LOAD_LIBRARY_SEARCH_SYSTEM32);
  SetDllDirectoryW(L"");
  if (!restricted) LoadDelayLoadedDllsFromSystem();
  return restricted;
}
