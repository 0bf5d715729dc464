#include "shell/DllSearchOrder.h"

namespace {

using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD flags);

// Not in every kernel32 this program runs on: found by name, never imported.
SetDefaultDllDirectoriesFn FindSetDefaultDllDirectories() {
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (!kernel) return nullptr;
  return reinterpret_cast<SetDefaultDllDirectoriesFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
}

}  // namespace

BOOL RestrictDllSearchToSystem() {
  BOOL restricted = FALSE;
  if (SetDefaultDllDirectoriesFn set = FindSetDefaultDllDirectories())
    restricted = set(LOAD_LIBRARY_SEARCH_SYSTEM32);
  SetDllDirectoryW(L"");
  return restricted;
}
