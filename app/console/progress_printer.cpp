/*
 * Makes the text of the progress display, which the caller prints. On a terminal, Render returns a
 * block of running downloads and a summary, led by the codes that erase the block before it;
 * otherwise it returns lines for new or changed states. Sizes and states are remembered by row id
 * between calls, so speeds and changes are measured from one call to the next.
 */
#include "app/console/progress_printer.h"

#include "engine/download_state.h"
#include "text/format.h"

namespace {


// Counts bytes and needs a width of at least 3: "abcdefgh" at width 6 becomes "abc...".
std::string Fit(const std::string& text, std::size_t width) {
    if (text.size() <= width) return text + std::string(width - text.size(), ' ');
    return text.substr(0, width - 3) + "...";
}

}  // namespace

std::string HumanSize(std::int64_t bytes) {
    static const char* const kUnits[] = {"KB", "MB", "GB", "TB"};
    if (bytes < 1024) return FormatText("%lld B", static_cast<long long>(bytes));
    double v = static_cast<double>(bytes) / 1024;
    int unit = 0;
    // Stops at TB, however large the value; 1536 bytes skip the loop and give "1.5 KB".
    while (v >= 1024 && unit < 3) {
        v /= 1024;
        ++unit;
    }
    return FormatText("%.1f %s", v, kUnits[unit]);
}

std::string ProgressPrinter::Render(const std::vector<ProgressRow>& rows, std::int64_t elapsedMs) {
    std::string out = terminal_ ? RenderTerminal(rows, elapsedMs) : RenderChanges(rows);
    std::map<const void*, std::int64_t> local;
    // Done after rendering, which needs the earlier sizes. The new map replaces the old one, so
    // downloads that are gone drop out.
    for (const ProgressRow& r : rows) local[r.id] = r.local;
    lastLocal_ = std::move(local);
    return out;
}

std::string ProgressPrinter::Clear() {
    if (!terminal_ || linesShown_ == 0) return {};
    // Moves up over the block and erases to the end of the screen. This works only if the block
    // was the last thing printed, so clear it before writing other lines.
    std::string out = FormatText("\x1b[%dA\r\x1b[J", linesShown_);
    linesShown_ = 0;
    return out;
}

std::string ProgressPrinter::RenderTerminal(const std::vector<ProgressRow>& rows,
                                            std::int64_t elapsedMs) {
    std::string out = Clear();
    int active = 0, waiting = 0, ok = 0, errors = 0;
    std::int64_t totalSpeed = 0, totalLocal = 0;
    int lines = 0;
    for (const ProgressRow& r : rows) {
        ok += r.state == kStateOk;
        errors += r.state == kStateError;
        waiting += !r.active && r.state == kStateWaitingInQueue;
        totalLocal += r.local;
        if (!r.active) continue;
        ++active;
        std::int64_t speed = 0;
        auto prev = lastLocal_.find(r.id);
        // From 1,000,000 to 1,500,000 bytes in 2000 ms is 250,000 bytes/s. A row not seen before,
        // or one that shrank, shows 0.
        if (prev != lastLocal_.end() && elapsedMs > 0 && r.local > prev->second)
            speed = (r.local - prev->second) * 1000 / elapsedMs;
        totalSpeed += speed;
        std::string percent = r.total > 0 ? FormatText("%3d%%", static_cast<int>(
                                                                    r.local * 100 / r.total))
                                          : std::string("  ?%");
        std::string size = HumanSize(r.local) + (r.total > 0 ? " / " + HumanSize(r.total) : "");
        // Comes after the sums, so rows that do not fit still count in the summary.
        if (lines >= maxRows_) continue;
        std::string left = speed > 0 && r.total > r.local
                               ? FormatDuration((r.total - r.local) / speed, 1)
                               : std::string("-");
        out += Fit(r.name, 32) + " " + percent + "  " + Fit(size, 21) + " " +
               Fit(HumanSize(speed) + "/s", 12) + " " + left + "\x1b[K\n";
        ++lines;
    }
    out += FormatText("active %d, waiting %d, ok %d, errors %d: %s at %s/s\x1b[K\n", active,
                      waiting, ok, errors, HumanSize(totalLocal).c_str(),
                      HumanSize(totalSpeed).c_str());
    // The extra one is the summary line.
    linesShown_ = lines + 1;
    return out;
}

std::string ProgressPrinter::RenderChanges(const std::vector<ProgressRow>& rows) {
    std::string out;
    std::map<const void*, int> seen;
    for (const ProgressRow& r : rows) {
        seen[r.id] = r.state;
        auto last = lastState_.find(r.id);
        if (last != lastState_.end() && last->second == r.state) continue;
        if (r.active && r.state == kStatePause) continue;  // a worker just starting
        out += r.name + ": " + StateLongName(r.state);
        if (r.state == kStateOk || r.state == kStateError || r.state == 0)
            out += " (" + FormatInt(r.local) + " bytes)";
        if (r.state == kStateError && !r.reason.empty()) out += ": " + r.reason;
        out += "\n";
    }
    // A download missing from this call is forgotten and would be reported afresh if it came back.
    lastState_ = std::move(seen);
    return out;
}
