// What the installer window tests share: a window built exactly as the
// shell builds it (and torn down as the shell does), message pumping with
// deadlines, the failure marker, and the recorded shell starts.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/CSetupLogic.h"
#include "ui/CImageButton.h"
#include "ui/CImageCheckBox.h"
#include "ui/CSetupUI.h"

namespace wintest {

// Dispatches every waiting message of this thread (a quit message is noted,
// not acted on).
void Pump();

// Pumps until `done` holds or `timeoutMs` passes; the last value of done().
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000);

// Starts and shows the window (CSetupUI, its resources and
// CreateMainWindow) and tears it down at the end as the shell does: the
// window destroyed, the worker joined, CSetupLogic destroyed, CSetupUI
// released.  Every test starts with no failure marker and records the
// shell starts instead of running them.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  HWND Main() const { return ui_->m_hMainWnd; }
  HWND Control(int id) const { return GetDlgItem(Main(), id); }

  // As a click on the control: WM_COMMAND with BN_CLICKED.
  void Click(int id);
  void Tick(UINT_PTR timer);
  // Lets the window paint itself and its controls (the page visibility is
  // applied on owner-drawn paints).
  void Paint();
  bool IsChecked(int boxId) const;
  bool Visible(int id) const { return IsWindowVisible(Control(id)) != FALSE; }
  // Sets the edit box's text (which runs the directory check) and takes
  // the directory as checked and usable.
  void UseInstallDir(const std::wstring& dir);
  // A directory under a regular file: the installation's first step fails.
  std::wstring UnusableInstallDir();
  // Waits for the install worker and returns the ids of the step list it ran.
  std::vector<UINT> JoinAndReadSteps();
  RECT WindowRect() const;
  // The quit message's code once the window was destroyed, else -1.
  int QuitCode() const;

  CSetupUI* ui_ = nullptr;
  std::wstring scratch_;
};

// True when the window's region is the rounded outline of a page of that
// size: its box, with the corner pixels cut off.
bool HasPageOutline(HWND window, int width, int height);

// The failure marker, read and written as raw registry values.
struct MarkerValue {
  DWORD type;  // REG_NONE: absent
  DWORD number;
  const wchar_t* text;
};
void WriteMarker(const MarkerValue& value);
// The marker's type and, for a DWORD, its value.
MarkerValue ReadMarker();

// Shell starts recorded instead of run: (file, params).
struct ShellStart {
  std::wstring file;
  std::wstring params;
};
extern std::vector<ShellStart> g_shellStarts;

}  // namespace wintest
