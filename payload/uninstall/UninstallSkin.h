// The uninstaller window's look: the skin pictures (PNG 160 to 163, drawn
// by scripts/draw_skin.py in the installer's style, and the installer's
// check box, 139) and the painting of the window and its owner-drawn
// controls, double-buffered as the installer paints.
#pragma once

#include <windows.h>

#include "ui/skin/SkinImage.h"

// Client layout.
constexpr int kSkinWidth = 420, kSkinHeight = 200;
constexpr int kSkinBandHeight = 48;  // the title band: the window is dragged there
constexpr RECT kSkinTextRect = {24, 60, 396, 146};  // under the box once it is hidden
constexpr RECT kSkinKeepDataRect = {24, 116, 180, 138};
constexpr RECT kSkinOkRect = {212, 159, 302, 189};
constexpr RECT kSkinCancelRect = {310, 159, 400, 189};

// Which picture a button shows.
enum class SkinButton { kUninstall, kCancel, kClose };

class UninstallSkin {
 public:
  UninstallSkin();
  ~UninstallSkin();
  UninstallSkin(const UninstallSkin&) = delete;
  UninstallSkin& operator=(const UninstallSkin&) = delete;

  // Starts GDI+ and decodes the pictures; false when any is missing.
  bool Load(HINSTANCE module);

  // The background and `text` in the text area.
  void PaintWindow(HWND window, const wchar_t* text);
  // A push button (`pressed` while held) or the check box with its label.
  void PaintButton(const DRAWITEMSTRUCT& item, SkinButton look);
  void PaintCheckBox(const DRAWITEMSTRUCT& item, bool checked, const wchar_t* label);

 private:
  // Runs `draw` on a memory bitmap of `size` that starts as the background
  // under `at`, then copies it to `target` in one transfer.
  template <typename Draw>
  void Buffered(HDC target, const RECT& at, Draw draw);

  ULONG_PTR gdiplusToken_ = 0;
  Gdiplus::Image* background_ = nullptr;
  Gdiplus::Image* buttons_[3] = {};
  Gdiplus::Image* checkBox_ = nullptr;
  HFONT font_ = nullptr;
};
