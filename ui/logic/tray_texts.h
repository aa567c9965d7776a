#pragma once
// The tray tooltip's first line: the traffic mode in force and its limit
// ("Cooperative: 1.0 kB/s"), so a user sees why downloads slowed down.

#include <cstdint>
#include <string>

// mode: 0 suspended, 1 cooperative, 2 high priority (no limit); limit in bytes
// a second, written in the window's size format (ColumnSettings::NumberFormat)
// as the list and the status bar write speeds.
std::string TrafficModeLine(int mode, std::int64_t limit, int sizeFormat);
// The mode's line above the text the queue gives (a download's status, or
// "Open Halvo - ..."), which the tray may cut at its end.
std::string TrayTooltip(int mode, std::int64_t limit, int sizeFormat, const std::string& text);
