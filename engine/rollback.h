#pragma once
// Smart rollback: where a proxy's error page begins in the tail of a file.

#include <cstdint>
#include <string>
#include <string_view>

// The fragments of proxyError are its pieces between commas, as they stand (a
// blank after a comma belongs to the next piece), empty pieces skipped. They
// match the tail without regard to letter case, zero bytes read as blanks. The
// earliest occurrence of any fragment marks the error page; when a markup page
// opens earlier in the tail ("<html>" ... "HTTP/1.1 504"), the page began
// there. Returns the bytes from the page's start to the end of the tail, or -1
// when no fragment occurs.
std::int64_t SmartRollbackCut(std::string_view tail, const std::string& proxyError);
