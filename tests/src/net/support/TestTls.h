// Keys and certificates made at test time: a self-signed server certificate, or a small CA and a
// server certificate it signed, all for 127.0.0.1 and localhost.
#pragma once

#include <memory>
#include <string>

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace orvella::testing {

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertDeleter {
    void operator()(X509* cert) const { X509_free(cert); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using CertPtr = std::unique_ptr<X509, CertDeleter>;

struct TestIdentity {
    KeyPtr key;
    CertPtr cert;
    std::string PublicKeyHex() const;  // the pinned form of cert's key
};

KeyPtr MakeRsaKey(int bits = 2048);
// A certificate for key, signed by issuerKey (self-signed when issuer is null).
CertPtr MakeCertificate(EVP_PKEY* key, const std::string& commonName, bool isCa,
                        EVP_PKEY* issuerKey = nullptr, X509* issuer = nullptr,
                        const std::string& altNames = "IP:127.0.0.1,IP:::1,DNS:localhost");
TestIdentity MakeSelfSigned();

// Writes a certificate as PEM; answers the path.
std::string WritePem(X509* cert, const std::string& path);
std::string WriteKeyPem(EVP_PKEY* key, const std::string& path);

}  // namespace orvella::testing
