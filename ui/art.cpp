#include "ui/art.h"

#include <wx/image.h>
#include <wx/mstream.h>

#include "resources/command_ids.h"
#include "resources/strings.h"

namespace {

// A PNG of the resource set. A picture without transparency of its own takes
// magenta as its transparent colour.
wxImage Decode(const ImageData& data) {
    // The handler list is global to the toolkit, so the handler is added only when absent.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream in(data.bytes, data.size);
    wxImage image;
    if (!image.LoadFile(in, wxBITMAP_TYPE_PNG)) return wxImage();
    if (!image.HasAlpha() && !image.HasMask()) image.SetMaskColour(255, 0, 255);
    return image;
}

// Bitmap id cut into pieces of width x height logical pixels at the scale
// (the resource's picture for that scale, or its first one resized).
std::vector<wxBitmap> Pieces(unsigned id, int width, int height, double scale) {
    std::vector<wxBitmap> pieces;
    const ImageResource* r = LoadBitmap(id);
    if (!r || r->images.empty()) return pieces;
    // A second picture is already drawn at twice the size, so it skips the resizing below.
    const bool twice = scale >= 2 && r->images.size() > 1;
    wxImage strip = Decode(r->images[twice ? 1 : 0]);
    if (!strip.IsOk()) return pieces;
    const int w = static_cast<int>(width * scale), h = static_cast<int>(height * scale);
    if (!twice && scale != 1)
        strip.Rescale(static_cast<int>(strip.GetWidth() * scale), static_cast<int>(strip.GetHeight() * scale),
                      wxIMAGE_QUALITY_HIGH);
    // Sizes here are real pixels: a row strip 864 wide at scale 1 gives 27 pieces of 32. A
    // remainder narrower than a piece is dropped, and a strip that is too low gives none.
    for (int x = 0; x + w <= strip.GetWidth() && h <= strip.GetHeight(); x += w) {
        wxBitmap piece(strip.GetSubImage(wxRect(x, 0, w, h)));
        // Makes a 64 x 26 piece at scale 2 count as 32 x 13 logical pixels.
        piece.SetScaleFactor(scale);
        pieces.push_back(piece);
    }
    return pieces;
}

// Bitmap id cut into pieces of width x height logical pixels, each piece a
// bundle of its 1x and 2x pictures: the toolkit draws the one of the window's
// scale factor (the 1x one resized where the resource has no 2x picture).
std::vector<wxBitmapBundle> Bundles(unsigned id, int width, int height) {
    const std::vector<wxBitmap> normal = Pieces(id, width, height, 1);
    const std::vector<wxBitmap> twice = Pieces(id, width, height, 2);
    std::vector<wxBitmapBundle> bundles;
    for (std::size_t i = 0; i < normal.size(); ++i)
        bundles.push_back(i < twice.size() ? wxBitmapBundle::FromBitmaps(normal[i], twice[i]) : wxBitmapBundle(normal[i]));
    return bundles;
}

wxVector<wxBitmapBundle> BundleVector(unsigned id, int width, int height) {
    wxVector<wxBitmapBundle> images;
    for (const wxBitmapBundle& b : Bundles(id, width, height)) images.push_back(b);
    return images;
}

}  // namespace

wxVector<wxBitmapBundle> RowImages() { return BundleVector(res::kRowImages, kRowImageWidth, kRowImageHeight); }

wxVector<wxBitmapBundle> LogKindImages() { return BundleVector(res::kLogKindImages, 13, 13); }

std::vector<wxBitmapBundle> ToolbarButtonBitmaps() { return Bundles(res::kMainMenu, 16, 15); }

wxIconBundle LoadIconBundle(unsigned id) {
    wxIconBundle icons;
    if (const ImageResource* r = LoadIcon(id))
        for (const ImageData& data : r->images) {
            const wxImage image = Decode(data);
            // One unreadable size is skipped and the others still load.
            if (!image.IsOk()) continue;
            wxIcon icon;
            icon.CopyFromBitmap(wxBitmap(image));
            icons.AddIcon(icon);
        }
    return icons;
}

wxBitmap TrayIconBitmap(int icon) {
    const wxIconBundle icons = LoadIconBundle(static_cast<unsigned>(icon));
    if (icons.IsEmpty()) return wxBitmap();
    wxBitmap bitmap;
    // Without a 32-pixel icon another size is used, so the bitmap's size can differ.
    bitmap.CopyFromIcon(icons.GetIcon(wxSize(32, 32), wxIconBundle::FALLBACK_NEAREST_LARGER));
    return bitmap;
}
