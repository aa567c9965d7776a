#pragma once
// Tests of address texts shared by paste, drop, start-up and hand-off.

#include <string>

class CUrl;
struct UrlSettings;

// The one place that says which schemes the engine fetches.
bool IsFetchableScheme(int scheme);
// True when text begins with a scheme name and "://" ("gopher://h/", "https://h/").
bool HasSchemePrefix(const std::string& text);
// The address as a new download keeps it: "ftp://" before a text that
// begins with "ftp", "http://" before any other without a scheme (an address
// that names its scheme keeps it, fetchable or not), and "*.*" after a
// final "/" (the whole folder).
std::string NormalizeDownloadUrl(std::string text);
// The address and folder of a download as it keeps them: the address
// normalized, a folder that is not empty ending in a separator.
void NormalizeAddress(UrlSettings& url);
// 1 when url parsed as an address of a fetchable scheme with a host; the parse
// is in out.
int ParseDownloadUrl(const std::string& text, CUrl& out);
// True when text names a scheme, but not one the engine fetches.
bool IsUnsupportedAddress(const std::string& text);
// 1 when text is a URL and either FTP or naming a file.
int IsFileUrl(const std::string& text);
// The same of an address already parsed.
int IsFileUrl(const CUrl& url);
// 0 when the URL's file name is not empty and holds neither "?" nor "*", else 1.
int HasWildcards(const std::string& text);
// 1 when the URL's file name holds "?" or "*": an HTTP address may name no
// file (the server or a default then names it).
int HasHttpWildcards(const std::string& text);
// The same of an address already parsed.
int HasWildcards(const CUrl& url);
int HasHttpWildcards(const CUrl& url);
