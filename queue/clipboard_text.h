#pragma once
// Texts that the clipboard and drag and drop carry, as paste and drop read them.

#include <string>
#include <string_view>

// The MIME types that stand for the browsers' URL format, best first.
inline constexpr const char* kUrlFormats[] = {"text/x-moz-url", "text/uri-list"};

// UTF-16 text (little-endian unless a byte-order mark says otherwise) as
// UTF-8, up to its first NUL unit. A surrogate that is not part of a pair
// becomes U+FFFD, so the result is always well-formed UTF-8; an odd last byte
// is dropped.
std::string Utf8FromUtf16(std::string_view data);

// The address in data of a URL format: text/x-moz-url is "URL\nTitle", usually
// in UTF-16; text/uri-list is its first line that is not a comment. Other
// formats come back as they are.
std::string UrlFromFormatData(std::string_view format, std::string_view data);

// What paste takes of a clipboard text: leading blanks skipped, at most 1022
// characters, cut at the first CR or LF, trailing blanks removed.
std::string PasteText(std::string_view data);

// True when url's extension (with its dot) is one of the tokens of ignoreExt,
// separated by ";", "," or blanks, letter case ignored.
bool IsIgnoredExtension(const std::string& extension, const std::string& ignoreExt);
