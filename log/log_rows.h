#pragma once
// The rows of a log window, made from a download log without a toolkit: the
// window asks on every change notice which rows to add (or to make anew after
// a trim) and appends them as they are. Copy and the record dialog take their
// texts from here too.

#include <ctime>
#include <string>
#include <vector>

#include "log/log.h"

struct LogRow {
    int kind = 0;        // the icon
    std::string serial;  // "%d"
    std::string date;    // "%d/%m/%Y", only when the time differs from the last shown one
    std::string time;    // "%H:%M:%S", likewise
    std::string text;
};

class CLogRows {
public:
    struct Update {
        bool rebuild = false;  // delete every item first
        std::vector<LogRow> added;
    };

    // what: 0 lines added, 1 lines trimmed. itemCount: the items the list
    // holds. Reads the log under its lock. A list that no longer matches the
    // log (a trim whose notice is still on its way) is made anew as well.
    Update OnLogChanged(CLog& log, int what, int itemCount);
    // The list was emptied (Clear all): the next row shows its time again.
    void Reset();

private:
    bool haveShownTime_ = false;
    std::time_t shownTime_ = 0;
    int lastSerial_ = 0;
};

// "%d/%m/%Y %H:%M:%S " in local time.
std::string LogTimeText(std::time_t time);
// Copy: for each selected item (in list order) its time, its text and CR LF.
std::string LogCopyText(CLog& log, const std::vector<int>& selectedItems);
// The record dialog's text of one line: its time and its text; empty when
// the index is past the log's end.
std::string LogRecordText(CLog& log, int item);
// Whether the list's end is in view, so that new lines scroll to it.
bool IsLogEndInView(int itemCount, int topIndex, int countPerPage);
