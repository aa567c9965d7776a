/*
 * Builds the summary, body and action buttons of the two desktop notices as plain data. Both
 * functions load their wording from the string resources and put the default action first. The
 * path travels along in the notice, so that whoever handles an action key later knows which file
 * it concerns.
 */
#include "ui/logic/notice_texts.h"

#include "resources/strings.h"
#include "text/format.h"

namespace {

constexpr unsigned kProgramName = 57344;  // "Halvo": the notice itself shows the window
constexpr unsigned kFinished = 1760;
constexpr unsigned kFailed = 1761;
constexpr unsigned kFailedBody = 1762;   // "%s: %s", the file and the reason
constexpr unsigned kQueueDone = 1763;
constexpr unsigned kQueueCounts = 1764;  // "%d finished, %d failed"
constexpr unsigned kOpenFile = 1765;
constexpr unsigned kOpenFolder = 1766;

// "/home/dl/a.zip" gives "a.zip"; a path without a slash comes back whole, and one that ends in a
// slash gives an empty name.
std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

Notice DownloadNotice(const EndedDownload& download) {
    Notice notice;
    notice.path = download.path;
    notice.actions.push_back({noticekey::kDefault, LoadText(kProgramName)});
    const std::string name = FileNameOf(download.path);
    if (download.ok) {
        notice.summary = LoadText(kFinished);
        notice.body = name;
        notice.actions.push_back({noticekey::kOpen, LoadText(kOpenFile)});
    } else {
        notice.summary = LoadText(kFailed);
        // The "%s: %s" form needs both parts. With one missing the other stands alone, so no stray
        // colon shows; with both missing the body is empty.
        if (download.reason.empty() || name.empty())
            notice.body = download.reason.empty() ? name : download.reason;
        else
            notice.body = FormatText(LoadText(kFailedBody).c_str(), name.c_str(), download.reason.c_str());
    }
    // An empty path has no folder to open, so the button is left out.
    if (!download.path.empty()) notice.actions.push_back({noticekey::kFolder, LoadText(kOpenFolder)});
    return notice;
}

Notice QueueDoneNotice(int finished, int failed, const std::string& path) {
    Notice notice;
    notice.summary = LoadText(kQueueDone);
    notice.body = FormatText(LoadText(kQueueCounts).c_str(), finished, failed);
    notice.path = path;
    notice.actions.push_back({noticekey::kDefault, LoadText(kProgramName)});
    if (!path.empty()) notice.actions.push_back({noticekey::kFolder, LoadText(kOpenFolder)});
    return notice;
}
