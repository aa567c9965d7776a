#pragma once
// What the desktop notifications say, without a toolkit: the notice of a
// download that ended Ok or in Error, and the one of a queue that is done.

#include <string>
#include <vector>

// The keys of the actions, as the notification server sends them back.
namespace noticekey {
inline constexpr const char* kDefault = "default";  // the notice itself: the window
inline constexpr const char* kOpen = "open";        // the file
inline constexpr const char* kFolder = "folder";    // the file's folder
}  // namespace noticekey

struct NoticeAction {
    std::string key;  // one of noticekey
    std::string label;
};

struct Notice {
    std::string summary;
    std::string body;
    std::vector<NoticeAction> actions;
    std::string path;  // the file that "open" opens; "folder" opens its folder
};

// A download that ended: its local file, and for an Error the row's last
// error in the log's words ("Server answered 404 Not Found").
struct EndedDownload {
    bool ok = false;
    std::string path;
    std::string reason;
};

Notice DownloadNotice(const EndedDownload& download);
// The queue ran dry: how many of its downloads are Ok and in Error; path is
// the file of the download that ended last ("" for none), whose folder the
// notice offers.
Notice QueueDoneNotice(int finished, int failed, const std::string& path);
