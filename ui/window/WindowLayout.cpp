#include "ui/window/WindowLayout.h"

const wchar_t kSetupWindowClass[] = L"#32770";

// Loaded in this order.  The rocket and the dot are loaded with the rest but
// never drawn.
const SkinImageRow kSkinImages[13] = {
    {IDP_CLOSE_BUTTON, &CSetupUI::m_imgCloseButton},
    {IDP_BACKGROUND, &CSetupUI::m_imgBackground},
    {IDP_BACKGROUND_CUSTOM, &CSetupUI::m_imgBackgroundCustom},
    {IDP_INSTALL_BUTTON, &CSetupUI::m_imgInstallButton},
    {IDP_INSTALL_NOW_BUTTON, &CSetupUI::m_imgInstallNowButton},
    {IDP_BACK_BUTTON, &CSetupUI::m_imgBackButton},
    {IDP_MINIMIZE_BUTTON, &CSetupUI::m_imgMinimizeButton},
    {IDP_CHANGE_DIR_BUTTON, &CSetupUI::m_imgChangeDirButton},
    {IDP_CUSTOM_INSTALL_BUTTON, &CSetupUI::m_imgCustomInstallButton},
    {IDP_ROCKET, &CSetupUI::m_imgRocket},
    {IDP_INSTALLING_CAPTION, &CSetupUI::m_imgInstallingCaption},
    {IDP_DOT, &CSetupUI::m_imgDot},
    {IDP_DONE_CAPTION, &CSetupUI::m_imgDoneCaption},
};

const ButtonRow kButtons[7] = {
    {IDC_CLOSE, &CSetupUI::m_btnClose, &CSetupUI::m_imgCloseButton, 576, 0, L"关闭"},
    {IDC_MINIMIZE, &CSetupUI::m_btnMinimize, &CSetupUI::m_imgMinimizeButton, 552, 0, L"最小化"},
    {IDC_INSTALL, &CSetupUI::m_btnInstall, &CSetupUI::m_imgInstallButton, 214, 275, L"一秒安装"},
    {IDC_INSTALL_NOW, &CSetupUI::m_btnInstallNow, &CSetupUI::m_imgInstallNowButton, 352, 405, L"立即安装"},
    {IDC_BACK, &CSetupUI::m_btnBack, &CSetupUI::m_imgBackButton, 479, 405, L"返回"},
    {IDC_CHANGE_DIR, &CSetupUI::m_btnChangeDir, &CSetupUI::m_imgChangeDirButton, 435, 262, L"更改目录"},
    {IDC_CUSTOM_INSTALL, &CSetupUI::m_btnCustomInstall, &CSetupUI::m_imgCustomInstallButton,
     486, 368, L"自定义安装"},
};

const CheckBoxRow kCheckBoxes[6] = {
    {IDC_CHK_DEFAULT_BROWSER, &CSetupUI::m_chkDefaultBrowser, 265, 327, false, L"设为默认浏览器"},
    {IDC_CHK_GAME_PORTAL, &CSetupUI::m_chkGamePortal, 47, 384, true, L"添加游戏大全"},
    {IDC_CHK_LICENSE, &CSetupUI::m_chkLicense, 15, 368, true, L"同意用户许可协议"},
    {IDC_CHK_USER_EXPERIENCE, &CSetupUI::m_chkUserExperience, 265, 356, false, L"加入用户体验计划"},
    {IDC_CHK_DESKTOP_SHORTCUT, &CSetupUI::m_chkDesktopShortcut, 47, 327, true, L"添加到桌面快捷方式"},
    {IDC_CHK_TASKBAR, &CSetupUI::m_chkTaskbar, 47, 356, true, L"添加到任务栏"},
};

const LabelRow kLabels[6] = {
    {IDC_LBL_DESKTOP_SHORTCUT, &CSetupUI::m_hDesktopShortcutLabel, L"添加到桌面快捷方式", 68, 327, true},
    {IDC_LBL_TASKBAR, &CSetupUI::m_hTaskbarLabel, L"添加到任务栏", 68, 356, true},
    {IDC_LBL_GAME_PORTAL, &CSetupUI::m_hGamePortalLabel, L"添加游戏大全", 68, 384, true},
    {IDC_LBL_DEFAULT_BROWSER, &CSetupUI::m_hDefaultBrowserLabel, L"设为默认浏览器", 286, 327, true},
    {IDC_LBL_LICENSE, &CSetupUI::m_hLicenseLabel, L"同意用户许可协议", 36, 368, false},
    {IDC_LBL_USER_EXPERIENCE, &CSetupUI::m_hUserExperienceLabel, L"加入用户体验计划", 286, 356, false},
};

const ControlRow kOtherControls[3] = {
    {&CSetupUI::m_hStatusText, L"Static", WS_EX_TRANSPARENT, WS_CHILD | WS_VISIBLE, 0, L"",
     47, 305, 250, 20},
    {&CSetupUI::m_hRunningWarning, L"Static", WS_EX_TRANSPARENT, WS_CHILD, 0,
     L"Nuvra游戏浏览器或者相关进程正在运行,点击安装将关闭浏览器并安装", 120, 235, 380, 20},
    {&CSetupUI::m_hDirEdit, L"Edit", 0, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, IDC_DIR_EDIT, L"",
     47, 262, 285, 24},
};
