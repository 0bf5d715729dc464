// The outline and height of the installer window's two pages: a rounded
// rectangle one pixel larger than the page, with 5 x 5 corners.
#pragma once

#include <windows.h>

// Gives the window the rounded region of a page `height` pixels high and
// redraws it.  The window owns the region afterwards.
void SetPageRegion(HWND window, int height);

// Makes the window `height` pixels high, keeping its left, top and width,
// and repaints it.
void SetWindowHeight(HWND window, int height);
