#pragma once
// The texts of the status bar's traffic, total, active and clock panes.

#include <cstdint>
#include <ctime>
#include <string>

// The bytes of the last tick as a speed, then the average since the start
// (whole seconds, at least one): "Down 2.1 MB/s, average 1.0 MB/s" in a
// readable size format (settings/size_text.h), "%d/%d b/s" in the others.
std::string TrafficPaneText(std::int64_t lastTickBytes, std::int64_t totalBytes,
                            std::int64_t secondsSinceStart, int sizeFormat);
// "Total 1.5 GB", or the bare number.
std::string TotalPaneText(std::int64_t totalBytes, int sizeFormat);
// "Active 3 of 50".
std::string ActivePaneText(int active, int count);
// " %X ": the local time in the locale's format, a blank on each side.
std::string ClockPaneText(std::time_t now);
