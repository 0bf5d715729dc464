// The installer window's layout as data: what CreateMainWindow creates, in
// creation order, and where.  A change of layout is a change of one row.
// All coordinates are client coordinates of the main window.
#pragma once

#include <cstddef>

#include "ui/controls/ControlRef.h"
#include "ui/window/WindowIds.h"

extern const wchar_t kSetupWindowClass[];  // "#32770", the system dialog class
const UINT kWindowIconId = 108;

struct SkinImageRow {
  UINT resource;
  Gdiplus::Image* CSetupUI::*slot;
};

// An image button is as wide as its image and one third as high: the image
// holds the normal, hover and pressed frames stacked.  Its name (what its
// image says) becomes its window text, for assistive technology; nothing
// draws it.
struct ButtonRow {
  int id;
  CImageButton* CSetupUI::*object;
  Gdiplus::Image* CSetupUI::*image;
  int x, y;
  const wchar_t* name;
};

// A box's window text is its label's text.
struct CheckBoxRow {
  int id;
  CImageCheckBox* CSetupUI::*object;
  int x, y;
  bool checked;
  const wchar_t* name;
};

// A label sits m_labelOffsetY below the row of its check box.  Fitted
// labels are shrunk to their text the first time they are painted, so that
// their click area is exactly the text.
struct LabelRow {
  int id;
  HWND CSetupUI::*handle;
  const wchar_t* text;
  int x, rowY;
  bool fitted;
};
const int kLabelWidth = 120;
const int kLabelHeight = 20;

struct ControlRow {
  HWND CSetupUI::*handle;
  const wchar_t* className;
  DWORD exStyle;
  DWORD style;
  int id;
  const wchar_t* text;
  int x, y, width, height;
};

// The edit box is created at the size of its row and then given this one,
// with a frame change, so that DirEditProc's text inset takes effect.
const RECT kDirEditFinalRect = {47, 262, 47 + 388, 262 + 33};
const int kDirEditTextLimit = 260;
// The caption images are centred on the background at this height.
const int kCaptionCentreY = 300;

template <typename T, size_t N>
constexpr size_t RowCount(const T (&)[N]) { return N; }

extern const SkinImageRow kSkinImages[13];
extern const ButtonRow kButtons[7];
extern const CheckBoxRow kCheckBoxes[6];
extern const LabelRow kLabels[6];
extern const ControlRow kOtherControls[3];
