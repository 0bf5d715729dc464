// The DLLs that NuvraSetup.exe delay-loads, in one list.  The build makes a
// delay-load import library for each name below (shell/CMakeLists.txt reads
// them from this line), and the start-up loads them from the system folder
// where the system cannot restrict the search (shell/DllSearchOrder.cpp).
#pragma once

inline constexpr const wchar_t* kDelayLoadedDlls[] = {L"gdiplus.dll", L"version.dll"};
