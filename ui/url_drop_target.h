#pragma once
// The list's drop target: links dragged from other programs, in the browsers'
// URL formats or as plain text, become new downloads.

#include <wx/dnd.h>

#include <string>
#include <string_view>

class CHalvoDoc;
class wxDataObjectComposite;
class wxWindow;

class CUrlDropTarget : public wxDropTarget {
public:
    // owner: the window over which a download's sheet is shown.
    CUrlDropTarget(CHalvoDoc& doc, wxWindow* owner);

    wxDragResult OnEnter(wxCoord x, wxCoord y, wxDragResult def) override;
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override;
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult def) override;

    // The drop itself, given the data of one format: copy when the text was
    // an address of a file and went to the queue (or the user cancelled its
    // sheet), none when it was refused.
    wxDragResult Drop(const std::string& format, std::string_view data);

private:
    CHalvoDoc& doc_;
    wxWindow* owner_;
    wxDataObjectComposite* composite_;
};
