// The installer window's title: the window shows it, and a second copy of
// the program finds the first copy's window by it.
#pragma once

inline constexpr wchar_t kSetupWindowTitle[] = L"Nuvra游戏浏览器安装/卸载程序";
