/*
 * Turns log lines into display rows and copyable text, holding the log's lock through each whole
 * read. The row builder remembers the serial and time of its last row, so a later notice adds only
 * new lines, or rebuilds when list and log no longer match.
 */
#include "log/log_rows.h"

#include <mutex>

namespace {

std::string FormatLocal(std::time_t time, const char* format) {
    std::tm local{};
    localtime_r(&time, &local);
    char text[64];
    const std::size_t n = std::strftime(text, sizeof text, format, &local);
    return std::string(text, n);
}

}  // namespace

CLogRows::Update CLogRows::OnLogChanged(CLog& log, int what, int itemCount) {
    Update update;
    std::lock_guard<CLog> lock(log);
    const int count = log.GetCount();
    bool rebuild = what == 1 || itemCount > count;
    if (!rebuild && itemCount > 0) {
        // The list's last item must still be the line at that index. After a trim, item 5, made
        // from serial 5, may face serial 9 at index 4; appending there would leave stale rows
        // above.
        const CLogLine* last = log.GetLine(itemCount - 1);
        rebuild = !last || last->serial != lastSerial_;
    }
    int first = itemCount;
    if (rebuild) {
        update.rebuild = true;
        first = 0;
        Reset();
    }
    for (int i = first; i < count; ++i) {
        const CLogLine* line = log.GetLine(i);
        if (!line) break;
        LogRow row;
        row.kind = line->kind;
        row.serial = std::to_string(line->serial);
        // Neighbours sharing a second show it once: 10:00:00, 10:00:00, 10:00:01 puts times on the
        // first and third rows.
        if (!haveShownTime_ || line->time != shownTime_) {
            row.date = FormatLocal(line->time, "%d/%m/%Y");
            row.time = FormatLocal(line->time, "%H:%M:%S");
            shownTime_ = line->time;
            haveShownTime_ = true;
        }
        row.text = line->text;
        lastSerial_ = line->serial;
        update.added.push_back(std::move(row));
    }
    return update;
}

void CLogRows::Reset() {
    haveShownTime_ = false;
    shownTime_ = 0;
    lastSerial_ = 0;
}

std::string LogTimeText(std::time_t time) { return FormatLocal(time, "%d/%m/%Y %H:%M:%S "); }

std::string LogCopyText(CLog& log, const std::vector<int>& selectedItems) {
    std::string text;
    std::lock_guard<CLog> lock(log);
    for (int item : selectedItems) {
        const CLogLine* line = item >= 0 && item < log.GetCount() ? log.GetLine(item) : nullptr;
        if (!line) continue;
        text += LogTimeText(line->time);
        text += line->text;
        text += "\r\n";
    }
    return text;
}

std::string LogRecordText(CLog& log, int item) {
    std::lock_guard<CLog> lock(log);
    const CLogLine* line = item >= 0 && item < log.GetCount() ? log.GetLine(item) : nullptr;
    return line ? LogTimeText(line->time) + line->text : std::string();
}

// Allows one row below the page: with topIndex 80 and 20 per page, 101 items still count, 102 do
// not.
bool IsLogEndInView(int itemCount, int topIndex, int countPerPage) {
    return itemCount < topIndex + countPerPage + 2;
}
