#pragma once
// A certificate authority made at test time: its own key and self-signed
// certificate in a temporary folder, and server certificates it issues for
// chosen names and validity periods (EC P-256 keys, SHA-256 signatures).
//
//   TestCa ca;
//   TestCa::Issued site = ca.Issue("localhost", {"DNS:localhost", "IP:127.0.0.1"});
//   web.EnableTls(site.cert, site.key);   // and trust ca.CertFile()

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace testsupport {

class TestCa {
public:
    explicit TestCa(const std::string& commonName = "Halvo Test CA");
    ~TestCa();
    TestCa(const TestCa&) = delete;
    TestCa& operator=(const TestCa&) = delete;

    struct Issued {
        std::string cert;  // PEM file of the certificate
        std::string key;   // PEM file of its private key
    };

    // altNames in the form of the subjectAltName extension ("DNS:a", "IP:::1");
    // none leaves the common name alone. Valid from fromDays to toDays
    // relative to now (negative: in the past).
    Issued Issue(const std::string& commonName, const std::vector<std::string>& altNames,
                 long fromDays = -1, long toDays = 30);

    // The CA's certificate (PEM), to be trusted.
    std::string CertFile() const { return dir_ / "ca.pem"; }
    // A folder holding the CA's certificate under its hash name, as
    // OpenSSL's folder look-up expects ("c_rehash" form).
    std::string HashedFolder() const;
    bool Ok() const { return ok_; }

private:
    TempDir dir_;
    void* key_ = nullptr;   // EVP_PKEY
    void* cert_ = nullptr;  // X509
    int issued_ = 0;
    bool ok_ = false;
};

}  // namespace testsupport
