/*
 * Builds a small certificate chain with OpenSSL and stores it as PEM files. The constructor makes
 * a self-signed root and keeps its key and certificate in memory; Issue signs server certificates
 * with them. ok_ becomes true only when the root is signed and written, and Issue returns empty
 * paths without it. The files live in dir_, so returned paths are valid only as long as the TestCa
 * object.
 */
#include "tests/support/test_ca.h"

#include <cstdio>
#include <filesystem>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace testsupport {

namespace {

EVP_PKEY* NewKey() { return EVP_EC_gen("P-256"); }

bool AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // "hash" is computed from the subject's key and "keyid" is taken from the issuer, so both
    // certificates must be in the context.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext) return false;
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    // X509_add_ext stores a copy, so the extension made here is still ours to free.
    X509_EXTENSION_free(ext);
    return ok;
}

// Returns a certificate without issuer, extensions or signature; the caller adds those and owns
// the result.
X509* NewCertificate(const std::string& commonName, EVP_PKEY* key, long serial, long fromDays, long toDays) {
    X509* cert = X509_new();
    if (!cert) return nullptr;
    // The version field counts from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    // The offset is in seconds from now: -1 day gives -86400, so the certificate is already valid.
    X509_gmtime_adj(X509_getm_notBefore(cert), fromDays * 86400L);
    X509_gmtime_adj(X509_getm_notAfter(cert), toDays * 86400L);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Halvo tests"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    return cert;
}

bool WritePem(const std::string& path, X509* cert, EVP_PKEY* key) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    const bool ok = cert ? PEM_write_X509(f, cert) == 1
                         : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // Buffered data may fail to reach the disk until fclose, so its result counts as well.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

TestCa::TestCa(const std::string& commonName) : dir_("halvo-ca") {
    auto* key = NewKey();
    if (!key) return;
    X509* cert = NewCertificate(commonName, key, 1, -1, 3650);
    // Stored before the checks, so the destructor frees them after an early return too.
    key_ = key;
    cert_ = cert;
    if (!cert) return;
    X509_set_issuer_name(cert, X509_get_subject_name(cert));
    // The signature covers the extensions, so signing comes after them. The subject key identifier
    // must be present here because the "keyid" of issued certificates is copied from it.
    ok_ = AddExtension(cert, cert, NID_basic_constraints, "critical,CA:TRUE") &&
          AddExtension(cert, cert, NID_key_usage, "critical,keyCertSign,cRLSign") &&
          AddExtension(cert, cert, NID_subject_key_identifier, "hash") &&
          X509_sign(cert, key, EVP_sha256()) > 0 && WritePem(CertFile(), cert, nullptr);
}

TestCa::~TestCa() {
    X509_free(static_cast<X509*>(cert_));
    EVP_PKEY_free(static_cast<EVP_PKEY*>(key_));
}

TestCa::Issued TestCa::Issue(const std::string& commonName, const std::vector<std::string>& altNames,
                             long fromDays, long toDays) {
    Issued out;
    if (!ok_) return out;
    auto* caCert = static_cast<X509*>(cert_);
    auto* caKey = static_cast<EVP_PKEY*>(key_);
    EVP_PKEY* key = NewKey();
    // The first certificate gets serial 101 and the file name server1, the second 102 and server2;
    // the root itself has serial 1.
    X509* cert = key ? NewCertificate(commonName, key, 100 + ++issued_, fromDays, toDays) : nullptr;
    bool ok = cert != nullptr;
    if (ok) {
        X509_set_issuer_name(cert, X509_get_subject_name(caCert));
        std::string names;
        for (const std::string& n : altNames) names += (names.empty() ? "" : ",") + n;
        ok = AddExtension(cert, caCert, NID_basic_constraints, "CA:FALSE") &&
             AddExtension(cert, caCert, NID_ext_key_usage, "serverAuth") &&
             AddExtension(cert, caCert, NID_authority_key_identifier, "keyid") &&
             (names.empty() || AddExtension(cert, caCert, NID_subject_alt_name, names)) &&
             X509_sign(cert, caKey, EVP_sha256()) > 0;
    }
    const std::string base = dir_ / ("server" + std::to_string(issued_));
    if (ok && WritePem(base + ".pem", cert, nullptr) && WritePem(base + ".key", nullptr, key)) {
        out.cert = base + ".pem";
        out.key = base + ".key";
    }
    X509_free(cert);
    EVP_PKEY_free(key);
    return out;
}

std::string TestCa::HashedFolder() const {
    const std::string folder = dir_ / "hashed";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    char hash[16];
    // Eight hex digits, zero-padded, and the suffix ".0": a hash of 0x1a2b3c gives "001a2b3c.0".
    std::snprintf(hash, sizeof hash, "%08lx.0", X509_subject_name_hash(static_cast<X509*>(cert_)));
    std::filesystem::copy_file(CertFile(), folder + "/" + hash,
                               std::filesystem::copy_options::overwrite_existing, ec);
    return folder;
}

}  // namespace testsupport
