#pragma once
// HTTP connections: time-out, the User-Agent choice and the trusted
// certificates of HTTPS.

#include <string>
#include <string_view>

struct HttpSettings {
    static constexpr const char* kSection = "Settings";

    int HttpTimeout = 300;  // seconds
    // 0 the program's version text, 1 none, 2 "MSIE 3", 3 "MSIE 4",
    // 4 "Netscape 3", 5 "Netscape 4", 6 UserAgentStr.
    int UserAgent = 0;
    std::string UserAgentStr;
    // Trusted certificates for HTTPS besides the system's store (a PEM file,
    // a folder of hashed certificates); empty: the system's store alone.
    std::string CaFile;
    std::string CaFolder;
    // Check the sum of the whole file that an answer announces (Repr-Digest, Digest).
    int VerifyDigest = 1;
    // HTTP/1.1 requests over connections kept open for the next request to
    // the same server; off: one HTTP/1.0 request per connection.
    int KeepAlive = 0;

    void Load();
    bool Save() const;
    bool ParseValue(std::string_view name, std::string_view value);
    void WriteValues(std::string& out) const;

    bool operator==(const HttpSettings&) const = default;
};
