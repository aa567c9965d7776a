#include "ui/art.h"

#include <wx/artprov.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>

#include <functional>
#include <memory>

#include "resources/command_ids.h"

namespace {

using Painter = std::function<void(wxGraphicsContext&, double w, double h)>;

wxBitmap Draw(int width, int height, double scale, const Painter& paint) {
    wxImage image(static_cast<int>(width * scale), static_cast<int>(height * scale));
    image.InitAlpha();
    std::fill_n(image.GetAlpha(), image.GetWidth() * image.GetHeight(), 0);
    {
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
        if (gc) {
            gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
            gc->Scale(scale, scale);
            paint(*gc, width, height);
        }
    }
    wxBitmap bitmap(image);
    bitmap.SetScaleFactor(scale);
    return bitmap;
}

// Colours with a dark outline read on light and dark backgrounds alike.
const wxColour kOutline(40, 40, 40);
const wxColour kGreen(46, 160, 67);
const wxColour kBlue(52, 120, 220);
const wxColour kAmber(230, 160, 20);
const wxColour kRed(210, 50, 50);
const wxColour kGrey(150, 150, 150);

void Pen(wxGraphicsContext& gc, const wxColour& c, double width = 1.0) { gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(c).Width(width))); }

void Circle(wxGraphicsContext& gc, double x, double y, double r, const wxColour& fill) {
    Pen(gc, kOutline);
    gc.SetBrush(wxBrush(fill));
    gc.DrawEllipse(x - r, y - r, 2 * r, 2 * r);
}

void DownArrow(wxGraphicsContext& gc, double x, double y, double s, const wxColour& fill) {
    wxGraphicsPath p = gc.CreatePath();
    p.MoveToPoint(x + s * 0.3, y);
    p.AddLineToPoint(x + s * 0.7, y);
    p.AddLineToPoint(x + s * 0.7, y + s * 0.45);
    p.AddLineToPoint(x + s, y + s * 0.45);
    p.AddLineToPoint(x + s * 0.5, y + s);
    p.AddLineToPoint(x, y + s * 0.45);
    p.AddLineToPoint(x + s * 0.3, y + s * 0.45);
    p.CloseSubpath();
    Pen(gc, kOutline);
    gc.SetBrush(wxBrush(fill));
    gc.DrawPath(p);
}

// The state glyph in a 13 x 13 box at x.
void StateGlyph(wxGraphicsContext& gc, int state, double x) {
    const double s = 12, y = 0.5;
    x += 0.5;
    switch (state) {
    case 0:  // Pause: two bars
        Pen(gc, kOutline);
        gc.SetBrush(wxBrush(kBlue));
        gc.DrawRectangle(x + 2, y + 1, 3, s - 2);
        gc.DrawRectangle(x + 7, y + 1, 3, s - 2);
        break;
    case 1:  // Waiting in queue: three dots in a row
        for (int i = 0; i < 3; ++i) Circle(gc, x + 2 + i * 4, y + s / 2, 1.7, kAmber);
        break;
    case 2:  // Download
        DownArrow(gc, x, y, s, kGreen);
        break;
    case 3: {  // Request: an arrow pointing right
        wxGraphicsPath p = gc.CreatePath();
        p.MoveToPoint(x, y + s * 0.35);
        p.AddLineToPoint(x + s * 0.55, y + s * 0.35);
        p.AddLineToPoint(x + s * 0.55, y);
        p.AddLineToPoint(x + s, y + s / 2);
        p.AddLineToPoint(x + s * 0.55, y + s);
        p.AddLineToPoint(x + s * 0.55, y + s * 0.65);
        p.AddLineToPoint(x, y + s * 0.65);
        p.CloseSubpath();
        Pen(gc, kOutline);
        gc.SetBrush(wxBrush(kBlue));
        gc.DrawPath(p);
        break;
    }
    case 4: {  // Error: a red disc with a white cross
        Circle(gc, x + s / 2, y + s / 2, s / 2, kRed);
        Pen(gc, *wxWHITE, 1.6);
        gc.StrokeLine(x + 3.5, y + 3.5, x + s - 3.5, y + s - 3.5);
        gc.StrokeLine(x + s - 3.5, y + 3.5, x + 3.5, y + s - 3.5);
        break;
    }
    case 5: {  // Ok: a green disc with a white tick
        Circle(gc, x + s / 2, y + s / 2, s / 2, kGreen);
        Pen(gc, *wxWHITE, 1.6);
        wxGraphicsPath p = gc.CreatePath();
        p.MoveToPoint(x + 3, y + 6.5);
        p.AddLineToPoint(x + 5.2, y + 8.8);
        p.AddLineToPoint(x + 9.2, y + 3.6);
        gc.StrokePath(p);
        break;
    }
    case 6:  // Receiving after a resume: the arrow on a ring
        Circle(gc, x + s / 2, y + s / 2, s / 2, wxColour(190, 235, 195));
        DownArrow(gc, x + 2, y + 1.5, s - 4, kGreen);
        break;
    case 7:  // Stop: a red square
        Pen(gc, kOutline);
        gc.SetBrush(wxBrush(kRed));
        gc.DrawRectangle(x + 1.5, y + 1.5, s - 3, s - 3);
        break;
    default: {  // Waiting between attempts: an amber clock
        Circle(gc, x + s / 2, y + s / 2, s / 2, kAmber);
        Pen(gc, kOutline, 1.3);
        gc.StrokeLine(x + s / 2, y + s / 2, x + s / 2, y + 2.5);
        gc.StrokeLine(x + s / 2, y + s / 2, x + s - 3, y + s / 2);
        break;
    }
    }
}

// The resume mark right of the glyph: nothing known yet (hollow), resumes
// (a filled green bar with a notch), does not (a red bar).
void ResumeMark(wxGraphicsContext& gc, int resume, double x) {
    const double y = 3.5, w = 12, h = 6;
    Pen(gc, resume == 0 ? kGrey : kOutline);
    gc.SetBrush(resume == 0 ? *wxTRANSPARENT_BRUSH : wxBrush(resume == 1 ? kGreen : kRed));
    gc.DrawRoundedRectangle(x, y, w, h, 2);
    if (resume == 1) {
        Pen(gc, *wxWHITE, 1.2);
        gc.StrokeLine(x + 6, y + 1.5, x + 6, y + h - 1.5);
    }
}

void ModeBars(wxGraphicsContext& gc, int bars, double w, double h) {
    for (int i = 0; i < 3; ++i) {
        const double bh = 4 + i * 4.5;
        const double x = 1.5 + i * 5;
        Pen(gc, i < bars ? kOutline : kGrey);
        gc.SetBrush(i < bars ? wxBrush(bars == 1 ? kAmber : bars == 2 ? kBlue : kGreen) : *wxTRANSPARENT_BRUSH);
        gc.DrawRectangle(x, h - 1 - bh, 3.5, bh);
    }
    (void)w;
}

wxBitmapBundle OwnToolbarBitmap(const Painter& paint) {
    return wxBitmapBundle::FromBitmaps(Draw(16, 15, 1, paint), Draw(16, 15, 2, paint));
}

// A play triangle for Start.
void PlayGlyph(wxGraphicsContext& gc) {
    wxGraphicsPath p = gc.CreatePath();
    p.MoveToPoint(3.5, 1.5);
    p.AddLineToPoint(13.5, 7.5);
    p.AddLineToPoint(3.5, 13.5);
    p.CloseSubpath();
    Pen(gc, kOutline);
    gc.SetBrush(wxBrush(kGreen));
    gc.DrawPath(p);
}

// Delete every successful download: the Ok disc with a red bar across its corner.
void DeleteSuccessfulGlyph(wxGraphicsContext& gc) {
    StateGlyph(gc, 5, 0.5);
    Pen(gc, kOutline);
    gc.SetBrush(wxBrush(kRed));
    gc.DrawRectangle(7.5, 10.5, 8, 3.5);
}

const char* ThemeIcon(unsigned command) {
    switch (command) {
    case cmd::kFileOpen: return "document-open";
    case cmd::kImportList: return "insert-text";
    case cmd::kFileSave: return "document-save";
    case cmd::kEditPaste: return "edit-paste";
    case cmd::kNewDownload: return "list-add";
    case cmd::kDelete: return "list-remove";
    case cmd::kProperties: return "document-properties";
    case cmd::kViewLog: return "text-x-generic";
    case cmd::kMoveDown: return "go-down";
    case cmd::kMoveUp: return "go-up";
    case cmd::kHomePage: return "go-home";
    default: return nullptr;
    }
}

}  // namespace

wxImageList* CreateRowImages(double scale) {
    const int w = static_cast<int>(kRowImageWidth * scale), h = static_cast<int>(kRowImageHeight * scale);
    auto* list = new wxImageList(w, h, true, 27);
    for (int state = 0; state < 9; ++state)
        for (int resume = 0; resume < 3; ++resume)
            list->Add(Draw(kRowImageWidth, kRowImageHeight, scale, [&](wxGraphicsContext& gc, double, double) {
                StateGlyph(gc, state, 1);
                ResumeMark(gc, resume, 17);
            }));
    return list;
}

wxBitmapBundle ToolbarBitmap(unsigned command) {
    switch (command) {
    case cmd::kModeSuspended: return OwnToolbarBitmap([](auto& gc, double w, double h) { ModeBars(gc, 1, w, h); });
    case cmd::kModeCooperative: return OwnToolbarBitmap([](auto& gc, double w, double h) { ModeBars(gc, 2, w, h); });
    case cmd::kModeHigh: return OwnToolbarBitmap([](auto& gc, double w, double h) { ModeBars(gc, 3, w, h); });
    // The theme's pictures for these are pale: enabled and disabled look alike.
    case cmd::kStart: return OwnToolbarBitmap([](auto& gc, double, double) { PlayGlyph(gc); });
    case cmd::kPause: return OwnToolbarBitmap([](auto& gc, double, double) { StateGlyph(gc, 0, 1.5); });
    case cmd::kDeleteSuccessful: return OwnToolbarBitmap([](auto& gc, double, double) { DeleteSuccessfulGlyph(gc); });
    default: break;
    }
    if (const char* name = ThemeIcon(command)) {
        wxBitmapBundle b = wxArtProvider::GetBitmapBundle(wxString::FromUTF8(name), wxART_TOOLBAR, wxSize(16, 16));
        if (b.IsOk()) return b;
    }
    // No theme icon: the row image of the nearest state.
    return OwnToolbarBitmap([command](auto& gc, double, double) {
        StateGlyph(gc, command == cmd::kPause ? 0 : command == cmd::kStart ? 2 : command == cmd::kDelete ? 4 : 1, 1.5);
    });
}

namespace {

// The program icon drawn on a background of its own colour.
wxBitmap IconBitmap(int size, const wxColour& background) {
    wxBitmap b = Draw(16, 16, size / 16.0, [&](wxGraphicsContext& gc, double, double) {
        gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(kOutline).Width(0.8)));
        gc.SetBrush(wxBrush(background));
        gc.DrawRoundedRectangle(0.5, 0.5, 15, 15, 3);
        DownArrow(gc, 3, 2, 10, kGreen);
        gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(*wxWHITE).Width(1.4)));
        gc.StrokeLine(3, 13.8, 13, 13.8);
    });
    b.SetScaleFactor(1);
    return b;
}

}  // namespace

wxIconBundle ProgramIcons() {
    wxIconBundle icons;
    for (int size : {16, 24, 32, 48, 64, 128}) {
        wxIcon icon;
        icon.CopyFromBitmap(IconBitmap(size, kBlue));
        icons.AddIcon(icon);
    }
    return icons;
}

wxBitmap TrayIconBitmap(int icon) {
    // 154 working (the program's own look), 155 idle, 156 an error in the queue.
    return IconBitmap(32, icon == 156 ? kRed : icon == 155 ? kGrey : kBlue);
}
