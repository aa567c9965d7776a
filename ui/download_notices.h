#pragma once
// The program's desktop notices: a download that ended Ok or in Error, and
// the queue when it is done; none while the main window is in front or with
// "DesktopNotices" off. Their actions open the file, its folder, or the window.

#include <string>

#include "engine/download_id.h"
#include "ui/desktop_notifier.h"

class CHalvoDoc;
class wxTopLevelWindow;

class CDownloadNotices {
public:
    CDownloadNotices(CHalvoDoc& doc, wxTopLevelWindow& window);

    // On the user-interface thread.
    void DownloadEnded(DownloadId id, int state);
    void QueueDone();

private:
    bool Wanted() const;
    void OnAction(const std::string& key, const std::string& path);

    CHalvoDoc& doc_;
    wxTopLevelWindow& window_;
    CDesktopNotifier notifier_;
    std::string lastPath_;  // the file of the download that ended last
};
