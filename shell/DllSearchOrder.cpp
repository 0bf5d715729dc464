#include "shell/DllSearchOrder.h"

#include "engine/system/VistaFunctions.h"

BOOL RestrictDllSearchToSystem() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD flags);
  BOOL restricted = FALSE;
  // Not in every kernel32 this program runs on (XP lacks it).
  if (const auto set = FindSystemFunctionAs<SetDefaultDllDirectoriesFn>(
          L"kernel32.dll", "SetDefaultDllDirectories"))
    restricted = set(LOAD_LIBRARY_SEARCH_SYSTEM32);
  SetDllDirectoryW(L"");
  return restricted;
}
