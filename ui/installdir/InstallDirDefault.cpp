// The install directory the window starts with.
#include <shlobj.h>

#include "engine/system/InstallLocation.h"
#include "engine/system/ShellFolders.h"
#include "ui/installdir/InstallDir.h"

namespace {

const wchar_t kDefaultSubfolder[] = L"\\Nuvra\\NuvraBrowser\\";

// What the registry read allows: 260 characters, terminator included.
const DWORD kStoredLocationChars = kInstallDirBufferChars - 1;

}  // namespace

BOOL GetDefaultInstallDir(std::wstring& dir) {
  dir.clear();
  wchar_t stored[kStoredLocationChars] = {};
  DWORD chars = 0;
  // Unlike the running-browser step, an empty stored location counts: the
  // user then starts from an empty edit box.  Only a value of zero bytes
  // falls back to the default folder.
  if (ReadStoredInstallLocation(stored, kStoredLocationChars, &chars) && chars != 0) {
    dir.assign(stored);
    return TRUE;
  }
  std::wstring localAppData;
  if (!GetShellFolderPath(CSIDL_LOCAL_APPDATA, &localAppData)) return FALSE;
  dir = localAppData + kDefaultSubfolder;
  return TRUE;
}
