#pragma once
// A row's counters in the queue file, so that a row shows after a restart
// what it showed before: "_Size", "_StartSize", "_Elapsed", "_Attempt",
// "_Resume" and "_ServerName" lines, only those that differ from a new row's.

#include <string>
#include <string_view>

#include "engine/download_record.h"

using ShownCounters = CDownloadRecord::ShownCounters;

void WriteShownCounters(std::string& out, const ShownCounters& counters);
// true when name is one of those lines (its value is then taken into counters).
bool ParseShownCounter(std::string_view name, std::string_view value, ShownCounters& counters);
