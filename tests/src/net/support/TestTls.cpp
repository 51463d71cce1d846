/*
 * Makes RSA keys and X.509 certificates with OpenSSL and writes them as PEM files.
 * MakeCertificate() serves both the self-signed and the CA-signed case, so a CA has to exist
 * before the certificates it signs. KeyPtr and CertPtr own what is made, while raw pointers passed
 * in are only borrowed.
 */
#include "tests/src/net/support/TestTls.h"

#include <cstdio>

#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509v3.h>

#include "src/net/PinnedKeyCheck.h"

namespace orvella::testing {

std::string TestIdentity::PublicKeyHex() const { return orvella::PublicKeyHex(cert.get()); }

KeyPtr MakeRsaKey(int bits) { return KeyPtr(EVP_RSA_gen(static_cast<unsigned>(bits))); }

namespace {
// X509_add_ext stores a copy, so ext is freed here. A value that OpenSSL cannot parse gives null,
// and the extension is left out.
void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (ext != nullptr) {
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
}
}  // namespace

CertPtr MakeCertificate(EVP_PKEY* key, const std::string& commonName, bool isCa,
                        EVP_PKEY* issuerKey, X509* issuer, const std::string& altNames) {
    static long serial = 1;
    CertPtr cert(X509_new());
    // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial++);
    // Valid from an hour ago until 30 days from now.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600L * 24 * 30);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1,
                               0);
    // Without an issuer the certificate is its own signer, so its subject name must be set before
    // it is copied as the issuer name.
    X509* signer = issuer != nullptr ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    if (isCa) {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(cert.get(), signer, NID_basic_constraints, "CA:FALSE");
        addExtension(cert.get(), signer, NID_subject_alt_name, altNames.c_str());
    }
    // Signing comes last because the signature covers every field and extension set above.
    X509_sign(cert.get(), issuerKey != nullptr ? issuerKey : key, EVP_sha256());
    return cert;
}

TestIdentity MakeSelfSigned() {
    TestIdentity id;
    id.key = MakeRsaKey();
    id.cert = MakeCertificate(id.key.get(), "127.0.0.1", false);
    return id;
}

std::string WritePem(X509* cert, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (file != nullptr) {
        PEM_write_X509(file, cert);
        std::fclose(file);
    }
    return path;
}

std::string WriteKeyPem(EVP_PKEY* key, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (file != nullptr) {
        PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr);
        std::fclose(file);
    }
    return path;
}

}  // namespace orvella::testing
