#pragma once
// The tray tooltip's first line: the traffic mode in force and its limit
// ("Cooperative: 1 KB/s"), so a user sees why downloads slowed down.

#include <cstdint>
#include <string>

// mode: 0 suspended, 1 cooperative, 2 high priority (no limit); limit in bytes a second.
std::string TrafficModeLine(int mode, std::int64_t limit);
// The mode's line above the text the queue gives (a download's status, or
// "Open Halvo - ..."), which the tray may cut at its end.
std::string TrayTooltip(int mode, std::int64_t limit, const std::string& text);
