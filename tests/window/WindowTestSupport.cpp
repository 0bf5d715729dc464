#include "WindowTestSupport.h"

#include "engine/system/ShellLaunch.h"
#include "tests/steps/StepTestSupport.h"
#include "ui/window/FailureMarker.h"
#include "ui/window/MainWindow.h"
#include "ui/window/WindowIds.h"

namespace wintest {

std::vector<ShellStart> g_shellStarts;

namespace {

int g_quitCode = -1;

BOOL WINAPI RecordStart(SHELLEXECUTEINFOW* info) {
  g_shellStarts.push_back({info->lpFile ? info->lpFile : L"",
                           info->lpParameters ? info->lpParameters : L""});
  return TRUE;
}

HINSTANCE WINAPI RecordPin(HWND, const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*,
                           int) {
  return reinterpret_cast<HINSTANCE>(42);
}

void DeleteMarker() {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kFailureMarkerKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
    RegDeleteValueW(key, kFailureMarkerValue);
    RegCloseKey(key);
  }
}

}  // namespace

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      g_quitCode = static_cast<int>(msg.wParam);
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    Pump();
    if (done()) return true;
    if (GetTickCount() - start >= timeoutMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

void WindowTest::SetUp() {
  g_shellExecuteEx = &RecordStart;
  g_shellExecute = &RecordPin;
  g_shellStarts.clear();
  g_quitCode = -1;
  DeleteMarker();
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  scratch_ = std::wstring(temp) + L"nuvra-window-test-" + std::to_wstring(GetCurrentProcessId());
  steptest::RemoveTree(scratch_);
  CreateDirectoryW(scratch_.c_str(), nullptr);

  ui_ = CSetupUI::GetInstance();
  ASSERT_NE(nullptr, ui_);
  ui_->CreateResources();
  ASSERT_TRUE(CreateMainWindow(GetModuleHandleW(nullptr)));
  Paint();
}

void WindowTest::TearDown() {
  if (ui_ && ui_->m_hMainWnd && IsWindow(ui_->m_hMainWnd)) DestroyWindow(ui_->m_hMainWnd);
  CSetupLogic* logic = CSetupLogic::GetInstance();
  logic->JoinWorker();
  CSetupLogic::DestroyInstance();
  Pump();
  if (CSetupUI* ui = CSetupUI::GetInstance()) ui->Release();
  CSetupUI::DestroyInstance();
  DeleteMarker();
  steptest::RemoveTree(scratch_);
  g_shellExecuteEx = &ShellExecuteExW;
  g_shellExecute = &ShellExecuteW;
}

void WindowTest::Click(int id) {
  SendMessageW(Main(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(Control(id)));
}

void WindowTest::Tick(UINT_PTR timer) { SendMessageW(Main(), WM_TIMER, timer, 0); }

void WindowTest::Paint() {
  RedrawWindow(Main(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Pump();
}

bool WindowTest::IsChecked(int boxId) const {
  return SendMessageW(Control(boxId), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void WindowTest::UseInstallDir(const std::wstring& dir) {
  SetWindowTextW(ui_->m_hDirEdit, dir.c_str());
  ui_->m_dirOk = TRUE;
}

std::wstring WindowTest::UnusableInstallDir() {
  const std::wstring file = scratch_ + L"\\not-a-folder";
  steptest::WriteTextFile(file, "x");
  return file + L"\\Nuvra\\";
}

std::vector<UINT> WindowTest::JoinAndReadSteps() {
  CSetupLogic* logic = CSetupLogic::GetInstance();
  logic->JoinWorker();
  // The worker clears the count when it ends; the entries stay.  Unused
  // slots have no method.
  std::vector<UINT> ids;
  for (UINT i = 0; i < CSetupLogic::kStepCapacity && logic->m_steps[i].run; ++i)
    ids.push_back(logic->m_steps[i].id);
  return ids;
}

RECT WindowTest::WindowRect() const {
  RECT rect = {};
  GetWindowRect(Main(), &rect);
  return rect;
}

int WindowTest::QuitCode() const { return g_quitCode; }

// The page outline: a rectangle of the page's size with its corner pixels
// cut off.
bool HasPageOutline(HWND window, int width, int height) {
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  RECT box = {};
  const bool same = GetWindowRgn(window, region) != ERROR && GetRgnBox(region, &box) &&
                    box.left == 0 && box.top == 0 && box.right == width && box.bottom == height &&
                    !PtInRegion(region, 0, 0) && !PtInRegion(region, width - 1, height - 1) &&
                    PtInRegion(region, width / 2, 0) && PtInRegion(region, width / 2, height - 1) &&
                    PtInRegion(region, 0, height / 2) && PtInRegion(region, width - 1, height / 2);
  DeleteObject(region);
  return same;
}

void WriteMarker(const MarkerValue& value) {
  HKEY key;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, kFailureMarkerKey, 0, nullptr, 0,
                                           KEY_SET_VALUE, nullptr, &key, nullptr));
  RegDeleteValueW(key, kFailureMarkerValue);
  if (value.type == REG_DWORD) {
    RegSetValueExW(key, kFailureMarkerValue, 0, REG_DWORD,
                   reinterpret_cast<const BYTE*>(&value.number), sizeof(value.number));
  } else if (value.type == REG_SZ) {
    RegSetValueExW(key, kFailureMarkerValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.text),
                   (lstrlenW(value.text) + 1) * sizeof(wchar_t));
  }
  RegCloseKey(key);
}

MarkerValue ReadMarker() {
  MarkerValue read = {REG_NONE, 0, nullptr};
  BYTE data[64] = {};
  DWORD size = sizeof(data);
  DWORD type = REG_NONE;
  if (RegGetValueW(HKEY_CURRENT_USER, kFailureMarkerKey, kFailureMarkerValue, RRF_RT_ANY, &type,
                   data, &size) != ERROR_SUCCESS)
    return read;
  read.type = type;
  if (type == REG_DWORD) read.number = *reinterpret_cast<DWORD*>(data);
  return read;
}

}  // namespace wintest
