// DLLs planted beside NuvraSetup.exe, as in a download folder: the program
// must not load them.  Wine itself prefers its own DLLs to one in the
// program's folder; a per-program override ("native,builtin") makes it
// search for them as Windows does, program folder first, so the test sees
// what Windows would.
#include <gtest/gtest.h>
#include <windows.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "SetupProcess.h"
#include "shell/DelayLoadedDlls.h"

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
// but Wine's own user32 imports it, so under this override Wine itself
// would take a planted copy before the program runs; on Windows user32
// is a known DLL with known dependencies.  setup_static_imports checks
// that the program imports neither of them statically.)
const wchar_t* const kPlantedNames[] = {L"gdiplus.dll"};

// A folder of its own holding a copy of a program, under the name given,
// and the DLLs planted beside it; removed with all that in it at the end.
class PlantedFolder {
 public:
  PlantedFolder(const std::wstring& program, const wchar_t* copyName) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    dir_ = std::wstring(temp) + L"nuvra-planted-" + copyName + L"-" +
           std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(dir_.c_str(), nullptr);
    program_ = dir_ + copyName;
    copied_ = CopyFileW(program.c_str(), program_.c_str(), FALSE) != FALSE;
  }
  ~PlantedFolder() {
    for (const std::wstring& name : planted_) {
      DeleteFileW((dir_ + name + L".loaded").c_str());
      DeleteFileW((dir_ + name).c_str());
    }
    DeleteFileW(program_.c_str());
    RemoveDirectoryW(dir_.c_str());
  }
  bool Copied() const { return copied_; }
  const std::wstring& Dir() const { return dir_; }
  const std::wstring& Program() const { return program_; }

  bool Plant(const wchar_t* name) {
    planted_.push_back(name);
    const std::wstring planted = Folder(SetupPath()) + L"nuvra_planted.dll";
    return CopyFileW(planted.c_str(), (dir_ + name).c_str(), FALSE) != FALSE;
  }
  // The planted DLL leaves a mark when it is loaded.
  bool WasLoaded(const wchar_t* name) const { return Exists(dir_ + name + L".loaded"); }

 private:
  std::wstring dir_;
  std::wstring program_;
  bool copied_ = false;
  std::vector<std::wstring> planted_;
};

TEST(PlantedDll, BesideTheProgramIsNotLoadedAndTheWindowStillShows) {
  PlantedFolder folder(SetupPath(), L"NuvraSetupPlanted.exe");
  ASSERT_TRUE(folder.Copied());
  for (const wchar_t* name : kPlantedNames) ASSERT_TRUE(folder.Plant(name)) << name;

  NativeFirstOverride nativeFirst(L"NuvraSetupPlanted.exe", {L"gdiplus"});
  {
    SetupProcess process(folder.Program());
    HWND window = process.Window();
    EXPECT_NE(nullptr, window) << "the window shows: GDI+ came from the system";
    if (window) SetupProcess::Close(window);
    EXPECT_EQ(0u, process.ExitCode());
  }
  for (const wchar_t* name : kPlantedNames)
    EXPECT_FALSE(folder.WasLoaded(name)) << name << " beside the program was loaded";
}

// Where the system cannot restrict the search (XP), the start-up loads the
// delay-loaded DLLs from the system folder before their first call.  A test
// program (xp_dll_search_probe.cpp) starts up that way beside a planted
// copy of each of them and loads them by name, as their first call does.
TEST(PlantedDll, BesideAProgramStartedTheXpWayIsNotLoaded) {
  PlantedFolder folder(Folder(SetupPath()) + L"xp_dll_search_probe.exe", L"NuvraXpProbe.exe");
  ASSERT_TRUE(folder.Copied());
  for (const wchar_t* name : kDelayLoadedDlls) ASSERT_TRUE(folder.Plant(name)) << name;

  NativeFirstOverride nativeFirst(L"NuvraXpProbe.exe", {L"gdiplus", L"version"});
  STARTUPINFOW startup = {sizeof(startup)};
  PROCESS_INFORMATION process = {};
  std::wstring command = L"\"" + folder.Program() + L"\"";
  ASSERT_TRUE(CreateProcessW(folder.Program().c_str(), &command[0], nullptr, nullptr, FALSE, 0,
                             nullptr, folder.Dir().c_str(), &startup, &process));
  DWORD exitCode = ~0u;
  if (WaitForSingleObject(process.hProcess, 20000) == WAIT_OBJECT_0)
    GetExitCodeProcess(process.hProcess, &exitCode);
  else
    TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_EQ(0u, exitCode) << "every DLL came from the system folder";
  for (const wchar_t* name : kDelayLoadedDlls)
    EXPECT_FALSE(folder.WasLoaded(name)) << name << " beside the program was loaded";
}

}  // namespace
