#include "ui/url_drop_target.h"

#include <wx/dataobj.h>

#include "queue/clipboard_text.h"
#include "queue/halvo_doc.h"
#include "ui/dl_options_sheet.h"

CUrlDropTarget::CUrlDropTarget(CHalvoDoc& doc, wxWindow* owner)
    : doc_(doc), owner_(owner), composite_(new wxDataObjectComposite) {
    for (const char* format : kUrlFormats) composite_->Add(new wxCustomDataObject(wxDataFormat(format)));
    composite_->Add(new wxTextDataObject);
    SetDataObject(composite_);
}

// The toolkit shows the data only at the drop, so while dragging the offer of
// a URL or text format decides; the address is tested when it arrives.
wxDragResult CUrlDropTarget::OnEnter(wxCoord, wxCoord, wxDragResult) {
    return GetMatchingPair() != wxDF_INVALID ? wxDragCopy : wxDragNone;
}

wxDragResult CUrlDropTarget::OnDragOver(wxCoord x, wxCoord y, wxDragResult def) { return OnEnter(x, y, def); }

wxDragResult CUrlDropTarget::OnData(wxCoord, wxCoord, wxDragResult) {
    if (!GetData()) return wxDragNone;
    const wxDataFormat format = composite_->GetReceivedFormat();
    wxDataObjectSimple* object = composite_->GetObject(format);
    if (!object) return wxDragNone;
    // The text object decodes its own data, so both text formats go on as UTF-8 under one name.
    // The custom formats below go on as raw bytes, and their name tells how to read them.
    if (format == wxDF_UNICODETEXT || format == wxDF_TEXT) {
        auto* text = static_cast<wxTextDataObject*>(object);
        const std::string utf8 = text->GetText().utf8_string();
        return Drop("text/plain", utf8);
    }
    auto* custom = static_cast<wxCustomDataObject*>(object);
    // The view points into the data object's buffer and carries its size, so the bytes need no
    // ending zero.
    return Drop(format.GetId().utf8_string(),
                std::string_view(static_cast<const char*>(custom->GetData()), custom->GetSize()));
}

wxDragResult CUrlDropTarget::Drop(const std::string& format, std::string_view data) {
    const auto offer = doc_.Intake().Drop(UrlFromFormatData(format, data));
    if (!offer) return wxDragNone;
    // Dropped also when the user cancels the sheet: nothing is added then.
    TakeOffer(owner_, doc_, *offer, false);
    return wxDragCopy;
}
