// The installer window as built and as painted: its frame, every control's
// place and first state, the pages' control sets, the directory edit box's
// inset and frame, and the pixels the window shows against the skin.
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/installdir/InstallDir.h"
#include "ui/window/WindowIds.h"

namespace {

using wintest::Pump;
using wintest::WindowTest;

const wchar_t kTitle[] = L"Nuvra游戏浏览器安装/卸载程序";

RECT ClientRectOf(HWND parent, HWND child) {
  RECT rect = {};
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}


TEST_F(WindowTest, IsABorderlessTopmostDialogClassWindowCentredInTheWorkArea) {
  wchar_t text[64] = {};
  GetClassNameW(Main(), text, 64);
  EXPECT_STREQ(L"#32770", text);
  GetWindowTextW(Main(), text, 64);
  EXPECT_STREQ(kTitle, text);
  const LONG style = GetWindowLongW(Main(), GWL_STYLE);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_EQ(0, style & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU));
  EXPECT_TRUE(GetWindowLongW(Main(), GWL_EXSTYLE) & WS_EX_TOPMOST);

  const RECT window = WindowRect();
  RECT work = {};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(600, window.right - window.left);
  EXPECT_EQ(400, window.bottom - window.top);
  EXPECT_NEAR(work.left + (work.right - work.left - 600) / 2, window.left, 1);
  EXPECT_NEAR(work.top + (work.bottom - work.top - 400) / 2, window.top, 1);
  EXPECT_TRUE(wintest::HasPageOutline(Main(), 600, 400));
  EXPECT_NE(0, SendMessageW(Main(), WM_GETICON, ICON_BIG, 0));
  EXPECT_NE(0, SendMessageW(Main(), WM_GETICON, ICON_SMALL, 0));
  EXPECT_EQ(248, ui_->m_captionX);
  EXPECT_EQ(285, ui_->m_captionY);
}

struct Placement {
  int id;
  int x, y, width, height;  // width 0: not checked (fitted labels)
};

TEST_F(WindowTest, EveryControlSitsWhereTheLayoutPutsIt) {
  const Placement placements[] = {
      {IDC_CLOSE, 576, 0, 24, 19},          {IDC_MINIMIZE, 552, 0, 24, 19},
      {IDC_INSTALL, 214, 275, 172, 51},     {IDC_INSTALL_NOW, 352, 405, 119, 36},
      {IDC_BACK, 479, 405, 74, 36},         {IDC_CHANGE_DIR, 435, 262, 117, 33},
      {IDC_CUSTOM_INSTALL, 486, 368, 96, 22},
      {IDC_CHK_DEFAULT_BROWSER, 265, 327, 16, 16}, {IDC_CHK_GAME_PORTAL, 47, 384, 16, 16},
      {IDC_CHK_LICENSE, 15, 368, 16, 16},   {IDC_CHK_USER_EXPERIENCE, 265, 356, 16, 16},
      {IDC_CHK_DESKTOP_SHORTCUT, 47, 327, 16, 16}, {IDC_CHK_TASKBAR, 47, 356, 16, 16},
      {IDC_LBL_DESKTOP_SHORTCUT, 68, 329, 0, 0}, {IDC_LBL_TASKBAR, 68, 358, 0, 0},
      {IDC_LBL_GAME_PORTAL, 68, 386, 0, 0},  {IDC_LBL_DEFAULT_BROWSER, 286, 329, 0, 0},
      {IDC_LBL_LICENSE, 36, 370, 120, 20},   {IDC_LBL_USER_EXPERIENCE, 286, 358, 120, 20},
      {IDC_DIR_EDIT, 47, 262, 388, 33},
  };
  for (const Placement& p : placements) {
    SCOPED_TRACE(p.id);
    ASSERT_NE(nullptr, Control(p.id));
    const RECT r = ClientRectOf(Main(), Control(p.id));
    EXPECT_EQ(p.x, r.left);
    EXPECT_EQ(p.y, r.top);
    if (p.width) {
      EXPECT_EQ(p.width, r.right - r.left);
      EXPECT_EQ(p.height, r.bottom - r.top);
    }
  }
  const RECT status = ClientRectOf(Main(), ui_->m_hStatusText);
  const RECT expectedStatus = {47, 305, 297, 325};
  EXPECT_TRUE(EqualRect(&expectedStatus, &status));
  const RECT warning = ClientRectOf(Main(), ui_->m_hRunningWarning);
  const RECT expectedWarning = {120, 235, 500, 255};
  EXPECT_TRUE(EqualRect(&expectedWarning, &warning));
}

TEST_F(WindowTest, StartsWithTheOptionsTextsAndDirectoryOfTheDesign) {
  const struct {
    int id;
    bool checked;
  } boxes[] = {{IDC_CHK_DEFAULT_BROWSER, false}, {IDC_CHK_GAME_PORTAL, true},
               {IDC_CHK_LICENSE, true},          {IDC_CHK_USER_EXPERIENCE, false},
               {IDC_CHK_DESKTOP_SHORTCUT, true}, {IDC_CHK_TASKBAR, true}};
  for (const auto& box : boxes) EXPECT_EQ(box.checked, IsChecked(box.id)) << box.id;

  const struct {
    int id;
    const wchar_t* text;
  } labels[] = {{IDC_LBL_DESKTOP_SHORTCUT, L"添加到桌面快捷方式"},
                {IDC_LBL_TASKBAR, L"添加到任务栏"},
                {IDC_LBL_GAME_PORTAL, L"添加游戏大全"},
                {IDC_LBL_DEFAULT_BROWSER, L"设为默认浏览器"},
                {IDC_LBL_LICENSE, L"同意用户许可协议"},
                {IDC_LBL_USER_EXPERIENCE, L"加入用户体验计划"}};
  wchar_t text[128] = {};
  for (const auto& label : labels) {
    GetWindowTextW(Control(label.id), text, 128);
    EXPECT_STREQ(label.text, text) << label.id;
  }
  GetWindowTextW(ui_->m_hRunningWarning, text, 128);
  EXPECT_STREQ(L"Nuvra游戏浏览器或者相关进程正在运行,点击安装将关闭浏览器并安装", text);
  EXPECT_FALSE(IsWindowVisible(ui_->m_hRunningWarning));

  // The hidden edit box already holds the default directory.
  std::wstring dir;
  GetDefaultInstallDir(dir);
  wchar_t edit[300] = {};
  GetWindowTextW(ui_->m_hDirEdit, edit, 300);
  EXPECT_EQ(dir, edit);
  EXPECT_EQ(260, SendMessageW(ui_->m_hDirEdit, EM_GETLIMITTEXT, 0, 0));
  EXPECT_EQ(reinterpret_cast<LRESULT>(ui_->m_hFont), SendMessageW(ui_->m_hDirEdit, WM_GETFONT, 0, 0));
}

// Which controls each page shows; the game-portal box never shows.
struct PageRow {
  int id;
  bool onMainPage;
  bool onCustomPage;
};
const PageRow kPages[] = {
    {IDC_CLOSE, true, true},
    {IDC_MINIMIZE, true, true},
    {IDC_INSTALL, true, false},
    {IDC_CUSTOM_INSTALL, true, false},
    {IDC_CHK_LICENSE, true, false},
    {IDC_LBL_LICENSE, true, false},
    {IDC_INSTALL_NOW, false, true},
    {IDC_BACK, false, true},
    {IDC_CHANGE_DIR, false, true},
    {IDC_DIR_EDIT, false, true},
    {IDC_CHK_DESKTOP_SHORTCUT, false, true},
    {IDC_LBL_DESKTOP_SHORTCUT, false, true},
    {IDC_CHK_TASKBAR, false, true},
    {IDC_LBL_TASKBAR, false, true},
    {IDC_CHK_DEFAULT_BROWSER, false, true},
    {IDC_LBL_DEFAULT_BROWSER, false, true},
    {IDC_CHK_USER_EXPERIENCE, false, true},
    {IDC_LBL_USER_EXPERIENCE, false, true},
    {IDC_CHK_GAME_PORTAL, false, false},
    {IDC_LBL_GAME_PORTAL, false, false},
};

TEST_F(WindowTest, EachPageShowsItsOwnControls) {
  for (int round = 0; round < 2; ++round) {
    for (const PageRow& row : kPages) EXPECT_EQ(row.onMainPage, Visible(row.id)) << row.id;
    EXPECT_FALSE(IsWindowVisible(ui_->m_hStatusText));

    Click(IDC_CUSTOM_INSTALL);
    Paint();
    EXPECT_TRUE(ui_->m_customPage);
    EXPECT_EQ(464, WindowRect().bottom - WindowRect().top);
    EXPECT_TRUE(wintest::HasPageOutline(Main(), 600, 464));
    for (const PageRow& row : kPages) EXPECT_EQ(row.onCustomPage, Visible(row.id)) << row.id;
    EXPECT_TRUE(IsWindowVisible(ui_->m_hStatusText));

    Click(IDC_BACK);
    Paint();
    EXPECT_FALSE(ui_->m_customPage);
    EXPECT_EQ(400, WindowRect().bottom - WindowRect().top);
    EXPECT_TRUE(wintest::HasPageOutline(Main(), 600, 400));
  }
}

TEST_F(WindowTest, DirectoryTextIsInsetAndCentredInsideAOnePixelFrame) {
  Click(IDC_CUSTOM_INSTALL);
  Paint();
  HWND edit = ui_->m_hDirEdit;
  ASSERT_TRUE(IsWindowVisible(edit));
  HDC probe = GetDC(edit);
  TEXTMETRICW metrics = {};
  GetTextMetricsW(probe, &metrics);
  ReleaseDC(edit, probe);

  RECT client = {};
  GetClientRect(edit, &client);
  POINT origin = {0, 0};
  ClientToScreen(edit, &origin);
  RECT window = {};
  GetWindowRect(edit, &window);
  const int margin = (33 - metrics.tmHeight) / 2;
  EXPECT_EQ(5, origin.x - window.left);
  EXPECT_EQ(388 - 10, client.right);
  EXPECT_EQ(margin, origin.y - window.top);
  EXPECT_EQ(33 - 2 * margin, client.bottom);

  SendMessageW(edit, WM_NCPAINT, 1, 0);
  HDC dc = GetWindowDC(edit);
  const COLORREF frame = RGB(190, 207, 219);
  const POINT edgePoints[] = {{0, 0}, {387, 0}, {0, 32}, {387, 32}, {200, 0}, {0, 16}};
  for (const POINT& p : edgePoints) EXPECT_EQ(frame, GetPixel(dc, p.x, p.y)) << p.x << "," << p.y;
  ReleaseDC(edit, dc);
}

// The window's pixels as they are on the display.
class Screen {
 public:
  explicit Screen(HWND window) : canvas_(600, 464, RGB(1, 2, 3)) {
    HDC dc = GetDC(window);
    BitBlt(canvas_.Dc(), 0, 0, 600, 464, dc, 0, 0, SRCCOPY);
    ReleaseDC(window, dc);
  }
  COLORREF At(int x, int y) const { return canvas_.At(x, y); }
  int Count(const RECT& area, COLORREF colour) const {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) n += At(x, y) == colour;
    return n;
  }

 private:
  Canvas canvas_;
};

Gdiplus::Color SkinPixel(Gdiplus::Image* image, int x, int y) {
  Gdiplus::Color colour;
  static_cast<Gdiplus::Bitmap*>(image)->GetPixel(x, y, &colour);
  return colour;
}

COLORREF Rgb(const Gdiplus::Color& c) { return RGB(c.GetR(), c.GetG(), c.GetB()); }

// Where an overlay image (a sprite frame or a caption) placed at (ox, oy)
// is opaque the screen shows the overlay, where it is clear the screen
// shows the background.  Returns how many pixels were compared.
int ExpectOverlay(const Screen& screen, Gdiplus::Image* background, Gdiplus::Image* overlay,
                  int ox, int oy, int sy, int width, int height) {
  int compared = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Gdiplus::Color over = SkinPixel(overlay, x, sy + y);
      const Gdiplus::Color under = SkinPixel(background, ox + x, oy + y);
      if (under.GetA() != 255) continue;
      if (over.GetA() == 255) {
        EXPECT_TRUE(Near(Rgb(over), screen.At(ox + x, oy + y))) << "opaque at " << ox + x << "," << oy + y;
        ++compared;
      } else if (over.GetA() == 0) {
        EXPECT_TRUE(Near(Rgb(under), screen.At(ox + x, oy + y))) << "clear at " << ox + x << "," << oy + y;
        ++compared;
      }
    }
  }
  return compared;
}

// Samples of the page background away from every control and text.
void ExpectBackground(const Screen& screen, Gdiplus::Image* background,
                      std::initializer_list<POINT> points) {
  for (const POINT& p : points)
    EXPECT_TRUE(Near(Rgb(SkinPixel(background, p.x, p.y)), screen.At(p.x, p.y)))
        << "background at " << p.x << "," << p.y;
}

TEST_F(WindowTest, MainPageShowsTheSkinAndItsButtons) {
  // A usable directory: the one-click button is enabled and drawn.
  UseInstallDir(scratch_ + L"\\Nuvra\\");
  Paint();
  Screen screen(Main());
  ExpectBackground(screen, ui_->m_imgBackground,
                   {{300, 60}, {20, 150}, {580, 200}, {300, 240}, {150, 330}, {450, 390}});
  EXPECT_GT(ExpectOverlay(screen, ui_->m_imgBackground, ui_->m_imgCloseButton, 576, 0, 0, 24, 19), 50);
  EXPECT_GT(ExpectOverlay(screen, ui_->m_imgBackground, ui_->m_imgInstallButton, 214, 275, 0, 172, 51), 2000);
}

TEST_F(WindowTest, CustomPageShowsItsTallerBackground) {
  Click(IDC_CUSTOM_INSTALL);
  Paint();
  Screen screen(Main());
  ExpectBackground(screen, ui_->m_imgBackgroundCustom,
                   {{300, 60}, {300, 255}, {20, 420}, {300, 455}, {590, 400}, {200, 395}});
  EXPECT_GT(ExpectOverlay(screen, ui_->m_imgBackgroundCustom, ui_->m_imgInstallNowButton, 352, 405, 0,
                          119, 36), 1000);
}

TEST_F(WindowTest, InstallingCaptionAndFailureTextsArePainted) {
  const RECT adviceBand = {200, 300, 600, 375};
  const RECT titleBand = {280, 320, 340, 336};
  {
    Screen screen(Main());
    EXPECT_EQ(0, screen.Count(adviceBand, RGB(255, 0, 0)));
  }
  // The caption as the start paints it, with the buttons hidden (the
  // worker is not needed here).
  ShowWindow(Control(IDC_INSTALL), SW_HIDE);
  ui_->m_showInstalling = TRUE;
  Paint();
  {
    Screen screen(Main());
    EXPECT_GT(ExpectOverlay(screen, ui_->m_imgBackground, ui_->m_imgInstallingCaption, 248, 285, 0,
                            104, 30), 100);
  }
  ui_->m_showInstalling = FALSE;
  ui_->m_showDone = TRUE;
  Paint();
  {
    Screen screen(Main());
    EXPECT_GT(ExpectOverlay(screen, ui_->m_imgBackground, ui_->m_imgDoneCaption, 248, 285, 0, 104,
                            30), 100);
  }
  ui_->m_showDone = FALSE;

  SendMessageW(Main(), WM_SETUP_STEP_RESULT, 0, -1);  // first failure: advice page
  Paint();
  {
    Screen screen(Main());
    EXPECT_GT(screen.Count(adviceBand, RGB(255, 0, 0)), 200);
    EXPECT_EQ(0, screen.Count(titleBand, RGB(0, 0, 255)));
  }
  ui_->m_showFailAdvice = FALSE;
  SendMessageW(Main(), WM_SETUP_STEP_RESULT, 0, -1);  // marker set: feedback page
  Paint();
  {
    Screen screen(Main());
    EXPECT_GT(screen.Count(titleBand, RGB(0, 0, 255)), 30);
    EXPECT_GT(screen.Count(RECT{240, 340, 400, 356}, RGB(255, 0, 0)), 50);
    EXPECT_EQ(0, screen.Count(RECT{200, 300, 600, 318}, RGB(255, 0, 0))) << "no advice lines";
  }
}

}  // namespace
