/*
 * Reads download logs for the console: the reason of a failure, and the new lines of each log. For
 * the echo, writers only set a flag and call wake; Collect later gathers the text on its caller's
 * thread.
 */
#include "app/console/download_report.h"

#include "engine/download.h"
#include "queue/halvo_doc.h"
#include "resources/strings.h"

std::string FailureReason(CDownloadLog& log) {
    const std::string gaveUp = LoadText(1026);
    std::lock_guard<CLog> lock(log);
    for (int i = log.GetCount() - 1; i >= 0; --i) {
        const CLogLine* line = log.GetLine(i);
        if (line && line->kind == kindError && line->text != gaveUp) return line->text;
    }
    return {};
}

void LogEcho::PostLogChanged(CDownloadLog*, int) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        changed_ = true;
    }
    if (wake_) wake_();
}

void LogEcho::LogUnbound(CDownloadLog* log) {
    std::lock_guard<std::mutex> lock(mutex_);
    printed_.erase(log);
}

std::string LogEcho::Collect(CHalvoDoc& doc) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!changed_) return {};
        // Cleared before the logs are read, so a change posted during the reading sets it again
        // for the next call.
        changed_ = false;
    }
    std::string out;
    for (int i = 0, n = doc.GetCount(); i < n; ++i) {
        CDownload* d = doc.GetDownload(i);
        if (!d) break;
        CDownloadLog& log = d->Record().Log();
        int printed = 0;
        bool bind = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto [it, added] = printed_.try_emplace(&log, 0);
            printed = it->second;
            bind = added;
        }
        // mutex_ is not held here, because PostLogChanged and LogUnbound lock it themselves.
        if (bind) log.Bind(this);
        const std::string name = d->Record().GetUrl();
        {
            std::lock_guard<CLog> lock(log);
            for (int l = 0, count = log.GetCount(); l < count; ++l) {
                const CLogLine* line = log.GetLine(l);
                if (!line || line->serial <= printed) continue;
                out += name + ": " + line->text + "\n";
                printed = line->serial;
            }
        }
        std::lock_guard<std::mutex> lock(mutex_);
        // Looked up again rather than assigned by key, so a log unbound in the meantime is not put
        // back.
        if (auto it = printed_.find(&log); it != printed_.end()) it->second = printed;
    }
    return out;
}

void LogEcho::UnbindAll(CHalvoDoc& doc) {
    for (int i = 0, n = doc.GetCount(); i < n; ++i)
        if (CDownload* d = doc.GetDownload(i))
            if (CDownloadLog* log = d->Record().LogIfMade()) log->Bind(nullptr);
    std::lock_guard<std::mutex> lock(mutex_);
    printed_.clear();
}
