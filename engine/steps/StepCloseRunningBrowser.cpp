// Install step 9: ends the browser, web and update processes of the
// previous installation (found through its uninstall entry) so that their
// files can be replaced.  Processes of the same names that run from
// another directory are left alone.
#include <windows.h>
#include <shlwapi.h>

#include "engine/CSetupLogic.h"
#include "engine/system/InstallLocation.h"
#include "engine/steps/ProcessShutdown.h"

namespace {

const wchar_t* const kProgramNames[] = {L"NuvraBrowser.exe", L"NuvraWeb.exe",
                                        L"NuvraUpdate.exe"};
const int kProgramCount = sizeof(kProgramNames) / sizeof(kProgramNames[0]);

struct InstalledPrograms {
  wchar_t paths[kProgramCount][MAX_PATH + 1];
};

// Joins the install location with each program name.  PathAppendW refuses
// a result longer than MAX_PATH instead of cutting it.  The location keeps
// what the user typed ("C:/Games/Nuvra/"), while Windows reports a module
// path in its full form ('\' separators, no repeated ones), so the joined
// path is brought to that form too; otherwise the browser of such an
// installation would never be recognised.
bool BuildProgramPaths(const wchar_t* location, InstalledPrograms* programs) {
  for (int i = 0; i < kProgramCount; ++i) {
    wchar_t joined[MAX_PATH + 1];
    lstrcpynW(joined, location, MAX_PATH + 1);
    if (!PathAppendW(joined, kProgramNames[i])) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return false;
    }
    const DWORD length = GetFullPathNameW(joined, MAX_PATH + 1, programs->paths[i], nullptr);
    if (length == 0) return false;
    if (length > MAX_PATH) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return false;
    }
  }
  return true;
}

bool IsProgramName(const wchar_t* exeName, const void*) {
  for (const wchar_t* name : kProgramNames)
    if (lstrcmpiW(exeName, name) == 0) return true;
  return false;
}

bool IsProgramPath(DWORD, const wchar_t* path, const void* context) {
  const auto* programs = static_cast<const InstalledPrograms*>(context);
  for (const auto& programPath : programs->paths)
    if (lstrcmpiW(path, programPath) == 0) return true;
  return false;
}

}  // namespace

int CSetupLogic::StepCloseRunningBrowser() {
  wchar_t location[MAX_PATH] = {};
  if (!ReadInstallLocation(location, MAX_PATH)) return 0;
  InstalledPrograms programs;
  if (!BuildProgramPaths(location, &programs)) return 0;

  // A program that outlives its termination still holds its files:
  // extraction over it would fail or mix old and new files, so the step
  // fails and the installer shows its failure page.
  const ProcessMatch match = {&IsProgramName, &IsProgramPath, &programs};
  if (!EndMatchingProcesses(match)) return 0;
  return 1;
}
