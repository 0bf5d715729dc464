// Reads the previous installation's directory from its uninstall entry.
#include "engine/system/InstallLocation.h"

#include "engine/system/Handles.h"
#include "engine/steps/UninstallEntry.h"

namespace {

const wchar_t kInstallLocationValue[] = L"InstallLocation";

BOOL FailWith(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// A string value read whole into buffer: the registry does not promise a
// terminator, so one must end the data that was read.
BOOL ReadStringValue(HKEY key, const wchar_t* name, wchar_t* buffer, DWORD capacity,
                     DWORD* chars) {
  DWORD type = 0;
  DWORD bytes = capacity * sizeof(wchar_t);
  const LONG status = RegQueryValueExW(key, name, nullptr, &type,
                                       reinterpret_cast<BYTE*>(buffer), &bytes);
  if (status != ERROR_SUCCESS) return FailWith(status);  // ERROR_MORE_DATA: too long
  if (type != REG_SZ && type != REG_EXPAND_SZ) return FailWith(ERROR_INVALID_DATA);
  if (bytes % sizeof(wchar_t) != 0) return FailWith(ERROR_INVALID_DATA);
  *chars = bytes / sizeof(wchar_t);
  if (*chars == 0) {
    buffer[0] = L'\0';
    return TRUE;
  }
  if (buffer[*chars - 1] != L'\0') return FailWith(ERROR_INVALID_DATA);
  return TRUE;
}

}  // namespace

BOOL ReadStoredInstallLocation(wchar_t* buffer, DWORD capacity, DWORD* chars) {
  if (!buffer || capacity == 0 || !chars) return FailWith(ERROR_INVALID_PARAMETER);
  buffer[0] = L'\0';
  *chars = 0;
  ScopedRegKey key;
  const LONG status =
      RegOpenKeyExW(HKEY_CURRENT_USER, kUninstallKeyPath, 0, KEY_READ, key.Receive());
  if (status != ERROR_SUCCESS) return FailWith(status);
  if (!ReadStringValue(key.Get(), kInstallLocationValue, buffer, capacity, chars)) {
    buffer[0] = L'\0';
    *chars = 0;
    return FALSE;
  }
  return TRUE;
}

BOOL ReadInstallLocation(wchar_t* buffer, DWORD capacity) {
  DWORD chars = 0;
  if (!ReadStoredInstallLocation(buffer, capacity, &chars)) return FALSE;
  if (buffer[0] == L'\0') return FailWith(ERROR_INVALID_DATA);
  return TRUE;
}
