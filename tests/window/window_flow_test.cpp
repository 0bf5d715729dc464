// The installer window's page flow and input: the licence gate, the check
// box commands, the timers, the running-browser probe, the hand cursor,
// label clicks, the feedback link and dragging from a free spot.
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "ui/window/WebPages.h"
#include "ui/window/WindowIds.h"

namespace {

using wintest::Pump;
using wintest::PumpUntil;
using wintest::WindowTest;

TEST_F(WindowTest, UncheckedLicenceOrRefusedDirectoryMakesInstallAndCustomInert) {
  const struct {
    const char* name;
    bool licence;
    bool dirOk;
    bool fromCustomPage;
    int command;
  } cases[] = {
      {"custom install without licence", false, true, false, IDC_CUSTOM_INSTALL},
      {"install without licence", false, true, false, IDC_INSTALL},
      {"install with a refused directory", true, false, false, IDC_INSTALL},
      {"install-now with a refused directory", true, false, true, IDC_INSTALL_NOW},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    UseInstallDir(UnusableInstallDir());
    ui_->m_dirOk = c.dirOk;
    if (c.fromCustomPage) Click(IDC_CUSTOM_INSTALL);
    if (!c.licence) Click(IDC_CHK_LICENSE);
    EXPECT_EQ(c.licence, IsChecked(IDC_CHK_LICENSE));
    Click(c.command);
    Paint();
    // Nothing changed: the same page, no worker, no caption.
    EXPECT_EQ(c.fromCustomPage, ui_->m_customPage != FALSE);
    EXPECT_EQ(c.fromCustomPage ? 464 : 400, WindowRect().bottom - WindowRect().top);
    EXPECT_EQ(nullptr, CSetupLogic::GetInstance()->m_hWorkerThread);
    EXPECT_FALSE(ui_->m_showInstalling);
    EXPECT_EQ(!c.fromCustomPage, Visible(IDC_INSTALL));
  }
}

// Each box toggles on the page that shows it; the game-portal box, never
// shown, never does.
TEST_F(WindowTest, CheckBoxCommandsToggleTheirBox) {
  const struct {
    int id;
    bool customPage;
    bool toggles;
  } boxes[] = {{IDC_CHK_LICENSE, false, true},         {IDC_CHK_GAME_PORTAL, false, false},
               {IDC_CHK_DESKTOP_SHORTCUT, true, true}, {IDC_CHK_TASKBAR, true, true},
               {IDC_CHK_DEFAULT_BROWSER, true, true},  {IDC_CHK_USER_EXPERIENCE, true, true}};
  for (const auto& box : boxes) {
    if (box.customPage && !ui_->m_customPage) Click(IDC_CUSTOM_INSTALL);
    Paint();
    const bool before = IsChecked(box.id);
    Click(box.id);
    EXPECT_EQ(box.toggles ? !before : before, IsChecked(box.id)) << box.id;
    Click(box.id);
    EXPECT_EQ(before, IsChecked(box.id)) << box.id;
  }
}

TEST_F(WindowTest, HeightRestoreStepsDownThenRestoresTheOutline) {
  const RECT start = WindowRect();
  SetWindowPos(Main(), nullptr, start.left, start.top, 600, 450, SWP_NOZORDER | SWP_NOACTIVATE);
  const int heights[] = {430, 410, 390, 390};
  for (int expected : heights) {
    Tick(TIMER_RESTORE_HEIGHT);
    const RECT r = WindowRect();
    EXPECT_EQ(start.left, r.left);
    EXPECT_EQ(start.top, r.top);
    EXPECT_EQ(600, r.right - r.left);
    EXPECT_EQ(expected, r.bottom - r.top);
  }
  EXPECT_TRUE(wintest::HasPageOutline(Main(), 600, 400));
}

TEST_F(WindowTest, CloseButtonCloseTimerAndSystemCloseEndTheWindowWithQuitZero) {
  const struct {
    const char* name;
    void (*close)(WindowTest* t, HWND window);
  } ways[] = {
      {"close button", [](WindowTest*, HWND w) {
         SendMessageW(w, WM_COMMAND, MAKEWPARAM(IDC_CLOSE, BN_CLICKED), 0);
       }},
      {"close timer", [](WindowTest*, HWND w) { SendMessageW(w, WM_TIMER, TIMER_CLOSE_WINDOW, 0); }},
      {"system close", [](WindowTest*, HWND w) { SendMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    TearDown();
    SetUp();
    HWND window = Main();
    way.close(this, window);
    Pump();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(0, QuitCode());
  }
}

TEST_F(WindowTest, MinimiseButtonMinimisesTheWindow) {
  Click(IDC_MINIMIZE);
  Pump();
  EXPECT_TRUE(IsIconic(Main()));
}

TEST_F(WindowTest, RunningBrowserWarningFollowsTheBrowserMutexes) {
  const wchar_t* const mutexes[] = {L"NuvraBrowser.exe", L"NuvraUpdate.exe"};
  for (const wchar_t* name : mutexes) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
    ASSERT_NE(nullptr, mutex);
    // The probe's own 100 ms timer, not a tick sent by the test.
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(ui_->m_hRunningWarning) != FALSE; }, 3000));
    EXPECT_TRUE(ui_->m_browserRunning);
    CloseHandle(mutex);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(ui_->m_hRunningWarning); }, 3000));
    EXPECT_FALSE(ui_->m_browserRunning);
  }
}

// The window procedure that the test puts over the installer's: it notes
// drag requests and keeps them from entering the system's move loop.
WNDPROC g_installerProc = nullptr;
int g_dragRequests = 0;
LRESULT CALLBACK NoteDrags(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SYSCOMMAND && wParam == (SC_MOVE | HTCAPTION)) {
    ++g_dragRequests;
    return 0;
  }
  return CallWindowProcW(g_installerProc, window, message, wParam, lParam);
}

class WindowInputTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    g_dragRequests = 0;
    g_installerProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(Main(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&NoteDrags)));
  }
  void TearDown() override {
    if (IsWindow(Main()))
      SetWindowLongPtrW(Main(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_installerProc));
    WindowTest::TearDown();
  }
  RECT LabelRect(int id) {
    RECT r = {};
    GetWindowRect(Control(id), &r);
    MapWindowPoints(nullptr, Main(), reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  void Press(int x, int y) { SendMessageW(Main(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
  bool HandAt(int x, int y) {
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    SendMessageW(Main(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    return GetCursor() == ui_->m_hHandCursor;
  }
};

TEST_F(WindowInputTest, FittedLabelsToggleTheirBoxAndABesideClickDrags) {
  Click(IDC_CUSTOM_INSTALL);
  Paint();
  const struct {
    int label;
    int box;
  } fitted[] = {{IDC_LBL_DESKTOP_SHORTCUT, IDC_CHK_DESKTOP_SHORTCUT},
                {IDC_LBL_TASKBAR, IDC_CHK_TASKBAR},
                {IDC_LBL_DEFAULT_BROWSER, IDC_CHK_DEFAULT_BROWSER}};
  for (const auto& f : fitted) {
    SCOPED_TRACE(f.label);
    const RECT r = LabelRect(f.label);
    EXPECT_LT(r.right - r.left, 120) << "shrunk to its text";
    EXPECT_GT(r.right - r.left, 30);
    const bool before = IsChecked(f.box);
    Press((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    EXPECT_EQ(!before, IsChecked(f.box));
    EXPECT_EQ(0, g_dragRequests);
    Press(r.right + 2, (r.top + r.bottom) / 2);
    EXPECT_EQ(!before, IsChecked(f.box)) << "beside the text";
    EXPECT_EQ(1, g_dragRequests);
    g_dragRequests = 0;
  }
  // The user-experience label is no click target.
  const RECT r = LabelRect(IDC_LBL_USER_EXPERIENCE);
  Press(r.left + 10, r.top + 5);
  EXPECT_FALSE(IsChecked(IDC_CHK_USER_EXPERIENCE));
  EXPECT_EQ(1, g_dragRequests);
}

TEST_F(WindowInputTest, LicenceLabelShowsTheHandAndOpensTheLicence) {
  const RECT r = LabelRect(IDC_LBL_LICENSE);
  EXPECT_TRUE(HandAt(r.left + 5, r.top + 5));
  EXPECT_FALSE(HandAt(300, 100));
  Press(r.left + 5, r.top + 5);
  ASSERT_EQ(1u, wintest::g_shellStarts.size());
  EXPECT_EQ(kLicencePageUrl, wintest::g_shellStarts[0].file);
  EXPECT_EQ(L"", wintest::g_shellStarts[0].params);
  EXPECT_TRUE(IsChecked(IDC_CHK_LICENSE)) << "the label opens the page, it does not toggle";
  Press(300, 100);
  EXPECT_EQ(1, g_dragRequests);
}

TEST_F(WindowInputTest, FeedbackLinkReactsOnlyInsideItsMeasuredText) {
  EXPECT_FALSE(HandAt(245, 345)) << "no feedback page yet";
  wintest::WriteMarker({REG_DWORD, 1, nullptr});
  SendMessageW(Main(), WM_SETUP_STEP_RESULT, 0, -1);
  Paint();
  ASSERT_TRUE(ui_->m_showFailFeedback);
  const int w = ui_->m_feedbackWidth;
  const int h = ui_->m_feedbackHeight;
  ASSERT_GT(w, 50);
  ASSERT_GT(h, 5);
  const struct {
    int x, y;
    bool inside;
  } points[] = {{240, 340, true},          {240 + w, 340 + h, true}, {240 + w / 2, 340 + h / 2, true},
                {239, 345, false},         {241 + w, 345, false},    {250, 339, false},
                {250, 341 + h, false}};
  for (const auto& p : points) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    wintest::g_shellStarts.clear();
    g_dragRequests = 0;
    EXPECT_EQ(p.inside, HandAt(p.x, p.y));
    Press(p.x, p.y);
    EXPECT_EQ(p.inside ? 1u : 0u, wintest::g_shellStarts.size());
    if (p.inside && !wintest::g_shellStarts.empty())
      EXPECT_EQ(kForumPageUrl, wintest::g_shellStarts[0].file);
    EXPECT_EQ(p.inside ? 0 : 1, g_dragRequests);
  }
}

}  // namespace
