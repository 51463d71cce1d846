/*
 * Replaces OpenSSL's certificate verification on a TLS context with one that first compares the
 * server's RSA key to a pinned one. InstallPinnedKeyCheck ties a CheckData to the context, and
 * verifyCertificate reads it during each handshake. If the key does not match, the check either
 * refuses at once or falls back to chain and name validation, depending on pinAlone.
 */
#include "src/net/PinnedKeyCheck.h"

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include "engine/core/Log.h"

namespace orvella {

namespace {

using engine::Log;

// Owned by the SSL_CTX once installed. The counter behind refused belongs to the caller and must
// outlive the context's handshakes.
struct CheckData {
    std::string pinnedKeyHex;
    std::string host;
    bool pinAlone = false;
    int* refused = nullptr;
};

void countRefusal(const CheckData& data) {
    if (data.refused != nullptr) {
        ++*data.refused;
    }
}

void freeCheckData(void*, void* ptr, CRYPTO_EX_DATA*, int, long, void*) {
    delete static_cast<CheckData*>(ptr);
}

int checkDataIndex() {
    // The index is registered once per process; freeCheckData comes with it, so freeing a context
    // also deletes its CheckData.
    static int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, freeCheckData);
    return index;
}

bool isIpAddress(const std::string& host) {
    ASN1_OCTET_STRING* ip = a2i_IPADDRESS(host.c_str());
    if (ip == nullptr) {
        return false;
    }
    ASN1_OCTET_STRING_free(ip);
    return true;
}

int verifyCertificate(X509_STORE_CTX* store, void* arg) {
    auto* data = static_cast<CheckData*>(arg);
    X509* leaf = X509_STORE_CTX_get0_cert(store);
    // A match settles the check before chain, dates or host name are looked at. An empty pin
    // matches nothing, although PublicKeyHex is also empty for a non-RSA key.
    if (leaf != nullptr && !data->pinnedKeyHex.empty() &&
        PublicKeyHex(leaf) == data->pinnedKeyHex) {
        return 1;
    }
    if (data->pinAlone) {
        Log::Warn("NET: certificate of {} refused: not the pinned key", data->host);
        countRefusal(*data);
        return 0;
    }
    X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(store);
    // Addresses and DNS names are matched against different certificate entries, so each has its
    // own setter. The expectation must be in place before X509_verify_cert runs.
    if (isIpAddress(data->host)) {
        X509_VERIFY_PARAM_set1_ip_asc(param, data->host.c_str());
    } else {
        X509_VERIFY_PARAM_set1_host(param, data->host.c_str(), data->host.size());
    }
    int ok = X509_verify_cert(store);
    if (ok != 1) {
        Log::Warn("NET: certificate of {} refused: not the pinned key and {}", data->host,
                  X509_verify_cert_error_string(X509_STORE_CTX_get_error(store)));
        countRefusal(*data);
    }
    // X509_verify_cert can also return a negative value on an internal error; that counts as a
    // refusal.
    return ok == 1 ? 1 : 0;
}

}  // namespace

std::string PublicKeyHex(X509* certificate) {
    EVP_PKEY* key = X509_get0_pubkey(certificate);
    if (key == nullptr || EVP_PKEY_base_id(key) != EVP_PKEY_RSA) {
        return {};
    }
    // Starting from null makes i2d_PublicKey allocate the buffer, which is released below with
    // OPENSSL_free.
    unsigned char* der = nullptr;
    int size = i2d_PublicKey(key, &der);  // PKCS#1 RSAPublicKey for RSA keys
    if (size <= 0) {
        return {};
    }
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(static_cast<size_t>(size) * 2);
    for (int i = 0; i < size; ++i) {
        out.push_back(digits[der[i] >> 4]);
        out.push_back(digits[der[i] & 15]);
    }
    OPENSSL_free(der);
    return out;
}

bool InstallPinnedKeyCheck(SSL_CTX* context, const std::string& pinnedKeyHex,
                           const std::string& host, bool pinAlone, int* refusedCounter) {
    auto* data = new CheckData{pinnedKeyHex, host, pinAlone, refusedCounter};
    // From here the context owns data; only when storing it fails is it deleted by hand.
    if (SSL_CTX_set_ex_data(context, checkDataIndex(), data) != 1) {
        delete data;
        return false;
    }
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_cert_verify_callback(context, verifyCertificate, data);
    return true;
}

}  // namespace orvella
