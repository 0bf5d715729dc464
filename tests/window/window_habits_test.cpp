// The installer window used with ordinary habits: clicks from controls the
// page hides, closing while the installation runs, the keyboard's Tab
// order and keys, the names assistive technology reads, and a directory
// too long for the package's names.
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "ui/window/WindowIds.h"
#include "ui/window/WindowKeyboard.h"

namespace {

using wintest::Pump;
using wintest::PumpUntil;
using wintest::WindowTest;

TEST_F(WindowTest, ControlsCarryTheirLabelsAsWindowText) {
  const struct {
    int id;
    const wchar_t* text;
  } rows[] = {
      {IDC_CLOSE, L"关闭"},          {IDC_MINIMIZE, L"最小化"},
      {IDC_INSTALL, L"一秒安装"},     {IDC_INSTALL_NOW, L"立即安装"},
      {IDC_BACK, L"返回"},           {IDC_CHANGE_DIR, L"更改目录"},
      {IDC_CUSTOM_INSTALL, L"自定义安装"},
      {IDC_CHK_LICENSE, L"同意用户许可协议"},
      {IDC_CHK_DESKTOP_SHORTCUT, L"添加到桌面快捷方式"},
      {IDC_CHK_TASKBAR, L"添加到任务栏"},
      {IDC_CHK_DEFAULT_BROWSER, L"设为默认浏览器"},
      {IDC_CHK_USER_EXPERIENCE, L"加入用户体验计划"},
  };
  for (const auto& row : rows) {
    wchar_t text[64] = {};
    GetWindowTextW(Control(row.id), text, 64);
    EXPECT_STREQ(row.text, text) << row.id;
  }
}

// While the installation runs unreported, neither the hidden close button
// (Space on it) nor a close from the system (Alt+F4) takes the window away:
// it must stay to record how the installation ends.
TEST_F(WindowTest, TheWindowStaysUntilTheInstallationReports) {
  UseInstallDir(scratch_ + L"\\stays\\");
  Click(IDC_INSTALL);
  ASSERT_TRUE(ui_->m_showInstalling);
  Click(IDC_CLOSE);
  SendMessageW(Main(), WM_SYSCOMMAND, SC_CLOSE, 0);
  SendMessageW(Main(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(Main()));
  ASSERT_TRUE(PumpUntil([&] { return ui_->m_showDone != FALSE; }, 30000));
  SendMessageW(Main(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(Main()));
  Pump();
  EXPECT_EQ(0, QuitCode());
}

TEST_F(WindowTest, ClicksFromHiddenControlsDoNothing) {
  Paint();
  ASSERT_FALSE(Visible(IDC_CHANGE_DIR));
  ASSERT_FALSE(Visible(IDC_INSTALL_NOW));
  Click(IDC_INSTALL_NOW);  // hidden on the main page
  Pump();
  EXPECT_EQ(nullptr, CSetupLogic::GetInstance()->m_hWorkerThread);
  Click(IDC_CHK_LICENSE);
  Paint();
  Click(IDC_CUSTOM_INSTALL);  // the licence unchecked: inert
  Click(IDC_CHK_LICENSE);
  Click(IDC_CUSTOM_INSTALL);
  Paint();
  ASSERT_TRUE(ui_->m_customPage);
  Click(IDC_CHK_LICENSE);  // hidden on the custom page
  EXPECT_TRUE(IsChecked(IDC_CHK_LICENSE));
}

// Tab and Shift+Tab through the usable controls in reading order.
TEST_F(WindowTest, TabMovesThroughThePageInReadingOrder) {
  auto key = [&](WPARAM vk) {
    MSG msg = {GetFocus(), WM_KEYDOWN, vk, 0, 0, {0, 0}};
    return HandleWindowKey(msg);
  };
  Paint();
  EXPECT_EQ(Control(IDC_INSTALL), GetFocus());
  const int mainOrder[] = {IDC_CHK_LICENSE, IDC_CUSTOM_INSTALL, IDC_MINIMIZE, IDC_CLOSE,
                           IDC_INSTALL};
  for (int id : mainOrder) {
    EXPECT_TRUE(key(VK_TAB));
    EXPECT_EQ(Control(id), GetFocus()) << id;
  }
  EXPECT_FALSE(ui_->m_keyboardCues == FALSE);

  Click(IDC_CUSTOM_INSTALL);
  Paint();
  EXPECT_EQ(Control(IDC_INSTALL_NOW), GetFocus());
  const int customOrder[] = {IDC_BACK, IDC_MINIMIZE, IDC_CLOSE, IDC_DIR_EDIT, IDC_CHANGE_DIR,
                             IDC_CHK_DESKTOP_SHORTCUT, IDC_CHK_DEFAULT_BROWSER, IDC_CHK_TASKBAR,
                             IDC_CHK_USER_EXPERIENCE, IDC_INSTALL_NOW};
  for (int id : customOrder) {
    EXPECT_TRUE(key(VK_TAB));
    EXPECT_EQ(Control(id), GetFocus()) << id;
  }
  EXPECT_TRUE(key(VK_ESCAPE));
  Paint();
  EXPECT_FALSE(ui_->m_customPage);
  EXPECT_EQ(Control(IDC_INSTALL), GetFocus());
}

// The window's package carries a name of 61 characters: a directory that
// leaves it less room than the path limit is refused before anything runs.
TEST_F(WindowTest, ADirectoryTooLongForThePackageIsRefused) {
  const size_t longestName = 61;
  const std::wstring root = scratch_ + L"\\";
  for (size_t chars : {259 - longestName, 260 - longestName}) {
    std::wstring dir = root + std::wstring(chars - root.size() - 1, L'd') + L"\\";
    ASSERT_EQ(chars, dir.size());
    SetWindowTextW(ui_->m_hDirEdit, dir.c_str());
    wchar_t status[128] = {};
    GetWindowTextW(ui_->m_hStatusText, status, 128);
    const bool fits = chars + longestName <= 259;
    EXPECT_EQ(fits, ui_->m_dirOk != FALSE) << chars << " " << status;
    if (!fits) EXPECT_STREQ(L"目录路径太长, 请选择一个较短的目录", status);
  }
}

}  // namespace
