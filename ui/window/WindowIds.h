// Control ids and timer ids of the installer window.
#pragma once

#include <windows.h>

enum ControlId : int {
  IDC_MINIMIZE = 929,
  IDC_CLOSE = 930,
  IDC_INSTALL = 931,
  IDC_CUSTOM_INSTALL = 932,
  IDC_CHANGE_DIR = 933,
  IDC_INSTALL_NOW = 934,
  IDC_BACK = 935,
  IDC_CHK_DESKTOP_SHORTCUT = 945,
  IDC_CHK_TASKBAR = 946,
  IDC_CHK_DEFAULT_BROWSER = 947,
  IDC_CHK_LICENSE = 949,
  IDC_CHK_USER_EXPERIENCE = 950,
  IDC_CHK_GAME_PORTAL = 951,
  IDC_LBL_DESKTOP_SHORTCUT = 961,
  IDC_LBL_TASKBAR = 962,
  IDC_LBL_DEFAULT_BROWSER = 963,
  IDC_LBL_LICENSE = 966,
  IDC_LBL_USER_EXPERIENCE = 967,
  IDC_LBL_GAME_PORTAL = 968,
  IDC_DIR_EDIT = 977,
};

enum TimerId : UINT_PTR {
  TIMER_BROWSER_PROBE = 10000,
  TIMER_RESTORE_HEIGHT = 10002,
  TIMER_CLOSE_WINDOW = 10005,
};

// Every timer id the window may own: WM_DESTROY stops them all.
const UINT_PTR kFirstTimerId = 10000;
const UINT_PTR kLastTimerId = 10005;

const UINT kBrowserProbeMs = 100;
const UINT kRestoreHeightMs = 10;
const UINT kCloseWindowMs = 2000;

// Window sizes of the two pages and the step of the height restore.
const int kWindowWidth = 600;
const int kMainPageHeight = 400;
const int kCustomPageHeight = 464;
const int kHeightRestoreStep = 20;
