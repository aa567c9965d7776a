#pragma once
// halvo-get's progress output. On a terminal: one line per active download
// (file name, percent, size, speed, time left) and a total line, redrawn in
// place every second. Otherwise: one line per state change, for logs.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct ProgressRow {
    const void* id = nullptr;  // identity of the download across calls
    std::string name;          // file name, or the address when it has none
    int state = 0;             // download state (0 Pause ... 8 Waiting)
    bool active = false;       // has a worker
    std::int64_t local = 0;    // bytes on disk
    std::int64_t total = 0;    // full length; <= 0 unknown
    std::string reason;        // why an Error ended it (the log's error line)
};

class ProgressPrinter {
public:
    // maxRows: most download lines of a redraw (the rest are counted in the
    // total line), so that the block fits on the screen.
    explicit ProgressPrinter(bool terminal, int maxRows = 20)
        : terminal_(terminal), maxRows_(maxRows < 1 ? 1 : maxRows) {}

    // The text to write for the queue as it is now; elapsedMs is the time
    // since the previous call (speeds are measured over it).
    std::string Render(const std::vector<ProgressRow>& rows, std::int64_t elapsedMs);
    // Clears the redrawn block on a terminal (before other output).
    std::string Clear();

private:
    std::string RenderTerminal(const std::vector<ProgressRow>& rows, std::int64_t elapsedMs);
    std::string RenderChanges(const std::vector<ProgressRow>& rows);

    bool terminal_;
    int maxRows_;
    int linesShown_ = 0;
    std::map<const void*, int> lastState_;
    std::map<const void*, std::int64_t> lastLocal_;
};

// "999 B", "12.3 KB", "4.5 MB", "1.2 GB" (powers of 1024).
std::string HumanSize(std::int64_t bytes);
