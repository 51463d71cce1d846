// The certificate check of every connection to our servers. The pinned key is the server's RSA
// public key as upper-case hex of its DER encoding (PKCS#1 RSAPublicKey, 540 characters for a
// 2048-bit key). On the content server's host with a key pinned, that key alone is accepted: a
// certificate that chains to a trusted root but carries another key is refused, so a mis-issued
// certificate cannot stand in for ours. Elsewhere (resource mirrors), a server with the pinned key
// is accepted, and any other certificate only if standard chain validation and the host name
// check pass.
#pragma once

#include <string>

struct x509_st;
struct ssl_ctx_st;

namespace orvella {

// The hex form of a certificate's RSA public key, or empty for other key types.
std::string PublicKeyHex(x509_st* certificate);

// Installs the check on a new TLS context for a connection to host; with pinAlone (the content
// server's host, a key pinned) only the pinned key passes. Counts refusals in *refusedCounter
// when it is set. Returns false when the context cannot be prepared.
bool InstallPinnedKeyCheck(ssl_ctx_st* context, const std::string& pinnedKeyHex,
                           const std::string& host, bool pinAlone, int* refusedCounter);

}  // namespace orvella
