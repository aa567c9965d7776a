#pragma once
// What halvo-get tells of a download beyond its state: why it failed, and
// with --verbose its log lines as they come.

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "log/log.h"

class CHalvoDoc;

// The newest error line of the log that says why the download failed (the
// attempt-limit line only says that it gave up); empty when there is none.
std::string FailureReason(CDownloadLog& log);

// Echoes the log lines of every download of a queue, each as "name: text".
// Logs post their changes here from any thread; Print, on the main thread,
// writes the lines that are new since it last looked.
class LogEcho : public ILogView {
public:
    // wake: called on the writer's thread when a bound log has new lines.
    explicit LogEcho(std::function<void()> wake) : wake_(std::move(wake)) {}
    LogEcho(const LogEcho&) = delete;
    LogEcho& operator=(const LogEcho&) = delete;

    // Binds the logs of downloads added since the last call, then returns the
    // text of the lines that came since the last call.
    std::string Collect(CHalvoDoc& doc);
    // Unbinds every log; before the downloads or this echo go.
    void UnbindAll(CHalvoDoc& doc);

    void PostLogChanged(CDownloadLog* log, int what) override;
    void LogUnbound(CDownloadLog* log) override;

private:
    std::function<void()> wake_;
    std::mutex mutex_;
    // Each bound log and the serial of its last line written (mutex_).
    std::map<CDownloadLog*, int> printed_;
    bool changed_ = true;  // mutex_
};
