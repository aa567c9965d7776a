#pragma once
// A download's name for rows and update notices: given once at creation and
// never reused while the process runs, so a notice about a download that is
// gone finds nothing instead of another download at the same address.

#include <cstdint>

using DownloadId = std::uint64_t;

inline constexpr DownloadId kNoDownload = 0;

// The next id (1, 2, ...); any thread.
DownloadId NewDownloadId();
