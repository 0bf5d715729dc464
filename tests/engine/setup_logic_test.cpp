// CSetupLogic and the install worker, run for real on Windows threads and
// a real window's message queue.
// CoGetApartmentType is declared from Windows 7's headers on; the tests run
// on a newer system than the product asks for.
#define NTDDI_VERSION 0x06010000
#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>

#include <string>
#include <vector>

#include "engine/CSetupLogic.h"

namespace {

// A CSetupLogic whose extra steps record their calls.
class RecordingLogic : public CSetupLogic {
 public:
  int Succeed() { calls.push_back(L's'); return 1; }
  int Fail() { calls.push_back(L'f'); SetLastError(ERROR_ACCESS_DENIED); return 0; }
  std::wstring calls;
};

// A step that waits until the test lets it go, to hold a worker running.
class BlockingLogic : public RecordingLogic {
 public:
  BlockingLogic()
      : entered(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        release(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~BlockingLogic() {
    CloseHandle(entered);
    CloseHandle(release);
  }
  int Block() {
    InterlockedIncrement(&blocked);
    SetEvent(entered);
    WaitForSingleObject(release, 10000);
    return 1;
  }
  HANDLE entered;
  HANDLE release;
  LONG blocked = 0;
};

InstallStep MakeStep(UINT id, int (RecordingLogic::*run)()) {
  return InstallStep{id, static_cast<int (CSetupLogic::*)()>(run)};
}

struct Report {
  WPARAM id;
  LPARAM result;
};

// A message-only window that collects WM_SETUP_STEP_RESULT reports.
class ReportSink {
 public:
  ReportSink() {
    hwnd_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                            nullptr, nullptr, nullptr);
  }
  ~ReportSink() { DestroyWindow(hwnd_); }
  HWND hwnd() const { return hwnd_; }
  std::vector<Report> Drain() {
    std::vector<Report> out;
    MSG msg;
    while (PeekMessageW(&msg, hwnd_, WM_SETUP_STEP_RESULT, WM_SETUP_STEP_RESULT, PM_REMOVE))
      out.push_back({msg.wParam, msg.lParam});
    return out;
  }

 private:
  HWND hwnd_;
};

DWORD RunOnWorkerThread(CSetupLogic* logic) {
  EXPECT_TRUE(logic->StartWorker());
  HANDLE thread = logic->m_hWorkerThread;
  WaitForSingleObject(thread, INFINITE);
  DWORD code = 0;
  GetExitCodeThread(thread, &code);
  logic->JoinWorker();
  return code;
}

TEST(InstallWorker, EmptyListPostsNothing) {
  ReportSink sink;
  RecordingLogic logic;
  logic.m_hNotifyWnd = sink.hwnd();
  EXPECT_EQ(0u, RunOnWorkerThread(&logic));
  EXPECT_TRUE(sink.Drain().empty());
}

// Messages that were posted to the calling thread itself (no window): what
// a post to a null notify window would leave there.
std::vector<Report> DrainThreadReports() {
  std::vector<Report> out;
  MSG msg;
  while (PeekMessageW(&msg, reinterpret_cast<HWND>(-1), WM_SETUP_STEP_RESULT,
                      WM_SETUP_STEP_RESULT, PM_REMOVE))
    out.push_back({msg.wParam, msg.lParam});
  return out;
}

// Run on the test's own thread, which has no COM: a null argument returns
// 87 before anything else, so the thread is left without COM and with no
// report in its queue.
TEST(InstallWorker, NullArgumentIsInvalidParameter) {
  DrainThreadReports();
  EXPECT_EQ(87u, InstallWorkerProc(nullptr));
  EXPECT_TRUE(DrainThreadReports().empty());
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  EXPECT_EQ(S_OK, com) << "the worker left COM initialised on the thread";
  if (SUCCEEDED(com)) CoUninitialize();
}

// A thread that is already a single-threaded apartment cannot join the
// multithreaded one; the worker must then leave the thread's COM alone
// instead of undoing an initialisation that is not its own.
TEST(InstallWorker, FailedComInitialisationIsNotUndone) {
  ASSERT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  ReportSink sink;
  RecordingLogic logic;
  logic.m_hNotifyWnd = sink.hwnd();
  logic.m_steps[logic.m_stepCount++] = MakeStep(3, &RecordingLogic::Succeed);
  EXPECT_EQ(0u, InstallWorkerProc(&logic));
  EXPECT_EQ(L"s", logic.calls);
  // Still initialised once: initialising again only counts up.
  const HRESULT again = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  EXPECT_EQ(S_FALSE, again) << "the worker uninitialised the thread's own COM";
  if (SUCCEEDED(again)) CoUninitialize();
  CoUninitialize();
}

// One worker per instance: a second start while the first runs is refused
// (ERROR_BUSY) and the first worker's handle stays; the list runs once.
TEST(InstallWorker, SecondStartWhileRunningIsRefused) {
  ReportSink sink;
  BlockingLogic logic;
  logic.m_hNotifyWnd = sink.hwnd();
  logic.m_steps[logic.m_stepCount++] =
      InstallStep{8, static_cast<int (CSetupLogic::*)()>(&BlockingLogic::Block)};
  ASSERT_TRUE(logic.StartWorker());
  const HANDLE first = logic.m_hWorkerThread;
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(logic.entered, 5000));

  SetLastError(0);
  EXPECT_FALSE(logic.StartWorker());
  EXPECT_EQ(static_cast<DWORD>(ERROR_BUSY), GetLastError());
  EXPECT_EQ(first, logic.m_hWorkerThread);

  SetEvent(logic.release);
  logic.JoinWorker();
  EXPECT_EQ(1, logic.blocked);
  EXPECT_EQ(1u, sink.Drain().size());

  // Once joined, the instance may run a list again.
  EXPECT_EQ(0u, RunOnWorkerThread(&logic));
}

TEST(InstallWorker, FirstFailureStopsTheRunWithOneReport) {
  ReportSink sink;
  RecordingLogic logic;
  logic.m_hNotifyWnd = sink.hwnd();
  logic.m_steps[0] = MakeStep(4, &RecordingLogic::Fail);
  logic.m_steps[1] = MakeStep(5, &RecordingLogic::Succeed);
  logic.m_stepCount = 2;
  EXPECT_EQ(0u, RunOnWorkerThread(&logic));
  std::vector<Report> reports = sink.Drain();
  ASSERT_EQ(1u, reports.size());
  EXPECT_EQ(4u, reports[0].id);
  EXPECT_EQ(-1, reports[0].result);
  EXPECT_EQ(L"f", logic.calls);
  EXPECT_EQ(0u, logic.m_stepCount);
}

TEST(InstallWorker, SucceedingStepsReportInListOrder) {
  ReportSink sink;
  RecordingLogic logic;
  logic.m_hNotifyWnd = sink.hwnd();
  const UINT ids[] = {7, 3, 5};
  for (UINT id : ids) logic.m_steps[logic.m_stepCount++] = MakeStep(id, &RecordingLogic::Succeed);
  EXPECT_EQ(0u, RunOnWorkerThread(&logic));
  std::vector<Report> reports = sink.Drain();
  ASSERT_EQ(3u, reports.size());
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(ids[i], reports[i].id);
    EXPECT_EQ(0, reports[i].result);
  }
  EXPECT_EQ(L"sss", logic.calls);
  EXPECT_EQ(0u, logic.m_stepCount);
}

// A step that reads the COM apartment of the thread it runs on.
class ApartmentLogic : public CSetupLogic {
 public:
  int Read() {
    read = CoGetApartmentType(&type, &qualifier);
    return 1;
  }
  HRESULT read = E_FAIL;
  APTTYPE type = APTTYPE_CURRENT;
  APTTYPEQUALIFIER qualifier = APTTYPEQUALIFIER_NONE;
};

// The steps run in the multithreaded apartment that the worker itself
// joined (not one it merely finds in the process): the shell link object
// of the shortcut steps is created and used there.
TEST(InstallWorker, StepsRunInTheWorkersOwnMultithreadedApartment) {
  ReportSink sink;
  ApartmentLogic logic;
  logic.m_hNotifyWnd = sink.hwnd();
  logic.m_steps[logic.m_stepCount++] =
      InstallStep{STEP_START_MENU_SHORTCUTS, static_cast<int (CSetupLogic::*)()>(&ApartmentLogic::Read)};
  EXPECT_EQ(0u, RunOnWorkerThread(&logic));
  ASSERT_EQ(S_OK, logic.read) << "no COM on the worker";
  EXPECT_EQ(APTTYPE_MTA, logic.type);
  EXPECT_EQ(APTTYPEQUALIFIER_NONE, logic.qualifier);
}

// Each table entry carries its own id and its own step, and a list copied
// from the table reports the table ids, not the positions in the list.
TEST(InstallWorker, ListCopiedFromTheTableKeepsTableIds) {
  typedef int (CSetupLogic::*StepMethod)();
  const StepMethod methods[INSTALL_STEP_COUNT] = {
      &CSetupLogic::StepExtractPackage,     &CSetupLogic::StepWriteUninstallEntry,
      &CSetupLogic::StepEmpty,              &CSetupLogic::StepSetDefaultBrowser,
      &CSetupLogic::StepStartMenuShortcuts, &CSetupLogic::StepDesktopShortcut,
      &CSetupLogic::StepGamePortalShortcut, &CSetupLogic::StepQuickLaunchShortcut,
      &CSetupLogic::StepLaunchBrowser,      &CSetupLogic::StepCloseRunningBrowser,
  };
  for (UINT id = 0; id < INSTALL_STEP_COUNT; ++id) {
    EXPECT_EQ(id, g_installStepTable[id].id);
    EXPECT_TRUE(g_installStepTable[id].run == methods[id]) << "entry " << id << " runs another step";
  }

  ReportSink sink;
  RecordingLogic logic;
  logic.m_hNotifyWnd = sink.hwnd();
  const UINT ids[] = {STEP_CLOSE_RUNNING_BROWSER, STEP_EXTRACT_PACKAGE,
                      STEP_WRITE_UNINSTALL_ENTRY};
  for (UINT id : ids) ASSERT_TRUE(logic.AddStep(id));
  for (UINT i = 0; i < 3; ++i) {
    EXPECT_EQ(ids[i], logic.m_steps[i].id);
    EXPECT_TRUE(logic.m_steps[i].run == methods[ids[i]]) << "slot " << i;
    // Run a recording step in its place: the real ones would change this
    // machine.
    logic.m_steps[i].run = static_cast<StepMethod>(&RecordingLogic::Succeed);
  }
  EXPECT_EQ(0u, RunOnWorkerThread(&logic));
  std::vector<Report> reports = sink.Drain();
  ASSERT_EQ(3u, reports.size());
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(ids[i], reports[i].id);
}

// The list has room for 100 steps of the ten in the table; anything else
// is refused instead of written past the table or the list.
TEST(SetupLogic, AddStepRefusesUnknownIdsAndAFullList) {
  const UINT capacity = CSetupLogic::kStepCapacity;
  CSetupLogic logic;
  EXPECT_FALSE(logic.AddStep(INSTALL_STEP_COUNT));
  EXPECT_EQ(0u, logic.m_stepCount);
  for (UINT i = 0; i < capacity; ++i) ASSERT_TRUE(logic.AddStep(i % 10));
  EXPECT_FALSE(logic.AddStep(STEP_EMPTY));
  EXPECT_EQ(capacity, logic.m_stepCount);
  EXPECT_EQ(9u, logic.m_steps[99].id);
}

TEST(SetInstallDir, AppendsABackslashOnlyWhenNeeded) {
  struct Case { const wchar_t* in; const wchar_t* out; };
  const Case cases[] = {
      {L"C:\\Nuvra", L"C:\\Nuvra\\"},
      {L"C:\\Nuvra\\", L"C:\\Nuvra\\"},
      {L"C:/Nuvra/", L"C:/Nuvra/"},
      {L"", L"\\"},
  };
  for (const Case& c : cases) {
    CSetupLogic logic;
    logic.SetInstallDir(c.in);
    EXPECT_EQ(std::wstring(c.out), logic.m_installDir) << c.in;
  }
  CSetupLogic logic;
  logic.SetInstallDir(L"D:\\Games");
  logic.SetInstallDir(nullptr);
  EXPECT_EQ(L"D:\\Games\\", logic.m_installDir);
}

TEST(SetupLogic, GetInstanceIsASingletonUntilDestroyed) {
  CSetupLogic* first = CSetupLogic::GetInstance();
  EXPECT_EQ(first, CSetupLogic::GetInstance());
  EXPECT_EQ(0u, first->m_stepCount);
  EXPECT_TRUE(first->m_installDir.empty());
  EXPECT_EQ(nullptr, first->m_hWorkerThread);
  CSetupLogic::DestroyInstance();
  CSetupLogic* second = CSetupLogic::GetInstance();
  EXPECT_NE(nullptr, second);
  CSetupLogic::DestroyInstance();
}

std::wstring TempDir() {
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  std::wstring dir = std::wstring(base) + L"nuvra_setup_logic_test\\";
  CreateDirectoryW(dir.c_str(), nullptr);
  return dir;
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void Touch(const std::wstring& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  CloseHandle(h);
}

TEST(SetupLogic, DestructorDeletesTheLeftoverPackageFile) {
  const std::wstring dir = TempDir();
  const std::wstring leftover = dir + L"NuvraBrowserInstallPacket.lzma";
  const std::wstring other = dir + L"SetupPacket.keep";
  Touch(leftover);
  Touch(other);
  {
    CSetupLogic logic;
    logic.SetInstallDir(dir.c_str());
  }
  EXPECT_FALSE(Exists(leftover));
  EXPECT_TRUE(Exists(other));
  DeleteFileW(other.c_str());

  // Never given a directory: the name is taken relative to the current one.
  wchar_t cwd[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, cwd);
  SetCurrentDirectoryW(dir.c_str());
  Touch(leftover);
  { CSetupLogic logic; }
  EXPECT_FALSE(Exists(leftover));
  SetCurrentDirectoryW(cwd);
  RemoveDirectoryW(dir.c_str());
}

}  // namespace
