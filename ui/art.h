#pragma once
// The program's own pictures, drawn at run time so that they stay sharp at
// any scale: the 27 row images, the toolbar buttons without a fitting theme
// icon, and the program icon.

#include <wx/bmpbndl.h>
#include <wx/iconbndl.h>
#include <wx/imaglist.h>

inline constexpr int kRowImageWidth = 32;
inline constexpr int kRowImageHeight = 13;

// 27 images (state x 3 + resume mode), scale 1 or 2.
wxImageList* CreateRowImages(double scale);
// The toolbar button of a command, 16 x 15 logical pixels.
wxBitmapBundle ToolbarBitmap(unsigned command);
wxIconBundle ProgramIcons();
// The tray icons 154, 155 and 156, 32 pixels square.
wxBitmap TrayIconBitmap(int icon);
