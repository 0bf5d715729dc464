// The installation as the window runs it: the step list built from the
// options, a start that happens at most once, the failure marker choosing
// the failure page, and a real installation into a scratch folder that
// ends with the completion caption and the window closing.
#include <gtest/gtest.h>
#include <shlobj.h>

#include "WindowTestSupport.h"
#include "engine/system/ShellFolders.h"
#include "tests/steps/StepTestSupport.h"
#include "ui/window/WindowIds.h"

namespace {

using wintest::MarkerValue;
using wintest::Pump;
using wintest::PumpUntil;
using wintest::ReadMarker;
using wintest::WindowTest;
using wintest::WriteMarker;

struct StepListCase {
  const char* name;
  bool customPage;                 // options set on the custom page, then install-now
  std::vector<int> toggled;        // boxes clicked before the start
  bool browserRunning;
  std::vector<UINT> steps;
};

TEST_F(WindowTest, StepListFollowsTheOptionsInTableOrder) {
  const StepListCase cases[] = {
      {"defaults, one click", false, {}, false, {0, 1, 4, 5, 7, 8}},
      {"defaults, install-now", true, {}, false, {0, 1, 4, 5, 7, 8}},
      {"default browser on", true, {IDC_CHK_DEFAULT_BROWSER}, false, {0, 1, 3, 4, 5, 7, 8}},
      {"desktop off", true, {IDC_CHK_DESKTOP_SHORTCUT}, false, {0, 1, 4, 7, 8}},
      {"taskbar off", true, {IDC_CHK_TASKBAR}, false, {0, 1, 4, 5, 8}},
      {"every box flipped", true,
       {IDC_CHK_DEFAULT_BROWSER, IDC_CHK_DESKTOP_SHORTCUT, IDC_CHK_TASKBAR,
        IDC_CHK_USER_EXPERIENCE, IDC_CHK_GAME_PORTAL},
       false, {0, 1, 3, 4, 8}},
      {"browser running", false, {}, true, {9, 0, 1, 4, 5, 7, 8}},
  };
  for (const StepListCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    UseInstallDir(UnusableInstallDir());
    HANDLE browser = nullptr;
    if (c.browserRunning) {
      browser = CreateMutexW(nullptr, FALSE, L"NuvraBrowser.exe");
      Tick(TIMER_BROWSER_PROBE);
      ASSERT_TRUE(ui_->m_browserRunning);
      ASSERT_TRUE(IsWindowVisible(ui_->m_hRunningWarning));
    }
    if (c.customPage) Click(IDC_CUSTOM_INSTALL);
    for (int box : c.toggled) Click(box);
    Click(c.customPage ? IDC_INSTALL_NOW : IDC_INSTALL);
    ASSERT_TRUE(PumpUntil([&] { return ui_->m_showInstalling || ui_->m_showFailAdvice; }));

    // The window is back on the 400-pixel main page with every button gone.
    EXPECT_FALSE(ui_->m_customPage);
    EXPECT_EQ(400, WindowRect().bottom - WindowRect().top);
    Paint();
    const int hidden[] = {IDC_INSTALL, IDC_CUSTOM_INSTALL, IDC_CHK_LICENSE, IDC_LBL_LICENSE,
                          IDC_INSTALL_NOW, IDC_BACK};
    for (int id : hidden) EXPECT_FALSE(Visible(id)) << id;
    EXPECT_FALSE(IsWindowVisible(ui_->m_hRunningWarning));

    EXPECT_EQ(c.steps, JoinAndReadSteps());
    // The first step into a folder under a file fails: the advice page.
    EXPECT_TRUE(PumpUntil([&] { return ui_->m_showFailAdvice != FALSE; }));
    EXPECT_TRUE(Visible(IDC_CLOSE));
    EXPECT_TRUE(Visible(IDC_MINIMIZE));
    EXPECT_FALSE(ui_->m_showInstalling);
    if (browser) CloseHandle(browser);
  }
}

// A second start in the same process is ignored: no second worker on the
// same list, no thread handle lost.  Seen from outside, a second worker
// would report a second failure, which would turn the advice page into the
// feedback page.
TEST_F(WindowTest, AnInstallationStartsAtMostOnce) {
  const struct {
    const char* name;
    std::vector<int> clicks;
  } cases[] = {
      {"one-click install twice", {IDC_INSTALL, IDC_INSTALL}},
      {"install-now double-clicked", {IDC_CUSTOM_INSTALL, IDC_INSTALL_NOW, IDC_INSTALL_NOW}},
      {"install-now clicked three times",
       {IDC_CUSTOM_INSTALL, IDC_INSTALL_NOW, IDC_INSTALL_NOW, IDC_INSTALL_NOW}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    UseInstallDir(UnusableInstallDir());
    // The clicks arrive before any of the posted commands is handled, as a
    // quick double-click's do.
    for (int id : c.clicks) PostMessageW(Main(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    HANDLE first = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
      first = CSetupLogic::GetInstance()->m_hWorkerThread;
      return first != nullptr;
    }));
    Pump();
    EXPECT_EQ(first, CSetupLogic::GetInstance()->m_hWorkerThread);
    EXPECT_EQ((std::vector<UINT>{0, 1, 4, 5, 7, 8}), JoinAndReadSteps());
    EXPECT_TRUE(PumpUntil([&] { return ui_->m_showFailAdvice != FALSE; }));
    Pump();
    EXPECT_FALSE(ui_->m_showFailFeedback);
    const MarkerValue marker = ReadMarker();
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), marker.type);
    EXPECT_EQ(1u, marker.number);
    // The page stays the failure page: no main-page control came back.
    Paint();
    EXPECT_FALSE(Visible(IDC_INSTALL));
    EXPECT_FALSE(Visible(IDC_CUSTOM_INSTALL));
    EXPECT_FALSE(ui_->m_customPage);
  }
}

struct Report {
  WPARAM step;
  LPARAM result;
};

struct MarkerCase {
  const char* name;
  MarkerValue before;
  std::vector<Report> reports;
  bool advice, feedback, done;
  MarkerValue after;
};

TEST_F(WindowTest, FailureMarkerChoosesTheFailurePageAndCompletionDeletesIt) {
  const MarkerValue absent = {REG_NONE, 0, nullptr};
  const MarkerValue one = {REG_DWORD, 1, nullptr};
  const MarkerCase cases[] = {
      {"first failure", absent, {{0, -1}}, true, false, false, one},
      {"DWORD 0 counts as absent", {REG_DWORD, 0, nullptr}, {{0, -1}}, true, false, false, one},
      {"REG_SZ counts as absent", {REG_SZ, 0, L"1"}, {{0, -1}}, true, false, false, one},
      {"second failure", one, {{0, -1}}, false, true, false, one},
      {"any non-zero DWORD", {REG_DWORD, 7, nullptr}, {{3, -1}}, false, true, false,
       {REG_DWORD, 7, nullptr}},
      {"other successes change nothing", one, {{0, 0}, {4, 0}, {8, 0}}, false, false, false, one},
      {"completion deletes it", one, {{0, 0}, {1, 0}}, false, false, true, absent},
      {"completion deletes a REG_SZ", {REG_SZ, 0, L"x"}, {{1, 0}}, false, false, true, absent},
      {"later failure after completion", one, {{1, 0}, {8, -1}}, true, false, false, one},
  };
  for (const MarkerCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    WriteMarker(c.before);
    ui_->m_showInstalling = TRUE;
    for (const Report& r : c.reports) SendMessageW(Main(), WM_SETUP_STEP_RESULT, r.step, r.result);
    EXPECT_EQ(c.advice, ui_->m_showFailAdvice != FALSE);
    EXPECT_EQ(c.feedback, ui_->m_showFailFeedback != FALSE);
    EXPECT_EQ(c.done, ui_->m_showDone != FALSE);
    const MarkerValue after = ReadMarker();
    EXPECT_EQ(c.after.type, after.type);
    EXPECT_EQ(c.after.number, after.number);
  }
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Only what this test's installation created is removed again.
class ProgramsLinksGuard {
 public:
  ProgramsLinksGuard() {
    GetShellFolderPath(CSIDL_PROGRAMS, &programs_);
    link_ = programs_ + L"\\Nuvra游戏浏览器.lnk";
    group_ = programs_ + L"\\Nuvra软件中心";
    linkExisted_ = Exists(link_);
    groupExisted_ = Exists(group_);
  }
  ~ProgramsLinksGuard() {
    if (!linkExisted_) DeleteFileW(link_.c_str());
    if (!groupExisted_) steptest::RemoveTree(group_);
  }
  const std::wstring& Link() const { return link_; }

 private:
  std::wstring programs_, link_, group_;
  bool linkExisted_, groupExisted_;
};

TEST_F(WindowTest, ARealInstallationShowsTheCompletionAndClosesTwoSecondsLater) {
  steptest::UninstallEntryGuard uninstallEntry;
  ProgramsLinksGuard links;
  WriteMarker({REG_DWORD, 1, nullptr});
  const std::wstring dir = scratch_ + L"\\Nuvra\\NuvraBrowser\\";
  UseInstallDir(dir);
  Click(IDC_CUSTOM_INSTALL);
  Click(IDC_CHK_DESKTOP_SHORTCUT);  // no desktop or Quick Launch link
  Click(IDC_CHK_TASKBAR);
  Click(IDC_BACK);
  HWND window = Main();

  Click(IDC_INSTALL);
  EXPECT_TRUE(ui_->m_showInstalling);
  const int hidden[] = {IDC_INSTALL, IDC_CUSTOM_INSTALL, IDC_CHK_LICENSE, IDC_LBL_LICENSE,
                        IDC_CLOSE, IDC_MINIMIZE};
  for (int id : hidden) EXPECT_FALSE(Visible(id)) << id;

  // Seen at the report that completes the installation: the caption
  // switches and the marker is gone.
  bool sawDone = false;
  MarkerValue markerAtDone = {};
  ASSERT_TRUE(PumpUntil([&] {
    if (ui_->m_showDone && !sawDone) {
      sawDone = true;
      markerAtDone = ReadMarker();
    }
    return sawDone || ui_->m_showFailAdvice != FALSE || ui_->m_showFailFeedback != FALSE;
  }, 30000));
  const DWORD doneAt = GetTickCount();
  ASSERT_TRUE(ui_->m_showDone);
  EXPECT_FALSE(ui_->m_showInstalling);
  EXPECT_EQ(static_cast<DWORD>(REG_NONE), markerAtDone.type);

  ASSERT_TRUE(PumpUntil([&] { return !IsWindow(window); }, 10000));
  EXPECT_GE(GetTickCount() - doneAt, 1900u) << "closed two seconds after the report";
  EXPECT_EQ(0, QuitCode());
  EXPECT_FALSE(ui_->m_showFailAdvice) << "every step succeeded";

  EXPECT_EQ((std::vector<UINT>{0, 1, 4, 8}), JoinAndReadSteps());
  EXPECT_TRUE(Exists(dir + L"NuvraBrowser.exe"));
  EXPECT_TRUE(Exists(dir + L"res\\start.html"));
  EXPECT_TRUE(Exists(links.Link()));
  bool launched = false;
  for (const wintest::ShellStart& s : wintest::g_shellStarts)
    launched |= s.file == dir + L"NuvraBrowser.exe" && s.params == L"-Setup";
  EXPECT_TRUE(launched);
}

}  // namespace
