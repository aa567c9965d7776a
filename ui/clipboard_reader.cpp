/*
 * Tries the entries of kUrlFormats in order and falls back to plain text when none of them yields
 * a URL.
 */
#include "ui/clipboard_reader.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "queue/clipboard_text.h"

bool ReadClipboardUrl(std::string& text) {
    text.clear();
    wxClipboard* clipboard = wxTheClipboard;
    // wx keeps this choice between calls, so it is set before opening.
    clipboard->UsePrimarySelection(false);
    if (!clipboard->Open()) return false;
    bool found = false;
    for (const char* format : kUrlFormats) {
        wxDataFormat wxFormat(format);
        if (!clipboard->IsSupported(wxFormat)) continue;
        wxCustomDataObject data(wxFormat);
        // An offered format may still deliver no data, or data without a URL; the loop then tries
        // the next one.
        if (clipboard->GetData(data) && data.GetSize() > 0) {
            text = UrlFromFormatData(format, std::string_view(static_cast<const char*>(data.GetData()), data.GetSize()));
            found = !text.empty();
        }
        if (found) break;
    }
    if (!found && clipboard->IsSupported(wxDF_UNICODETEXT)) {
        wxTextDataObject data;
        if (clipboard->GetData(data)) text = data.GetText().utf8_string();
    }
    clipboard->Close();
    return true;
}
