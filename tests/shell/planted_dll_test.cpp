// DLLs planted beside NuvraSetup.exe, as in a download folder: the program
// must not load them.  Wine itself prefers its own DLLs to one in the
// program's folder; a per-program override ("native,builtin") makes it
// search for them as Windows does, program folder first, so the test sees
// what Windows would.
#include <gtest/gtest.h>
#include <windows.h>

#include <initializer_list>
#include <string>

#include "SetupProcess.h"

namespace {

using shelltest::SetupPath;
using shelltest::SetupProcess;

std::wstring Folder(const std::wstring& path) {
  return path.substr(0, path.find_last_of(L'\\') + 1);
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Wine's per-program DLL load order for the copy this test runs.
class NativeFirstOverride {
 public:
  NativeFirstOverride(const wchar_t* program, std::initializer_list<const wchar_t*> dlls)
      : key_(std::wstring(L"Software\\Wine\\AppDefaults\\") + program) {
    HKEY overrides = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, (key_ + L"\\DllOverrides").c_str(), 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &overrides, nullptr) != ERROR_SUCCESS)
      return;
    const wchar_t order[] = L"native,builtin";
    for (const wchar_t* dll : dlls)
      RegSetValueExW(overrides, dll, 0, REG_SZ, reinterpret_cast<const BYTE*>(order), sizeof(order));
    RegCloseKey(overrides);
  }
  ~NativeFirstOverride() { RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str()); }

 private:
  std::wstring key_;
};

// GDI+: NuvraSetup.exe needs it from the start, and it is not on every
// system's known-DLL list.  (The version library is the other such DLL,
// but Wine's own advapi32 imports it, so under this override Wine itself
// would take a planted copy before the program runs; on Windows advapi32
// is a known DLL with known dependencies.  setup_static_imports checks
// that the program imports neither of them statically.)
const wchar_t* const kPlantedNames[] = {L"gdiplus.dll"};

TEST(PlantedDll, BesideTheProgramIsNotLoadedAndTheWindowStillShows) {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring dir = std::wstring(temp) + L"nuvra-planted-" +
                           std::to_wstring(GetCurrentProcessId()) + L"\\";
  CreateDirectoryW(dir.c_str(), nullptr);
  const std::wstring setup = dir + L"NuvraSetupPlanted.exe";
  ASSERT_TRUE(CopyFileW(SetupPath().c_str(), setup.c_str(), FALSE));
  const std::wstring planted = Folder(SetupPath()) + L"nuvra_planted.dll";
  for (const wchar_t* name : kPlantedNames)
    ASSERT_TRUE(CopyFileW(planted.c_str(), (dir + name).c_str(), FALSE)) << name;

  NativeFirstOverride nativeFirst(L"NuvraSetupPlanted.exe", {L"gdiplus"});
  {
    SetupProcess process(setup);
    HWND window = process.Window();
    EXPECT_NE(nullptr, window) << "the window shows: GDI+ came from the system";
    if (window) SetupProcess::Close(window);
    EXPECT_EQ(0u, process.ExitCode());
  }
  for (const wchar_t* name : kPlantedNames) {
    EXPECT_FALSE(Exists(dir + name + L".loaded")) << name << " beside the program was loaded";
    DeleteFileW((dir + name + L".loaded").c_str());
    DeleteFileW((dir + name).c_str());
  }
  DeleteFileW(setup.c_str());
  RemoveDirectoryW(dir.c_str());
}

}  // namespace
