#pragma once
// A parsed address: scheme, server, credentials, path and FTP transfer type.
// A plain value without a lock; Parse always starts from the empty state.

#include <cstdint>
#include <string>

class CUrl {
public:
    // Scheme numbers (rows of the scheme table, also the search order).
    static constexpr int kNone = -1;
    static constexpr int kFtp = 0;
    static constexpr int kHttp = 1;
    static constexpr int kGopher = 2;
    static constexpr int kMailto = 3;
    static constexpr int kNews = 4;
    static constexpr int kNntp = 5;
    static constexpr int kTelnet = 6;
    static constexpr int kWais = 7;
    static constexpr int kFile = 8;
    static constexpr int kProspero = 9;
    static constexpr int kHttps = 10;
    static constexpr int kSchemeCount = 11;

    // HTTP or HTTPS: the schemes the HTTP procedure fetches.
    static bool IsHttpScheme(int scheme) { return scheme == kHttp || scheme == kHttps; }

    std::int32_t scheme = kNone;  // kNone: the text is not a URL
    std::int32_t port = 0;
    // Always lower case, without blanks at its ends; an IPv6 literal without
    // its brackets.
    std::string host;
    std::string user;
    std::string password;
    std::string path;             // from the first "/" after the host on; FTP: without ";type="
                                  // and the blanks before it
    char type = '?';              // FTP ";type=" letter, '?' when none (or a blank) was given

    // The prefix ("http://", "mailto:") and default port of a scheme number;
    // "" and 0 for a number outside the table.
    static const char* SchemePrefix(int scheme);
    static int DefaultPort(int scheme);

    // Always 1; whether url was a URL is read from scheme. defaultScheme (or -1)
    // applies to a text without a known prefix.
    int Parse(std::string url, int defaultScheme);

    // prefix [user ":" password "@"] host [":" port when not the default];
    // "Invalid" when scheme is kNone. The credentials part is written when user
    // or password is set or the host holds an "@", so that this followed by path
    // (and ";type=" with the letter for FTP) parses back to the same fields.
    std::string GetServerUrl() const;
    std::string GetHost() const { return host; }
    // host as an address writes it: an IPv6 literal in brackets ("[::1]").
    std::string GetHostForUrl() const;
    // The Host header's value: GetHostForUrl, and ":port" unless it is the
    // scheme's default.
    std::string GetHostHeader() const;
    int GetPort() const { return port; }
    std::string GetUser() const { return user; }
    std::string GetPassword() const { return password; }

    // path with each space written as "%20".
    std::string GetRequestPath() const;
    // path before the first "?" or "#", with "%XY" (two hex digits) decoded. A "%"
    // without two hex digits after it is kept as it stands, and "%00" is kept
    // too, since a NUL byte cannot be part of a file name.
    std::string GetDecodedPath() const;
    // Name and extension of the decoded path; empty when it ends in a separator.
    std::string GetFileName() const;
    // Extension of the decoded path with its dot, "." when there is none.
    std::string GetFileExt() const;
    // Directory part of the decoded path, with its trailing "/" when withSlash is
    // non-zero, else without its last character.
    std::string GetDirectory(int withSlash) const;

private:
    void Reset();
};
