// NuvraSetup.exe's start and end as a process: the single-instance guard,
// the compatibility mark and the exit code, run for real under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "SetupProcess.h"

namespace {

const wchar_t kPersistedKey[] =
    L"Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Compatibility Assistant\\Persisted";
const wchar_t kWindowTitle[] = L"Nuvra游戏浏览器安装/卸载程序";

using shelltest::SetupPath;
using shelltest::SetupProcess;
using shelltest::SetupRun;
using shelltest::WaitPumping;

// Runs NuvraSetup.exe; when `closeWindow`, waits for its window and closes it.
SetupRun RunSetup(bool closeWindow) {
  SetupRun run;
  SetupProcess setup;
  if (closeWindow) {
    HWND window = setup.Window();
    run.showedWindow = window != nullptr;
    if (window) SetupProcess::Close(window);
  }
  run.exitCode = setup.ExitCode();
  return run;
}

bool ReadMark(DWORD* value) {
  DWORD size = sizeof(*value);
  DWORD type = 0;
  return RegGetValueW(HKEY_CURRENT_USER, kPersistedKey, SetupPath().c_str(), RRF_RT_ANY, &type,
                      value, &size) == ERROR_SUCCESS &&
         type == REG_DWORD;
}

void DeleteMark() {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kPersistedKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
    RegDeleteValueW(key, SetupPath().c_str());
    RegCloseKey(key);
  }
}

bool KeyExists() {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kPersistedKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// The assistant's key as a machine that has run other programs has it, with
// no mark for us yet.
bool CreateKeyWithoutMark() {
  HKEY key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kPersistedKey, 0, nullptr, 0, KEY_READ, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  DeleteMark();
  return true;
}

TEST(SetupProcess, FirstCopyMarksItsPathAndExitsWithZero) {
  ASSERT_TRUE(CreateKeyWithoutMark());

  const SetupRun run = RunSetup(true);
  EXPECT_TRUE(run.showedWindow);
  EXPECT_EQ(0u, run.exitCode);
  DWORD mark = 0;
  ASSERT_TRUE(ReadMark(&mark));
  EXPECT_EQ(1u, mark);
  DeleteMark();
}

TEST(SetupProcess, MissingCompatibilityKeyIsNotCreated) {
  RegDeleteKeyW(HKEY_CURRENT_USER, kPersistedKey);
  ASSERT_FALSE(KeyExists());
  EXPECT_EQ(0u, RunSetup(true).exitCode);
  EXPECT_FALSE(KeyExists());
}

TEST(SetupProcess, SecondCopyRestoresTheFirstWindowAndTouchesNothing) {
  ASSERT_TRUE(CreateKeyWithoutMark());

  // Play the first copy: hold the mutex and show a minimised window with
  // the installer's title.
  HANDLE mutex = CreateMutexW(nullptr, TRUE, L"NuvraBrowserSetup");
  ASSERT_NE(nullptr, mutex);
  HWND first = CreateWindowExW(0, L"STATIC", kWindowTitle, WS_OVERLAPPEDWINDOW, 10, 10, 200, 100,
                               nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, first);
  ShowWindow(first, SW_SHOWMINIMIZED);
  ASSERT_TRUE(IsIconic(first));

  EXPECT_EQ(0u, RunSetup(false).exitCode);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_FALSE(IsIconic(first));
  EXPECT_TRUE(IsWindowVisible(first));
  DWORD mark = 0;
  EXPECT_FALSE(ReadMark(&mark)) << "a second copy must not write the mark";

  // Without a window to find, a second copy still just ends with 0.
  DestroyWindow(first);
  EXPECT_EQ(0u, RunSetup(false).exitCode);
  CloseHandle(mutex);
}

TEST(SetupProcess, SecondRealCopyRestoresTheFirstCopysWindowAndEndsWithZero) {
  SetupProcess first;
  HWND window = first.Window();
  ASSERT_NE(nullptr, window);
  ShowWindow(window, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(window));

  EXPECT_EQ(0u, RunSetup(false).exitCode);
  EXPECT_FALSE(IsIconic(window));
  EXPECT_TRUE(IsWindowVisible(window));
  RECT r = {};
  GetWindowRect(window, &r);
  EXPECT_EQ(600, r.right - r.left);
  EXPECT_EQ(400, r.bottom - r.top);

  SetupProcess::Close(window);
  EXPECT_EQ(0u, first.ExitCode());
}

}  // namespace
