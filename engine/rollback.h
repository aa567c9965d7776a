#pragma once
// Smart rollback: where a proxy's error page begins in the tail of a file.

#include <cstdint>
#include <string>
#include <string_view>

// The fragments of proxyError are its pieces between commas, as they stand (a
// blank after a comma belongs to the next piece), empty pieces skipped. The
// tail is searched with zero bytes read as blanks and letters in upper case,
// so only fragments written in upper case can match. The earliest occurrence
// of any fragment fixes the cut: an error page is cut from its first mark on,
// whichever mark that is. Returns the bytes from that occurrence to the end of
// the tail, or -1 when no fragment occurs.
std::int64_t SmartRollbackCut(std::string_view tail, const std::string& proxyError);
