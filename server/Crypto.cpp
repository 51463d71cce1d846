/*
 * Produces hashes, random text and comparisons on top of OpenSSL, keeping no state between calls.
 * Both random text functions draw through one helper that throws when the generator fails, so a
 * failure cannot pass as a usable value.
 */
#include "server/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace orvella {
namespace {

std::string Hex(const unsigned char* data, std::size_t size) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        // The high nibble goes first, so byte 0x3f becomes "3f".
        out.push_back(HEX[data[i] >> 4]);
        out.push_back(HEX[data[i] & 0x0f]);
    }
    return out;
}

void Random(unsigned char* data, std::size_t size) {
    if (RAND_bytes(data, static_cast<int>(size)) != 1) {
        throw std::runtime_error("the random generator failed");
    }
}

}  // namespace

std::string Sha256Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    return Hex(digest, length);
}

std::string RandomHex(std::size_t bytes) {
    std::vector<unsigned char> data(bytes);
    Random(data.data(), data.size());
    return Hex(data.data(), data.size());
}

std::string RandomDigits(std::size_t count) {
    std::string out;
    while (out.size() < count) {
        unsigned char b;
        Random(&b, 1);
        // A byte has 256 values, and keeping 250 to 255 would favour digits 0 to 5. Those bytes
        // are drawn again, leaving 25 values for each digit.
        if (b < 250) out.push_back(static_cast<char>('0' + b % 10));  // no modulo bias
    }
    return out;
}

bool IsLowerHex(std::string_view text, std::size_t length) {
    if (text.size() != length) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    // The sizes must match first, because CRYPTO_memcmp reads a.size() bytes from both texts.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace orvella
