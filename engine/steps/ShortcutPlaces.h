// Where install steps 4 to 7 put the browser's shortcuts, and what they
// are called: the steps write them there, and the uninstaller looks for
// them there again.
#pragma once

#include <shlobj.h>

inline constexpr wchar_t kBrowserTitle[] = L"Nuvra游戏浏览器";
inline constexpr wchar_t kBrowserLinkName[] = L"Nuvra游戏浏览器.lnk";
inline constexpr wchar_t kUninstallLinkName[] = L"卸载Nuvra游戏浏览器.lnk";
inline constexpr wchar_t kUninstallExeName[] = L"NuvraUninstall.exe";
// Below the Programs folder: the product group and its program sub-folder.
inline constexpr wchar_t kProgramsGroupFolder[] = L"\\Nuvra软件中心";
inline constexpr wchar_t kProgramsSubfolder[] = L"\\Nuvra软件中心\\Nuvra游戏浏览器\\";
inline constexpr wchar_t kQuickLaunchSubfolder[] = L"\\Microsoft\\Internet Explorer\\Quick Launch\\";
// The game portal's Internet shortcut, on the desktop.
inline constexpr wchar_t kPortalFileName[] = L"\\游戏大全.url";
inline constexpr WORD kPortalResourceId = 152;

// The pin verbs of Windows 6.0 and later, and the verbs that undo them.
inline constexpr wchar_t kStartPinVerb[] = L"startpin";
inline constexpr wchar_t kStartUnpinVerb[] = L"startunpin";
inline constexpr wchar_t kTaskbarPinVerb[] = L"taskbarpin";
inline constexpr wchar_t kTaskbarUnpinVerb[] = L"taskbarunpin";
