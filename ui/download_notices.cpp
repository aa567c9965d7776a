/*
 * Turns a download's end and the end of the queue into desktop notices, and a click on a notice
 * into an action. DownloadEnded stores the path it reports, QueueDone uses that path again, and
 * both ask Wanted before they show anything. The notifier's callback comes back through OnAction
 * with the action's key and path.
 */
#include "ui/download_notices.h"

#include <wx/toplevel.h>
#include <wx/utils.h>

#include "engine/download.h"
#include "engine/download_state.h"
#include "queue/halvo_doc.h"
#include "text/paths.h"
#include "ui/logic/notice_texts.h"

CDownloadNotices::CDownloadNotices(CHalvoDoc& doc, wxTopLevelWindow& window)
    : doc_(doc), window_(window),
      notifier_([this](const std::string& key, const std::string& path) { OnAction(key, path); }) {}

bool CDownloadNotices::Wanted() const {
    const bool inFront = window_.IsShown() && !window_.IsIconized() && window_.IsActive();
    return doc_.Settings().program.DesktopNotices != 0 && !inFront;
}

void CDownloadNotices::DownloadEnded(DownloadId id, int state) {
    CDownload* download = doc_.FindById(id);
    if (!download || (state != kStateOk && state != kStateError)) return;
    EndedDownload ended;
    ended.ok = state == kStateOk;
    ended.path = download->GetLocalFileName();
    // The row's own last error: the same words as its Status column and its log.
    if (!ended.ok) ended.reason = download->Snapshot().lastError;
    // Stored before Wanted is asked, so the queue's notice has the latest path even when this
    // download's own notice was held back.
    lastPath_ = ended.path;
    if (Wanted()) notifier_.Show(DownloadNotice(ended));
}

void CDownloadNotices::QueueDone() {
    if (!Wanted()) return;
    int finished = 0, failed = 0;
    for (int i = 0; i < doc_.GetCount(); ++i) {
        const CDownload* download = doc_.GetDownload(i);
        if (!download) continue;
        // Each comparison adds 0 or 1; a download in any other state counts in neither total.
        finished += download->GetState() == kStateOk;
        failed += download->GetState() == kStateError;
    }
    notifier_.Show(QueueDoneNotice(finished, failed, lastPath_));
}

void CDownloadNotices::OnAction(const std::string& key, const std::string& path) {
    if (key == noticekey::kOpen && !path.empty()) {
        wxLaunchDefaultApplication(wxString::FromUTF8(path));
    } else if (key == noticekey::kFolder && !path.empty()) {
        wxLaunchDefaultApplication(wxString::FromUTF8(PathFolder(path)));
    } else if (key == noticekey::kDefault) {
        // The window may be hidden as well as minimised, so it is shown and restored before it is
        // raised.
        window_.Show();
        window_.Iconize(false);
        window_.Raise();
    }
}
