#pragma once
// The texts of the status bar's traffic, total and clock panes.

#include <cstdint>
#include <ctime>
#include <string>

// "%d/%d b/s": the bytes of the last tick, then the average since the start
// (whole seconds, at least one).
std::string TrafficPaneText(std::int64_t lastTickBytes, std::int64_t totalBytes,
                            std::int64_t secondsSinceStart);
std::string TotalPaneText(std::int64_t totalBytes);
// " %X ": the local time in the locale's format, a blank on each side.
std::string ClockPaneText(std::time_t now);
