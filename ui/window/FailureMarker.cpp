#include "ui/window/FailureMarker.h"

const wchar_t kFailureMarkerKey[] = L"SOFTWARE\\NuvraBrowser";
const wchar_t kFailureMarkerValue[] = L"INSTALLERROR";

namespace {

HKEY OpenMarkerKey() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kFailureMarkerKey, 0, KEY_READ | KEY_WRITE, &key) !=
      ERROR_SUCCESS)
    return nullptr;
  return key;
}

}  // namespace

bool IsFailureMarkerSet() {
  HKEY key = OpenMarkerKey();
  if (!key) return false;
  DWORD value = 0;
  DWORD type = 0;
  DWORD size = sizeof(value);
  const LSTATUS status = RegQueryValueExW(key, kFailureMarkerValue, nullptr, &type,
                                          reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS && type == REG_DWORD && size == sizeof(value) && value != 0;
}

BOOL SetFailureMarker() {
  HKEY key = nullptr;
  LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, kFailureMarkerKey, 0, nullptr,
                                   REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr, &key,
                                   nullptr);
  if (status == ERROR_SUCCESS) {
    const DWORD one = 1;
    status = RegSetValueExW(key, kFailureMarkerValue, 0, REG_DWORD,
                            reinterpret_cast<const BYTE*>(&one), sizeof(one));
    RegCloseKey(key);
  }
  SetLastError(status);
  return status == ERROR_SUCCESS;
}

void DeleteFailureMarker() {
  HKEY key = OpenMarkerKey();
  if (!key) return;
  RegDeleteValueW(key, kFailureMarkerValue);
  RegCloseKey(key);
}
