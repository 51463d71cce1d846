/*
 * Brings a sidecar's text and a file's content to the same form, 64 lower-case hex digits, so that
 * a caller can compare the two as plain strings. Both functions return none instead of a partial
 * digest.
 */
#include "src/update/PackageChecksum.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace orvella {

namespace {

constexpr size_t DIGEST_HEX = 64;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::optional<std::string> ParseChecksumSidecar(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    // "sha256sum" form: the digest, white space, a file name.
    const size_t end = text.find_first_of(" \t");
    // In "<digest>  dino.zip" the cut falls at the first space, and the file name is dropped
    // unread.
    if (end != std::string_view::npos) {
        text = text.substr(0, end);
    }
    // Refuses empty text and, for example, an error page served in the sidecar's place.
    if (text.size() != DIGEST_HEX) {
        return std::nullopt;
    }
    std::string digest(text);
    for (char& c : digest) {
        if (c >= 'A' && c <= 'F') {
            c = static_cast<char>(c - 'A' + 'a');
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return std::nullopt;
        }
    }
    return digest;
}

std::optional<std::string> FileSha256Hex(const std::string& path, const std::atomic<bool>* cancel) {
    // The smart pointers close the file and free the context on every return below.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!file || !context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        return std::nullopt;
    }
    // 1 MiB reads: large enough that the hash, not the calls, costs the time.
    std::vector<unsigned char> buffer(1u << 20);
    for (;;) {
        // Checked before each read, so a raised flag takes effect after at most one more buffer.
        // The caller sees the same none as for a read error and must look at its own flag to tell
        // them apart.
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
            return std::nullopt;
        }
        const size_t got = std::fread(buffer.data(), 1, buffer.size(), file.get());
        if (got > 0 && EVP_DigestUpdate(context.get(), buffer.data(), got) != 1) {
            return std::nullopt;
        }
        // A short read means either the end or an error, and only ferror tells which. An empty
        // file ends here on the first pass and still gets a valid digest.
        if (got < buffer.size()) {
            if (std::ferror(file.get())) return std::nullopt;
            break;
        }
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) {
        return std::nullopt;
    }
    static const char* const HEX = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0xA7 gives "a", then "7".
        text += HEX[digest[i] >> 4];
        text += HEX[digest[i] & 15];
    }
    return text;
}

}  // namespace orvella
