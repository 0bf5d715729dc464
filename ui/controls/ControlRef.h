// ControlRef: names one child window of the installer window by the
// CSetupUI member that holds it (an image button, an image check box or a
// plain window handle), so that tables can list controls of all three kinds.
#pragma once

#include "ui/CImageButton.h"
#include "ui/CImageCheckBox.h"
#include "ui/CSetupUI.h"

struct ControlRef {
  constexpr ControlRef(CImageButton* CSetupUI::*member) : button(member) {}
  constexpr ControlRef(CImageCheckBox* CSetupUI::*member) : box(member) {}
  constexpr ControlRef(HWND CSetupUI::*member) : window(member) {}

  CImageButton* CSetupUI::*button = nullptr;
  CImageCheckBox* CSetupUI::*box = nullptr;
  HWND CSetupUI::*window = nullptr;
};

// The control's window, or null when the control was not created.
HWND ControlWindow(const CSetupUI* ui, const ControlRef& ref);

// Shows (SW_SHOW) or hides the control; nothing when it does not exist.
void ShowControl(const CSetupUI* ui, const ControlRef& ref, bool show);
