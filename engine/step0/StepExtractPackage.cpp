// Install step 0: check the package and the install directory, remove the
// previous installation, write the manifest, the package copy and every
// archived file, wait for the browser executable, remove the copy.
#include <shlobj.h>

#include "engine/CSetupLogic.h"
#include "engine/step0/Extraction.h"
#include "engine/step0/PathRules.h"

const wchar_t kPackageCopyName[] = L"SetupPacket.7z";
const wchar_t kBrowserExeName[] = L"NuvraBrowser.exe";
const wchar_t kSparedFolderName[] = L"Data";
const wchar_t kManifestName[] = L"NuvraInstall.lst";
const wchar_t kManifestNewName[] = L"NuvraInstall.lst.new";

namespace {

// Creates a missing install directory with every missing parent.  The
// shell's function returns a system error code.  It splits the path at
// backslashes only, so a directory typed with forward slashes is handed
// over in backslash form.
bool CreateInstallDir(const std::wstring& dir) {
  if (IsFolderAttr(AttributesOf(WithoutTrailingSeparator(dir)))) return true;
  std::wstring native = dir;
  for (wchar_t& c : native)
    if (c == L'/') c = L'\\';
  const int result = SHCreateDirectory(nullptr, native.c_str());
  if (result == ERROR_SUCCESS) return true;
  SetLastError(result);
  return false;
}

// Every path the step forms beside the archived files must fit the buffer.
bool OwnFilesFit(const std::wstring& dir) {
  for (const wchar_t* own : {kPackageCopyName, kManifestName}) {
    if (!FitsPathBuffer(dir + own + L".new")) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return false;
    }
  }
  return true;
}

}  // namespace

int CSetupLogic::StepExtractPackage() {
  wchar_t self[MAX_PATH + 1] = {};
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) {
    if (length) SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return 0;
  }
  return ExtractPackage(m_installDir, self);
}

int ExtractPackage(const std::wstring& dir, const std::wstring& installer, DWORD waitMs) {
  if (!OwnFilesFit(dir)) return 0;
  // Nothing in the install directory changes before every check passed.
  PackageSource source;
  InstallPlan plan;
  if (!OpenPackageSource(installer, &source) || !CheckPackage(source) ||
      !PlanInstall(dir, source, &plan))
    return 0;

  if (!CreateInstallDir(dir)) return 0;
  CleanInstallDir(dir, plan);
  // Before the first archived file: whatever happens next, the manifest
  // names every file this installation may put there.
  const std::wstring packagePath = dir + kPackageCopyName;
  if (!WriteManifest(dir, ManifestNamesAfterCleaning(dir, plan)) ||
      !WritePackageFile(source, packagePath))
    return 0;

  const bool unpacked = UnpackPackage(packagePath, dir, source.index, plan) &&
                        WaitForFile(dir + kBrowserExeName, waitMs);
  // The copy goes whether or not unpacking worked; the step's own failure
  // code is what the caller sees.
  const DWORD error = GetLastError();
  DeleteOrDefer(packagePath);
  SetLastError(error);
  return unpacked ? 1 : 0;
}

bool WaitForFile(const std::wstring& path, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    const DWORD attributes = AttributesOf(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && !IsFolderAttr(attributes)) return true;
    if (GetTickCount() - start >= timeoutMs) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return false;
    }
    Sleep(100);
  }
}
