#include "queue/url_intake.h"

#include "engine/file_url.h"
#include "engine/sound_event.h"
#include "net/url.h"
#include "queue/clipboard_text.h"
#include "queue/doc_trace.h"
#include "queue/halvo_doc.h"
#include "text/text.h"

std::optional<CUrlIntake::Offer> CUrlIntake::Paste(const std::string* clipboard, bool checkExtensions) const {
    DocTraceScope trace(8, "CHalvoDoc::Paste");
    if (!clipboard) {
        Trace(1, kDocTraceTag, "!!!Can't open clipboard", kindInfo);
        trace.Result(0);
        return std::nullopt;
    }
    // Tabs and other blanks at the ends too: the queue file trims its lines.
    const std::string text(Trim(PasteText(*clipboard)));
    CUrl url;
    const bool fetchable = ParseDownloadUrl(text, url) != 0;
    const MonitorSettings& monitor = doc_.Settings().monitor;
    if (doc_.FindUrl(text) >= 0 || !IsFileUrl(url) || !fetchable ||
        (checkExtensions && !url.GetFileName().empty() && IsIgnoredExtension(url.GetFileExt(), monitor.IgnoreExt))) {
        trace.Result(0);
        return std::nullopt;
    }
    Offer offer{doc_.NewDownloadSettings(text), monitor.PasteConfirm != 0};
    // The same address written another way ("www..." for "http://www...") is
    // already queued too.
    if (doc_.FindUrl(offer.settings.url.Url) >= 0) {
        trace.Result(0);
        return std::nullopt;
    }
    trace.Result(1);
    return offer;
}

std::optional<CUrlIntake::Offer> CUrlIntake::Drop(const std::string& dropped) const {
    DocTraceScope trace(8, "CHalvoDoc::DropUrl");
    // An address ends at no blank (one would be "%20"); kept, it would be
    // lost at the next load of the queue file, which trims its lines.
    const std::string text(Trim(dropped));
    if (!IsFileUrl(text)) {
        trace.Result(0);
        return std::nullopt;
    }
    trace.Result(1);
    return Offer{doc_.NewDownloadSettings(text), doc_.Settings().monitor.PasteConfirm != 0};
}

void CUrlIntake::AddPasted(const DownloadSettingsBlock& settings) {
    doc_.AddDownload(settings);
    PlaySoundEventIfEnabled(doc_.Settings().program, "HalvoDlClipAdd");
}
