#pragma once
// Why a server's certificate was refused, in words for the download's log.

#include <string>
#include <vector>

// The first certificate check that failed during a handshake.
struct TlsRefusal {
    int error = 0;  // X509_V_ERR_*; 0 when no check failed
    int depth = 0;  // 0 the server's own certificate, 1 its issuer, ...
    std::string subject;
    std::string issuer;
    std::string notBefore;
    std::string notAfter;
    std::vector<std::string> names;  // DNS and IP names, or the common name
};

// The reason for host: "the certificate has expired (valid until ...)",
// "the certificate is for "a", "b", not for "host"", "... not trusted ...".
std::string TlsRefusalText(const TlsRefusal& refusal, const std::string& host);
