// "NuvraUninstall.exe": removes the installation it belongs to, the one in
// the folder it is started from (payload/uninstall/Uninstall.h says what
// that takes).
//
//   NuvraUninstall.exe        asks first, in a window
//   NuvraUninstall.exe /S     removes with the defaults ("Data" kept), no
//                             window, for scripted removal
//
// Exit codes (UninstallExitCode): 0 everything removed, 1 something named
// could not be removed, 2 no installation in this folder, 3 cancelled, 4
// the installer or another uninstaller is running.
//
// Started from the install folder, it runs a copy of itself from the
// temporary folder (UninstallCopy.cpp) with "/in=FOLDER /from=PID", which
// does the work; the starter holds the installer's mutex while it waits.
#include <windows.h>
#include <shellapi.h>
#include <objbase.h>

#include <cwchar>
#include <string>

#include "payload/uninstall/Uninstall.h"
#include "shell/CAutoMutex.h"
#include "shell/DllSearchOrder.h"
#include "shell/SingleInstance.h"

namespace {

struct Arguments {
  bool silent = false;
  std::wstring in;   // the copy: the install folder it works on
  DWORD from = 0;    // the copy: the starter's process id
};

bool StartsWith(const wchar_t* text, const wchar_t* prefix) {
  return _wcsnicmp(text, prefix, wcslen(prefix)) == 0;
}

Arguments ParseArguments() {
  Arguments args;
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!argv) return args;
  for (int i = 1; i < count; ++i) {
    if (_wcsicmp(argv[i], L"/S") == 0) {
      args.silent = true;
    } else if (StartsWith(argv[i], L"/in=")) {
      args.in = argv[i] + 4;
      if (!args.in.empty() && args.in.back() != L'\\' && args.in.back() != L'/') args.in += L'\\';
    } else if (StartsWith(argv[i], L"/from=")) {
      args.from = wcstoul(argv[i] + 6, nullptr, 10);
    }
  }
  LocalFree(argv);
  return args;
}

// The folder this program was started from, with its separator.
std::wstring OwnFolder() {
  wchar_t path[MAX_PATH + 1];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return std::wstring();
  std::wstring folder(path, length);
  const size_t cut = folder.find_last_of(L"\\/");
  return cut == std::wstring::npos ? std::wstring() : folder.substr(0, cut + 1);
}

int Uninstall(HINSTANCE instance, const std::wstring& dir, bool silent, DWORD sparedPid) {
  const InstallationState state = CheckInstallation(dir);
  if (!silent) return RunUninstallWindow(instance, dir, state, sparedPid);
  if (state != InstallationState::kInstalled) return kExitNothingHere;
  UninstallRun run;
  run.dir = dir;
  run.sparedPid = sparedPid;
  return RemoveInstallation(&run) ? kExitRemoved : kExitPartlyRemoved;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  // Its copy runs from the temporary folder, where a planted DLL may wait.
  RestrictDllSearchToSystem();
  SetErrorMode(SEM_NOOPENFILEERRORBOX);
  const Arguments args = ParseArguments();
  // The installer's guard: installer and uninstaller never run at once.
  // The copy shares its starter's (which already holds it).
  CAutoMutex guard(CreateMutexW(nullptr, TRUE, kSetupMutexName));
  if (GetLastError() == ERROR_ALREADY_EXISTS && args.from == 0) {
    ActivateFirstCopy();
    return kExitBusy;
  }
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return kExitPartlyRemoved;
  int code = kExitNothingHere;
  if (!args.in.empty()) {
    code = Uninstall(instance, args.in, args.silent, args.from);
  } else {
    const std::wstring dir = OwnFolder();
    RemoveEarlierCopies();
    // Without a copy (no temporary folder) the work is done from here; the
    // program's own file then stays until the next restart.
    if (!dir.empty() && !RunFromTempCopy(dir, args.silent, &code))
      code = Uninstall(instance, dir, args.silent, 0);
  }
  CoUninitialize();
  return code;
}
