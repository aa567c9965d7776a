#pragma once
// File names that a server gives (Content-Disposition, RFC 6266) and the
// cleaning that keeps any of them inside the chosen folder.

#include <string>

// The file name of a Content-Disposition value: filename* (RFC 5987, UTF-8
// or ISO-8859-1, turned into UTF-8) before filename (token or quoted
// string); "" when the value names none. The name is not cleaned.
std::string ContentDispositionFileName(const std::string& value);

// name as a plain file name in the download folder: only its last path part
// (after "/" or "\"), without control characters, leading dots and blanks,
// and trailing dots and blanks, at most 255 bytes (cut on a UTF-8 character
// boundary); "" when nothing usable is left ("..", "/", "").
std::string CleanServerFileName(const std::string& name);
