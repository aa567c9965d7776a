/*
 * Turns a recorded certificate failure into one sentence for the log, picking a text by OpenSSL's
 * error code and filling in the fields that explain it. The texts serve as printf formats, so
 * their placeholders must match the arguments here in order and type.
 */
#include "net/tls_refusal.h"

#include <openssl/x509_vfy.h>

#include "text/format.h"
#include "resources/strings.h"

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string NameList(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names) {
        if (!out.empty()) out += ", ";
        out += Quoted(name);
    }
    // Text 1677 stands in when the certificate named nothing usable.
    return out.empty() ? LoadText(1677) : out;
}

}  // namespace

std::string TlsRefusalText(const TlsRefusal& r, const std::string& host) {
    switch (r.error) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return FormatRuntime(LoadText(1661).c_str(), r.notAfter.c_str(), r.subject.c_str());
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return FormatRuntime(LoadText(1662).c_str(), r.notBefore.c_str(), r.subject.c_str());
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return FormatRuntime(LoadText(1663).c_str(), NameList(r.names).c_str(), Quoted(host).c_str());
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        return FormatRuntime(LoadText(1665).c_str(), r.subject.c_str());
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
        // Names the issuer, not the subject: the missing trust lies there.
        return FormatRuntime(LoadText(1664).c_str(), r.issuer.c_str());
    default:
        // Codes without a case of their own get OpenSSL's wording.
        return FormatRuntime(LoadText(1666).c_str(), X509_verify_cert_error_string(r.error),
                          r.subject.c_str());
    }
}
