/*
 * Turns one download snapshot into the words and numbers a user reads. RowPercent, RowSpeed and
 * RowStatusWords decide what is worth showing, with -1 meaning no value, and RowColumnText,
 * RowStatusLine and RowTooltipText build their texts on them, so list and tray agree. Nothing here
 * keeps state or touches the live download, so texts made from the same snapshot are consistent
 * with each other.
 */
#include "queue/row_texts.h"

#include "engine/download_state.h"
#include "resources/strings.h"
#include "settings/size_text.h"
#include "text/format.h"

namespace {

constexpr std::int64_t kSpeedAfter = 10;  // seconds of a transfer before its speed means something
constexpr unsigned kVerifiedText = 1878;
constexpr unsigned kMismatchText = 1879;
constexpr unsigned kActiveTotalText = 1881;
constexpr unsigned kChecksumText = 1883;

std::string Time(std::int64_t seconds, const RowFormat& format) {
    return FormatDuration(seconds, format.time == 0 ? 1 : 0);
}

// Data may flow: a worker is on a request or a transfer (not between attempts).
bool Runs(const DownloadSnapshot& row) {
    // The state alone is not enough: a row may still carry one of these states when it is not
    // active.
    return row.active && (row.state == kStateDownload || row.state == kStateHalvo || row.state == kStateRequest);
}

}  // namespace

RowFormat RowFormatOf(const ColumnSettings& columns) { return {columns.NumberFormat, columns.TimeFormat}; }

// The fraction is cut, not rounded: 999 of 1000 bytes gives 99. A negative local size counts as 0.
int RowPercent(const DownloadSnapshot& row) {
    if (row.totalSize <= 0) return -1;
    // A local file larger than the server's now (the file changed there)
    // is done as far as a percentage goes; its state and log say the rest.
    if (row.localSize >= row.totalSize) return 100;
    const double done = static_cast<double>(row.localSize < 0 ? 0 : row.localSize);
    return static_cast<int>(done / static_cast<double>(row.totalSize) * 100.0);
}

// An average over this transfer only, leaving out bytes kept from before. Resumed at 1,000,000 and
// now at 3,000,000 after 20 seconds, it gives 100,000.
std::int64_t RowSpeed(const DownloadSnapshot& row) {
    // A finished row does not run either, but it keeps showing its average speed.
    if (!Runs(row) && row.state != kStateOk) return -1;
    // This also protects the division below, since elapsed is above 10 once past this line.
    if (row.elapsed <= kSpeedAfter || row.localSize == 0 || row.transferStartSize == -1) return -1;
    return (row.localSize - row.transferStartSize) / row.elapsed;
}

std::string RowStatusWords(const DownloadSnapshot& row) {
    // In other states a lastError that is still set is not shown.
    const bool failed = row.state == kStateError || row.state == kStateWaiting;
    if (failed && !row.lastError.empty()) return row.lastError;
    // A resumed download is receiving like any other: its long name (the
    // program's name, which the log keeps) says nothing to a reader of the list.
    return StateLongName(row.state == kStateHalvo ? kStateDownload : row.state);
}

std::string RowIntegrityWords(const DownloadSnapshot& row) {
    switch (row.integrity) {
    case kIntegrityVerified: return LoadText(kVerifiedText);
    case kIntegrityMismatch: return LoadText(kMismatchText);
    default: return {};
    }
}

// A column number outside the enum gives empty, as does a value that is not known.
std::string RowColumnText(const DownloadSnapshot& row, int column, const RowFormat& format,
                          const std::string& empty) {
    const auto orEmpty = [&](const std::string& text) { return text.empty() ? empty : text; };
    switch (column) {
    case kColFileName: return orEmpty(row.fileName);
    case kColFileSize: return row.totalSize <= 0 ? empty : FormatSize(row.totalSize, format.sizes);
    case kColLocalFileSize: return FormatSize(row.localSize, format.sizes);
    case kColPercent: {
        const int percent = RowPercent(row);
        return percent < 0 ? empty : FormatInt(percent);
    }
    case kColElapsed: return Time(row.elapsed, format);
    case kColSpeed: {
        const std::int64_t speed = RowSpeed(row);
        return speed < 0 ? empty : FormatSpeed(speed, format.sizes);
    }
    case kColLeft: {
        const std::int64_t speed = RowSpeed(row);
        // The speed must be above 0 before it divides, and Runs is asked again because a finished
        // row has a speed but no time left.
        if (!Runs(row) || speed <= 0 || row.totalSize <= 0) return empty;
        const std::int64_t rest = row.totalSize - row.localSize;
        // With 5000 bytes in total, 2000 local and a speed of 100, this shows 30 seconds. A local
        // file larger than the total shows 0, not a negative time.
        return Time(rest > 0 ? rest / speed : 0, format);
    }
    case kColPause: return row.quiet < 0 ? empty : FormatInt(row.quiet);
    case kColTry:
        // The third attempt of ten reads "3/10"; with a tryCount of 0 it reads just "3".
        return row.tryCount != 0 ? FormatText("%d/%d", row.attempt, row.tryCount) : FormatInt(row.attempt);
    case kColUrl: return orEmpty(row.url);
    case kColInfo: return orEmpty(row.info);
    case kColStatus: return orEmpty(RowStatusWords(row));
    case kColIntegrity: return orEmpty(RowIntegrityWords(row));
    default: return empty;
    }
}

std::string RowStatusLine(const DownloadSnapshot& row, const RowFormat& format) {
    const std::string empty = " ";
    std::string line = RowColumnText(row, kColFileName, format, empty) + " [" + StateShortName(row.state) + "] " +
                       RowColumnText(row, kColLocalFileSize, format, empty);
    // While the total is unknown, both the slash and the percentage are left out, so the line
    // shows only the bytes on disk.
    if (row.totalSize > 0) line += "/" + RowColumnText(row, kColFileSize, format, empty);
    if (const int percent = RowPercent(row); percent >= 0) line += FormatText(" (%d%%)", percent);
    if (const std::int64_t speed = RowSpeed(row); speed >= 0) {
        line += " " + FormatSpeed(speed, format.sizes);
        if (!IsReadableSizeFormat(format.sizes)) line += " b/s";
    }
    return line;
}

std::string ActiveTotalLine(int active, std::int64_t done, std::int64_t total, const RowFormat& format) {
    if (active <= 0 || total <= 0) return {};
    // Keeps the percentage within 0 to 100: 300 of 400 gives 75, and 500 of 400 gives 100.
    const std::int64_t shown = done < 0 ? 0 : done > total ? total : done;
    const int percent = static_cast<int>(static_cast<double>(shown) / static_cast<double>(total) * 100.0);
    return FormatRuntime(LoadText(kActiveTotalText).c_str(), percent, active, FormatSize(shown, format.sizes).c_str(),
                         FormatSize(total, format.sizes).c_str());
}

std::string RowTooltipText(const DownloadSnapshot& row) {
    // A download that has no file name yet is identified by its URL.
    std::string tip = row.fileName.empty() ? row.url : row.fileName;
    tip += "\n" + RowStatusWords(row);
    if (const std::string integrity = RowIntegrityWords(row); !integrity.empty())
        tip += "\n" + FormatRuntime(LoadText(kChecksumText).c_str(), integrity.c_str());
    return tip;
}
