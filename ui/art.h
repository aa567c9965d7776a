#pragma once
// The program's pictures as the toolkit takes them, loaded by number from the
// current resource module and, for what it lacks, from the English set: the
// toolbar buttons (bitmap 128), the row images (130), the log's line kinds
// (136) and the icons (128 program, 140 log window, 154 to 156 tray).

#include <wx/bmpbndl.h>
#include <wx/iconbndl.h>
#include <wx/vector.h>

#include <vector>

inline constexpr int kRowImageWidth = 32;
inline constexpr int kRowImageHeight = 13;

// 27 images (state x 3 + resume mode), 32 x 13 logical pixels, at 1x and 2x.
wxVector<wxBitmapBundle> RowImages();
// One 13 x 13 image per line kind, at 1x and 2x.
wxVector<wxBitmapBundle> LogKindImages();
// The pictures of the toolbar's buttons in their order (separators not
// counted), 16 x 15 logical pixels.
std::vector<wxBitmapBundle> ToolbarButtonBitmaps();
// Every size of an icon; empty when no module has it.
wxIconBundle LoadIconBundle(unsigned id);
// A tray icon (154, 155 or 156) at 32 pixels.
wxBitmap TrayIconBitmap(int icon);
