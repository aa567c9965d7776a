// halvo-make-art FOLDER: draws the English set's icons and bitmaps and writes
// them as PNG files into FOLDER (resources/art/), from which the build embeds
// them. Run it again after changing a picture here; the program itself only
// reads the files.
//
// Names: icon-ID-SIZE.png (one file per size of an icon), bitmap-ID.png and
// bitmap-ID@2x.png (the same picture at twice the scale).

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "resources/command_ids.h"
#include "resources/key_tables.h"
#include "tools/make-art/log_icons.xpm"

namespace {

using Painter = std::function<void(wxGraphicsContext&)>;

// A picture of width x height logical pixels at the given scale, transparent
// where nothing is drawn.
wxImage Draw(int width, int height, double scale, const Painter& paint) {
    wxImage image(static_cast<int>(width * scale), static_cast<int>(height * scale));
    image.InitAlpha();
    std::fill_n(image.GetAlpha(), image.GetWidth() * image.GetHeight(), 0);
    {
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
        if (gc) {
            gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
            gc->Scale(scale, scale);
            paint(*gc);
        }
    }
    return image;
}

// Colours with a dark outline read on light and dark backgrounds alike.
const wxColour kOutline(40, 40, 40);
const wxColour kGreen(46, 160, 67);
const wxColour kBlue(52, 120, 220);
const wxColour kAmber(230, 160, 20);
const wxColour kRed(210, 50, 50);
const wxColour kGrey(150, 150, 150);
const wxColour kPaper(253, 253, 253);
const wxColour kBrown(160, 110, 60);

void Pen(wxGraphicsContext& gc, const wxColour& c, double width = 1.0) {
    gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(c).Width(width)));
}

// A closed outline through the points, filled.
void Polygon(wxGraphicsContext& gc, const std::vector<wxPoint2DDouble>& points, const wxColour& fill,
             double pen = 1.0) {
    wxGraphicsPath p = gc.CreatePath();
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i == 0) p.MoveToPoint(points[i]);
        else p.AddLineToPoint(points[i]);
    }
    p.CloseSubpath();
    Pen(gc, kOutline, pen);
    gc.SetBrush(wxBrush(fill));
    gc.DrawPath(p);
}

void Circle(wxGraphicsContext& gc, double x, double y, double r, const wxColour& fill) {
    Pen(gc, kOutline);
    gc.SetBrush(wxBrush(fill));
    gc.DrawEllipse(x - r, y - r, 2 * r, 2 * r);
}

// An arrow of size s in the box at x, y; up points it the other way.
void Arrow(wxGraphicsContext& gc, double x, double y, double s, const wxColour& fill, bool up = false) {
    const double points[][2] = {{0.3, 0}, {0.7, 0}, {0.7, 0.45}, {1, 0.45}, {0.5, 1}, {0, 0.45}, {0.3, 0.45}};
    std::vector<wxPoint2DDouble> outline;
    for (const auto& pt : points) outline.emplace_back(x + s * pt[0], up ? y + s * (1 - pt[1]) : y + s * pt[1]);
    Polygon(gc, outline, fill);
}

void DownArrow(wxGraphicsContext& gc, double x, double y, double s, const wxColour& fill) { Arrow(gc, x, y, s, fill); }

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
    case 3:  // Request: an arrow pointing right
        Polygon(gc, {{x, y + s * 0.35}, {x + s * 0.55, y + s * 0.35}, {x + s * 0.55, y}, {x + s, y + s / 2},
                     {x + s * 0.55, y + s}, {x + s * 0.55, y + s * 0.65}, {x, y + s * 0.65}}, kBlue);
        break;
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

void ModeBars(wxGraphicsContext& gc, int bars) {
    const double h = 15;
    for (int i = 0; i < 3; ++i) {
        const double bh = 4 + i * 4.5;
        const double x = 1.5 + i * 5;
        Pen(gc, i < bars ? kOutline : kGrey);
        gc.SetBrush(i < bars ? wxBrush(bars == 1 ? kAmber : bars == 2 ? kBlue : kGreen) : *wxTRANSPARENT_BRUSH);
        gc.DrawRectangle(x, h - 1 - bh, 3.5, bh);
    }
}

// A sheet of paper with text lines, in the box x, y, w, h.
void Page(wxGraphicsContext& gc, double x, double y, double w, double h, int lines) {
    Pen(gc, kOutline);
    gc.SetBrush(wxBrush(kPaper));
    gc.DrawRectangle(x, y, w, h);
    Pen(gc, kGrey, 1.2);
    const double step = (h - 3) / (lines + 1);
    for (int i = 1; i <= lines; ++i) gc.StrokeLine(x + 2, y + 1.5 + i * step, x + w - 2, y + 1.5 + i * step);
}

void PlayGlyph(wxGraphicsContext& gc) { Polygon(gc, {{3.5, 1.5}, {13.5, 7.5}, {3.5, 13.5}}, kGreen); }

// Delete every successful download: the Ok disc with a red bar across its corner.
void DeleteSuccessfulGlyph(wxGraphicsContext& gc) {
    StateGlyph(gc, 5, 0.5);
    Pen(gc, kOutline);
    gc.SetBrush(wxBrush(kRed));
    gc.DrawRectangle(7.5, 10.5, 8, 3.5);
}

void FolderGlyph(wxGraphicsContext& gc) {
    Polygon(gc, {{1.5, 3.5}, {6, 3.5}, {7.5, 5}, {14.5, 5}, {14.5, 13.5}, {1.5, 13.5}}, kAmber);
    Pen(gc, kOutline, 0.8);
    gc.StrokeLine(1.5, 7, 14.5, 7);
}

void SaveGlyph(wxGraphicsContext& gc) {
    Pen(gc, kOutline);
    gc.SetBrush(wxBrush(kBlue));
    gc.DrawRoundedRectangle(1.5, 1.5, 13, 12.5, 1.5);
    gc.SetBrush(wxBrush(kPaper));
    gc.DrawRectangle(4, 1.5, 8, 5);
    gc.SetBrush(wxBrush(kOutline));
    gc.DrawRectangle(5, 9.5, 6, 4.5);
}

void PasteGlyph(wxGraphicsContext& gc) {
    Pen(gc, kOutline);
    gc.SetBrush(wxBrush(kBrown));
    gc.DrawRoundedRectangle(2.5, 2, 11, 12.5, 1.5);
    Page(gc, 4.5, 4.5, 7, 8.5, 3);
    Pen(gc, kOutline);
    gc.SetBrush(wxBrush(kGrey));
    gc.DrawRoundedRectangle(5.5, 0.5, 5, 3, 1);
}

void PlusGlyph(wxGraphicsContext& gc) {
    Pen(gc, kOutline);
    gc.SetBrush(wxBrush(kGreen));
    wxGraphicsPath p = gc.CreatePath();
    const double a = 2, b = 6, c = 10, d = 14;
    const double pts[][2] = {{b, a}, {c, a}, {c, b}, {d, b}, {d, c}, {c, c}, {c, d}, {b, d}, {b, c}, {a, c}, {a, b}, {b, b}};
    p.MoveToPoint(pts[0][0], pts[0][1] - 0.5);
    for (const auto& pt : pts) p.AddLineToPoint(pt[0], pt[1] - 0.5);
    p.CloseSubpath();
    gc.DrawPath(p);
}

void MinusGlyph(wxGraphicsContext& gc) {
    Pen(gc, kOutline);
    gc.SetBrush(wxBrush(kRed));
    gc.DrawRectangle(2, 5.5, 12, 4);
}

// Import a list: a list of addresses with the download arrow over it.
void ImportGlyph(wxGraphicsContext& gc) {
    Page(gc, 1.5, 0.5, 10, 13.5, 4);
    DownArrow(gc, 7.5, 6.5, 8, kGreen);
}

// Properties: a sheet of label and value rows.
void PropertiesGlyph(wxGraphicsContext& gc) {
    Page(gc, 2.5, 0.5, 11, 14, 0);
    for (int i = 0; i < 4; ++i) {
        const double y = 3.5 + i * 3;
        Pen(gc, kBlue, 1.4);
        gc.StrokeLine(4.5, y, 6.5, y);
        Pen(gc, kGrey, 1.2);
        gc.StrokeLine(8, y, 11.5, y);
    }
}

// The log: lines with the marks of their kinds.
void LogGlyph(wxGraphicsContext& gc) {
    Page(gc, 1.5, 0.5, 13, 14, 0);
    const wxColour kinds[] = {kRed, kBlue, kGreen, kAmber};
    for (int i = 0; i < 4; ++i) {
        const double y = 3.5 + i * 3;
        Pen(gc, kinds[i], 1.6);
        gc.StrokeLine(3.5, y, 5, y);
        Pen(gc, kGrey, 1.2);
        gc.StrokeLine(6.5, y, 12.5, y);
    }
}

void HomeGlyph(wxGraphicsContext& gc) {
    Pen(gc, kOutline);
    gc.SetBrush(wxBrush(kPaper));
    gc.DrawRectangle(3.5, 7, 9, 7);
    Polygon(gc, {{1, 8}, {8, 1.5}, {15, 8}}, kRed);
    gc.SetBrush(wxBrush(kBrown));
    gc.DrawRectangle(6.5, 9.5, 3, 4.5);
}

// The picture of one toolbar button, 16 x 15 logical pixels.
void ToolbarGlyph(wxGraphicsContext& gc, unsigned command) {
    switch (command) {
    case cmd::kFileOpen: return FolderGlyph(gc);
    case cmd::kImportList: return ImportGlyph(gc);
    case cmd::kFileSave: return SaveGlyph(gc);
    case cmd::kEditPaste: return PasteGlyph(gc);
    case cmd::kNewDownload: return PlusGlyph(gc);
    case cmd::kDelete: return MinusGlyph(gc);
    case cmd::kDeleteSuccessful: return DeleteSuccessfulGlyph(gc);
    case cmd::kPause: return StateGlyph(gc, 0, 1.5);
    case cmd::kStart: return PlayGlyph(gc);
    case cmd::kProperties: return PropertiesGlyph(gc);
    case cmd::kViewLog: return LogGlyph(gc);
    case cmd::kMoveDown: return Arrow(gc, 2, 1, 12, kBlue);
    case cmd::kMoveUp: return Arrow(gc, 2, 1, 12, kBlue, true);
    case cmd::kModeSuspended: return ModeBars(gc, 1);
    case cmd::kModeCooperative: return ModeBars(gc, 2);
    case cmd::kModeHigh: return ModeBars(gc, 3);
    case cmd::kHomePage: return HomeGlyph(gc);
    default: return StateGlyph(gc, 1, 1.5);
    }
}

// The program icon on a background of its own colour, in a 16 x 16 box.
void ProgramGlyph(wxGraphicsContext& gc, const wxColour& background) {
    Pen(gc, kOutline, 0.8);
    gc.SetBrush(wxBrush(background));
    gc.DrawRoundedRectangle(0.5, 0.5, 15, 15, 3);
    DownArrow(gc, 3, 2, 10, kGreen);
    Pen(gc, *wxWHITE, 1.4);
    gc.StrokeLine(3, 13.8, 13, 13.8);
}

// The queue file: a page with a folded corner and the download mark.
void DocumentGlyph(wxGraphicsContext& gc) {
    Polygon(gc, {{2.5, 0.5}, {10, 0.5}, {13.5, 4}, {13.5, 15.5}, {2.5, 15.5}}, kPaper, 0.8);
    gc.StrokeLine(10, 0.5, 10, 4);
    gc.StrokeLine(10, 4, 13.5, 4);
    Pen(gc, kGrey, 1);
    gc.StrokeLine(4.5, 6, 9, 6);
    gc.StrokeLine(4.5, 8, 11.5, 8);
    Circle(gc, 9.2, 11.5, 3.6, kBlue);
    DownArrow(gc, 7.2, 9.2, 4, *wxWHITE);
}

// The log window: the log's lines under the program's mark.
void LogWindowGlyph(wxGraphicsContext& gc) {
    gc.PushState();
    gc.Scale(16.0 / 15, 16.0 / 15);
    LogGlyph(gc);
    gc.PopState();
    Circle(gc, 11.5, 11.5, 4, kBlue);
    DownArrow(gc, 9.3, 9, 4.5, *wxWHITE);
}

bool Save(const wxImage& image, const std::string& path) {
    if (image.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG)) return true;
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
}

bool SaveIcon(const std::string& folder, unsigned id, std::initializer_list<int> sizes, const Painter& paint) {
    bool ok = true;
    for (int size : sizes)
        ok = Save(Draw(16, 16, size / 16.0, paint), folder + "/icon-" + std::to_string(id) + "-" + std::to_string(size) + ".png") && ok;
    return ok;
}

bool SaveBitmap(const std::string& folder, unsigned id, int width, int height, const Painter& paint, bool twice) {
    const std::string base = folder + "/bitmap-" + std::to_string(id);
    bool ok = Save(Draw(width, height, 1, paint), base + ".png");
    if (twice) ok = Save(Draw(width, height, 2, paint), base + "@2x.png") && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    wxInitializer init;
    if (!init.IsOk()) return 1;
    wxImage::AddHandler(new wxPNGHandler);
    const std::string folder = argv[1];
    bool ok = true;

    // Bitmap 128: the toolbar's buttons left to right, separators left out.
    int buttons = 0;
    for (unsigned command : keys::kMainToolbar) buttons += command != 0;
    ok = SaveBitmap(folder, res::kMainMenu, 16 * buttons, 15, [](wxGraphicsContext& gc) {
        for (unsigned command : keys::kMainToolbar) {
            if (command == 0) continue;
            ToolbarGlyph(gc, command);
            gc.Translate(16, 0);
        }
    }, true) && ok;

    // Bitmap 130: the 27 row images (state x 3 + resume mode), 32 x 13 each.
    ok = SaveBitmap(folder, 130, 32 * 27, 13, [](wxGraphicsContext& gc) {
        for (int state = 0; state < 9; ++state)
            for (int resume = 0; resume < 3; ++resume) {
                StateGlyph(gc, state, 1);
                ResumeMark(gc, resume, 17);
                gc.Translate(32, 0);
            }
    }, true) && ok;

    // Bitmap 136: the log's line kinds, 13 pixels each, magenta made transparent.
    wxImage kinds(kLogIcons);
    kinds.SetMaskColour(255, 0, 255);
    kinds.InitAlpha();
    ok = Save(kinds, folder + "/bitmap-136.png") && ok;
    // Pixel art: each pixel doubled at 2x, so it stays sharp.
    ok = Save(kinds.Scale(kinds.GetWidth() * 2, kinds.GetHeight() * 2, wxIMAGE_QUALITY_NEAREST),
              folder + "/bitmap-136@2x.png") && ok;

    ok = SaveIcon(folder, res::kMainMenu, {16, 24, 32, 48, 64, 128}, [](wxGraphicsContext& gc) { ProgramGlyph(gc, kBlue); }) && ok;
    ok = SaveIcon(folder, 129, {16, 32, 48}, DocumentGlyph) && ok;
    ok = SaveIcon(folder, 140, {16, 32, 48}, LogWindowGlyph) && ok;
    // The tray: 154 working (the program's own look), 155 idle, 156 an error in the queue.
    const std::pair<unsigned, wxColour> tray[] = {{154, kBlue}, {155, kGrey}, {156, kRed}};
    for (const auto& [id, colour] : tray)
        ok = SaveIcon(folder, id, {16, 24, 32}, [colour](wxGraphicsContext& gc) { ProgramGlyph(gc, colour); }) && ok;
    return ok ? 0 : 1;
}
