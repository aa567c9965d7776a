#pragma once
// Tests of address texts shared by paste, drop, start-up and hand-off.

#include <string>

class CUrl;

// 1 when url parsed as an HTTP or FTP address with a host; the parse is in out.
int ParseDownloadUrl(const std::string& text, CUrl& out);
// 1 when text is a URL and either FTP or naming a file.
int IsFileUrl(const std::string& text);
// 0 when the URL's file name is not empty and holds neither "?" nor "*", else 1.
int HasWildcards(const std::string& text);
// 1 when the URL's file name holds "?" or "*": an HTTP address may name no
// file (the server or a default then names it).
int HasHttpWildcards(const std::string& text);
