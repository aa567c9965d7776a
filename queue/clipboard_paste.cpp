// CHalvoDoc::Paste and DropUrl: an address from the clipboard or a drop as a new download.
#include "engine/download.h"
#include "engine/file_url.h"
#include "engine/sound_event.h"
#include "engine/user_interface.h"
#include "net/url.h"
#include "queue/clipboard_text.h"
#include "queue/doc_trace.h"
#include "queue/halvo_doc.h"
#include "text/text.h"

int CHalvoDoc::Paste(int add, int checkExtensions) {
    DocTraceScope trace(8, "CHalvoDoc::Paste");
    std::string data;
    if (!GetUserInterface().ReadClipboard(data)) {
        Trace(1, kDocTraceTag, "!!!Can't open clipboard", kindInfo);
        return trace.Result(0);
    }
    // Tabs and other blanks at the ends too: the queue file trims its lines.
    const std::string text(Trim(PasteText(data)));
    if (FindUrl(text) >= 0 || !IsFileUrl(text)) return trace.Result(0);
    CUrl url;
    if (!ParseDownloadUrl(text, url)) return trace.Result(0);
    if (checkExtensions && !url.GetFileName().empty() &&
        IsIgnoredExtension(url.GetFileExt(), m_MonitorSettings.IgnoreExt))
        return trace.Result(0);
    if (!add) return trace.Result(1);

    auto download = std::make_unique<CDownload>(text.c_str());
    // The same address written another way ("www..." for "http://www...") is
    // already queued too.
    if (FindUrl(download->Record().GetUrl()) >= 0) return trace.Result(0);
    if (m_MonitorSettings.PasteConfirm) {
        if (!GetUserInterface().EditDownloadProperties(*download)) return trace.Result(1);
        download->SetUrl();
    }
    NewDownload(download.release());
    PlaySoundEventIfEnabled(m_ProgramSettings, "HalvoDlClipAdd");
    return trace.Result(1);
}

int CHalvoDoc::DropUrl(const std::string& dropped) {
    DocTraceScope trace(8, "CHalvoDoc::DropUrl");
    // An address ends at no blank (one would be "%20"); kept, it would be
    // lost at the next load of the queue file, which trims its lines.
    const std::string text(Trim(dropped));
    if (!IsFileUrl(text)) return trace.Result(0);
    auto download = std::make_unique<CDownload>(text.c_str());
    if (m_MonitorSettings.PasteConfirm) {
        // Dropped also when the user cancels the sheet: nothing is added then.
        if (!GetUserInterface().EditDownloadProperties(*download)) return trace.Result(1);
        download->SetUrl();
    }
    NewDownload(download.release());
    return trace.Result(1);
}
