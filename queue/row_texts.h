#pragma once
// The texts of a download's row, written from its snapshot
// (engine/download_snapshot.h) in the window's formats: the list's columns,
// the one-line status of the tray, the row's status words.

#include <cstdint>
#include <string>

#include "engine/download_snapshot.h"
#include "settings/column_settings.h"

// Display columns, in the order of the display cache.
enum DisplayColumn {
    kColFileName, kColFileSize, kColLocalFileSize, kColPercent, kColElapsed, kColLeft,
    kColSpeed, kColPause, kColTry, kColUrl, kColInfo, kColStatus, kColIntegrity, kDisplayColumns
};

struct RowFormat {
    int sizes = ColumnSettings{}.NumberFormat;  // SizeFormat
    int time = 0;                               // ColumnSettings::TimeFormat
};
RowFormat RowFormatOf(const ColumnSettings& columns);

// The column's text; empty is what to show when there is nothing to show.
std::string RowColumnText(const DownloadSnapshot& row, int column, const RowFormat& format,
                          const std::string& empty);
// Percent done, 0 to 100; -1 while the size is not known.
int RowPercent(const DownloadSnapshot& row);
// Bytes a second of this transfer; -1 when the row shows none: too early,
// or the download does not run (a paused or stopped row has no speed).
std::int64_t RowSpeed(const DownloadSnapshot& row);
// What the Status column says: the reason of the failure in words for a
// failed row (and one waiting to try again), else the state's name.
std::string RowStatusWords(const DownloadSnapshot& row);
// "verified", "mismatch" or "".
std::string RowIntegrityWords(const DownloadSnapshot& row);
// The one-line status of the tray: name [state] done/size (percent) speed.
std::string RowStatusLine(const DownloadSnapshot& row, const RowFormat& format);

// The tray's line of the downloads that run: "45% of 3 active: 1.2 MB of
// 2.7 MB"; "" when none runs or none of them knows its size. done and total
// add up the downloads whose size is known.
std::string ActiveTotalLine(int active, std::int64_t done, std::int64_t total, const RowFormat& format);
// The row's tooltip: its name, its status words, and the check of its sum
// when one was made.
std::string RowTooltipText(const DownloadSnapshot& row);
