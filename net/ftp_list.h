#pragma once
// Lines of a Unix-style long directory listing ("ls -l" form), as FTP servers
// send them for LIST.

#include <cstddef>
#include <cstdint>
#include <string>

#include "net/http_date.h"

inline constexpr int kFtpEntryDirectory = 1;  // flags bit 0
inline constexpr int kFtpEntryLink = 2;       // flags bit 1

struct FtpListEntry {
    std::string name;  // a link's name carries its " -> target" part
    std::int64_t size = 0;
    SystemTime time;   // local calendar time of the listing
    int flags = 0;
};

// 1 with entry filled when the line holds a month, a day and a time or year;
// 0 otherwise (entry is then left in an unspecified state). An entry without a
// name is not accepted.
int ParseListLine(const std::string& line, FtpListEntry& entry);

// The value of the run of decimal digits that holds position, or of the run
// that starts just after it when position holds no digit; 0 when there is none.
// Values beyond the 64-bit range are clamped.
std::int64_t NumberAt(const std::string& text, std::size_t position);
