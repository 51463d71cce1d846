// The certificate check of every connection to our servers: accept a server whose RSA public key,
// as upper-case hex of its DER encoding (PKCS#1 RSAPublicKey, 540 characters for a 2048-bit
// key), equals the pinned key; accept any other certificate only if standard chain validation
// and the host name check pass.
#pragma once

#include <string>

struct x509_st;
struct ssl_ctx_st;

namespace orvella {

// The hex form of a certificate's RSA public key, or empty for other key types.
std::string PublicKeyHex(x509_st* certificate);

// Installs the check on a new TLS context for a connection to host. Counts refusals in
// *refusedCounter when it is set. Returns false when the context cannot be prepared.
bool InstallPinnedKeyCheck(ssl_ctx_st* context, const std::string& pinnedKeyHex,
                           const std::string& host, int* refusedCounter);

}  // namespace orvella
