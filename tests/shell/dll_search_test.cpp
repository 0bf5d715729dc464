// The entry point's DLL search restriction, run for real under Wine: a DLL
// planted beside the program or in its current directory is found by name
// before the restriction and not after it, while GDI+, the skin decoder,
// the shell folders, shell links and shell starts keep working.
#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>

#include "engine/steps/CreateShortcut.h"
#include "engine/system/ShellFolders.h"
#include "engine/system/ShellLaunch.h"
#include "shell/DllSearchOrder.h"
#include "ui/CSetupUI.h"

namespace {

std::wstring ExeDir() {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self);
  return path.substr(0, path.find_last_of(L'\\') + 1);
}

std::wstring ScratchDir() {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  std::wstring dir = std::wstring(temp) + L"nuvra-dll-search-" +
                     std::to_wstring(GetCurrentProcessId()) + L"\\";
  CreateDirectoryW(dir.c_str(), nullptr);
  return dir;
}

// Where a planted DLL waits, and the name it is loaded by.
struct PlantedDll {
  const char* where;
  std::wstring name;
};

bool LoadsByName(const std::wstring& name) {
  HMODULE module = LoadLibraryW(name.c_str());
  if (!module) return false;
  FreeLibrary(module);
  return true;
}

// The search can be restricted only once per process, so one test shows
// both sides: every planted DLL loads before, none after.
TEST(DllSearchOrder, PlantedDllsAreFoundBeforeTheRestrictionAndNotAfter) {
  const std::wstring scratch = ScratchDir();
  const std::wstring inCurrentDir = L"nuvra_planted_cwd.dll";
  ASSERT_TRUE(CopyFileW((ExeDir() + L"nuvra_planted.dll").c_str(),
                        (scratch + inCurrentDir).c_str(), FALSE));
  wchar_t previousDir[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, previousDir);
  ASSERT_TRUE(SetCurrentDirectoryW(scratch.c_str()));

  const PlantedDll planted[] = {
      {"beside the program", L"nuvra_planted.dll"},
      {"in the current directory", inCurrentDir},
  };
  for (const PlantedDll& dll : planted)
    EXPECT_TRUE(LoadsByName(dll.name)) << dll.where << ": the default search finds it";

  EXPECT_TRUE(RestrictDllSearchToSystem()) << "Wine offers SetDefaultDllDirectories";
  for (const PlantedDll& dll : planted) {
    EXPECT_FALSE(LoadsByName(dll.name)) << dll.where;
    EXPECT_EQ(ERROR_MOD_NOT_FOUND, GetLastError()) << dll.where;
  }
  // A system DLL that nothing has loaded yet still comes from the system.
  HMODULE system = LoadLibraryW(L"msimg32.dll");
  EXPECT_NE(nullptr, system);
  if (system) FreeLibrary(system);

  SetCurrentDirectoryW(previousDir);
  DeleteFileW((scratch + inCurrentDir).c_str());
  RemoveDirectoryW(scratch.c_str());
}

TEST(DllSearchOrder, GdiplusAndTheShellWorkUnderTheRestriction) {
  RestrictDllSearchToSystem();  // again: a second call changes nothing

  // GDI+ starts and decodes a skin PNG (through its codecs, loaded now).
  CSetupUI* ui = CSetupUI::GetInstance();
  ASSERT_NE(nullptr, ui);
  ASSERT_NE(0u, ui->m_gdiplusToken);
  Gdiplus::Image* background = nullptr;
  ASSERT_TRUE(LoadSkinImage(GetModuleHandleW(nullptr), IDP_BACKGROUND, &background));
  EXPECT_EQ(600u, ImageWidth(background));
  EXPECT_EQ(400u, ImageHeight(background));
  ReleaseSkinImage(&background);
  CSetupUI::DestroyInstance();

  // Shell folders, a shell link (an in-process COM server) and a shell start.
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  std::wstring programs;
  EXPECT_TRUE(GetShellFolderPath(CSIDL_PROGRAMS, &programs));
  EXPECT_FALSE(programs.empty());

  const std::wstring scratch = ScratchDir();
  const std::wstring link = scratch + L"probe.lnk";
  EXPECT_EQ(1, CreateShortcut(L"probe", (ExeDir() + L"dll_search_test.exe").c_str(), link.c_str()));
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(link.c_str()));
  DeleteFileW(link.c_str());
  RemoveDirectoryW(scratch.c_str());

  wchar_t cmd[MAX_PATH] = {};
  GetSystemDirectoryW(cmd, MAX_PATH);
  lstrcatW(cmd, L"\\cmd.exe");
  EXPECT_EQ(1, ShellOpenFile(cmd, L"/c exit 0"));
  CoUninitialize();
}

}  // namespace
