#include "payload/BrowserRegistration.h"

#include <shlobj.h>
#include <shlwapi.h>
#include <shobjidl.h>

#include "payload/common/Companion.h"

const wchar_t kBrowserClientName[] = L"NuvraBrowser";
const wchar_t kBrowserProgId[] = L"NuvraBrowserHTML";

namespace {

#define CLIENT_KEY L"Software\\Clients\\StartMenuInternet\\NuvraBrowser"
#define PROGID_KEY L"Software\\Classes\\NuvraBrowserHTML"

const wchar_t kAppName[] = L"Nuvra游戏浏览器";

// A path of any length Windows allows, quoted and with arguments.
const size_t kValueCapacity = kMaxWideText + 16;

struct RegistryString {
  const wchar_t* key;
  const wchar_t* name;  // null: the key's default value
  const wchar_t* value;
};

// Writes every string in order; stops at the first that fails.
DWORD WriteAll(const RegistryString* strings, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    LSTATUS status = SetUserString(strings[i].key, strings[i].name, strings[i].value);
    if (status != ERROR_SUCCESS) return static_cast<DWORD>(status);
  }
  return ERROR_SUCCESS;
}

// The three texts that name the browser's file: its icon, how the client
// starts it, how the ProgID opens a page with it.
struct BrowserTexts {
  wchar_t icon[kValueCapacity], run[kValueCapacity], open[kValueCapacity];
};

bool BuildBrowserTexts(const wchar_t* browserPath, BrowserTexts* texts) {
  TextBuilder iconValue(texts->icon, kValueCapacity), runValue(texts->run, kValueCapacity),
      openValue(texts->open, kValueCapacity);
  iconValue.Add(browserPath).Add(L",0");
  runValue.Add(L"\"").Add(browserPath).Add(L"\"");
  openValue.Add(L"\"").Add(browserPath).Add(L"\" \"%1\"");
  return iconValue.Fits() && runValue.Fits() && openValue.Fits();
}

// True when HKEY_CURRENT_USER\subKey holds the string `name` (null: the
// default value) equal to `expected`, letter case ignored (it names a path).
bool UserStringIs(const wchar_t* subKey, const wchar_t* name, const wchar_t* expected) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  static_assert(kValueCapacity > 1, "room for a terminator");
  wchar_t* value = new wchar_t[kValueCapacity];
  DWORD type = 0, bytes = (kValueCapacity - 1) * sizeof(wchar_t);
  const bool read = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value),
                                     &bytes) == ERROR_SUCCESS &&
                    type == REG_SZ;
  RegCloseKey(key);
  bool same = false;
  if (read) {
    value[bytes / sizeof(wchar_t)] = L'\0';
    same = lstrcmpiW(value, expected) == 0;
  }
  delete[] value;
  return same;
}

bool DeleteUserValue(const wchar_t* subKey, const wchar_t* name) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return false;
  const LSTATUS status = RegDeleteValueW(key, name);
  RegCloseKey(key);
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

bool DeleteUserTree(const wchar_t* subKey) {
  const DWORD status = SHDeleteKeyW(HKEY_CURRENT_USER, subKey);
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

}  // namespace

DWORD RegisterBrowserForUser(const wchar_t* browserPath) {
  BrowserTexts texts;
  if (!BuildBrowserTexts(browserPath, &texts)) return ERROR_FILENAME_EXCED_RANGE;
  const wchar_t* const iconText = texts.icon;
  const wchar_t* const runText = texts.run;
  const wchar_t* const openText = texts.open;

  const RegistryString strings[] = {
      {PROGID_KEY, nullptr, L"Nuvra游戏浏览器 HTML 文档"},
      {PROGID_KEY L"\\DefaultIcon", nullptr, iconText},
      {PROGID_KEY L"\\shell\\open\\command", nullptr, openText},
      {CLIENT_KEY, nullptr, kAppName},
      {CLIENT_KEY L"\\DefaultIcon", nullptr, iconText},
      {CLIENT_KEY L"\\shell\\open\\command", nullptr, runText},
      {CLIENT_KEY L"\\Capabilities", L"ApplicationName", kAppName},
      {CLIENT_KEY L"\\Capabilities", L"ApplicationDescription", L"玩网页游戏的浏览器"},
      {CLIENT_KEY L"\\Capabilities", L"ApplicationIcon", iconText},
      {CLIENT_KEY L"\\Capabilities\\StartMenu", L"StartMenuInternet", kBrowserClientName},
      {CLIENT_KEY L"\\Capabilities\\URLAssociations", L"http", kBrowserProgId},
      {CLIENT_KEY L"\\Capabilities\\URLAssociations", L"https", kBrowserProgId},
      {CLIENT_KEY L"\\Capabilities\\FileAssociations", L".htm", kBrowserProgId},
      {CLIENT_KEY L"\\Capabilities\\FileAssociations", L".html", kBrowserProgId},
      // The capabilities become visible to Windows only once listed here.
      {L"Software\\RegisteredApplications", kBrowserClientName, CLIENT_KEY L"\\Capabilities"},
      // The user's Start-menu browser (Windows 5.x reads this one).
      {L"Software\\Clients\\StartMenuInternet", nullptr, kBrowserClientName},
  };
  DWORD error = WriteAll(strings, sizeof(strings) / sizeof(strings[0]));
  if (error != ERROR_SUCCESS) return error;
  SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
  return ERROR_SUCCESS;
}

void RequestDefaultBrowser() {
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return;
  IApplicationAssociationRegistration* registration = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ApplicationAssociationRegistration, nullptr, CLSCTX_INPROC_SERVER,
                                 IID_IApplicationAssociationRegistration,
                                 reinterpret_cast<void**>(&registration)))) {
    registration->SetAppAsDefaultAll(kBrowserClientName);
    registration->Release();
  }
  CoUninitialize();
}

bool UnregisterBrowserForUser(const wchar_t* browserPath) {
  BrowserTexts texts;
  if (!BuildBrowserTexts(browserPath, &texts)) return true;
  bool removed = true;
  bool changed = false;
  if (UserStringIs(CLIENT_KEY L"\\shell\\open\\command", nullptr, texts.run)) {
    changed = true;
    removed &= DeleteUserTree(CLIENT_KEY);
    if (UserStringIs(L"Software\\RegisteredApplications", kBrowserClientName,
                     CLIENT_KEY L"\\Capabilities"))
      removed &= DeleteUserValue(L"Software\\RegisteredApplications", kBrowserClientName);
    if (UserStringIs(L"Software\\Clients\\StartMenuInternet", nullptr, kBrowserClientName))
      removed &= DeleteUserValue(L"Software\\Clients\\StartMenuInternet", nullptr);
  }
  if (UserStringIs(PROGID_KEY L"\\shell\\open\\command", nullptr, texts.open)) {
    changed = true;
    removed &= DeleteUserTree(PROGID_KEY);
  }
  if (changed) SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
  return removed;
}
