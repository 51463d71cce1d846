/*
 * Splits the bytes of a .glb into views of its JSON text and binary payload, and inspects that
 * JSON before a full glTF reader works on it. SplitGlb yields the two views; the JSON view suits
 * both the nesting count and CheckImageViews, which also takes the size of the binary view as the
 * data present for buffer 0. Nothing is copied by the split, so the views stay valid only as long
 * as the caller's bytes do. The functions keep no state between calls, and the two that can fail
 * answer false with a reason in `error`.
 */
#include "engine/gltf/detail/GlbContainer.h"

#include <algorithm>
#include <cstring>

#include <nlohmann/json.hpp>

namespace engine::detail {

namespace {
constexpr std::uint32_t MAGIC = 0x46546C67;       // "glTF"
constexpr std::uint32_t CHUNK_JSON = 0x4E4F534A;  // "JSON"
constexpr std::uint32_t CHUNK_BIN = 0x004E4942;   // "BIN\0"

// Assembles the value byte by byte, lowest byte first, so the result depends neither on the host's
// byte order nor on the alignment of `p`. The caller must have made sure that four bytes are
// readable.
std::uint32_t readU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
}  // namespace

// Each length is checked before anything is read through it. On failure `out` may already hold the
// JSON view, so use it only after true.
bool SplitGlb(std::span<const std::uint8_t> bytes, GlbChunks& out, std::string& error) {
    out = {};
    // 20 bytes are the 12-byte header plus the length and type words of the first chunk, so the
    // fixed reads up to offset 16 below stay inside the data.
    if (bytes.size() < 20) {
        error = "too short for a .glb file";
        return false;
    }
    if (readU32(bytes.data()) != MAGIC) {
        error = "not a .glb file (bad magic)";
        return false;
    }
    if (readU32(bytes.data() + 4) != 2) {
        error = "unsupported .glb version";
        return false;
    }
    // Held in 64 bits so that the sums below cannot wrap when a 32-bit length is near its maximum.
    // A total smaller than the data is accepted, and the bytes after it are ignored.
    const std::uint64_t total = readU32(bytes.data() + 8);
    if (total > bytes.size() || total < 20) {
        error = "the .glb length does not match the data";
        return false;
    }
    const std::uint64_t jsonLength = readU32(bytes.data() + 12);
    if (readU32(bytes.data() + 16) != CHUNK_JSON || jsonLength == 0 || 20 + jsonLength > total) {
        error = "the .glb JSON chunk is missing or cut short";
        return false;
    }
    out.json = std::string_view(reinterpret_cast<const char*>(bytes.data() + 20),
                                static_cast<std::size_t>(jsonLength));
    // Chunks start on 4-byte boundaries.
    std::uint64_t at = 20 + ((jsonLength + 3) & ~std::uint64_t{3});
    // A JSON length of 5 rounds up to 8, which puts the next chunk header at 28. With no room for
    // another 8-byte header the file simply has no binary chunk.
    if (at + 8 <= total) {
        const std::uint64_t binLength = readU32(bytes.data() + at);
        // A second chunk of another type is passed over, leaving `binary` empty and the result
        // true.
        if (readU32(bytes.data() + at + 4) == CHUNK_BIN) {
            if (at + 8 + binLength > total) {
                error = "the .glb binary chunk is cut short";
                return false;
            }
            out.binary = bytes.subspan(static_cast<std::size_t>(at + 8),
                                       static_cast<std::size_t>(binLength));
        }
    }
    return true;
}

// Scans once with a counter instead of recursing, so deep input costs no stack. For {"a":[1]} the
// depth goes 1, 2, 1, 0 and the answer is 2.
int JsonNestingDepth(std::string_view json) {
    int depth = 0;
    int deepest = 0;
    bool bInString = false;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (bInString) {
            if (c == '\\') {
                // Steps over the escaped character, so that an escaped quote does not end the
                // string and brackets after it are not counted.
                ++i;
            } else if (c == '"') {
                bInString = false;
            }
            continue;
        }
        if (c == '"') {
            bInString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

namespace {

// Bytes a data: URI decodes to (base64), or 0 for anything else.
std::uint64_t dataUriSize(const std::string& uri) {
    const auto comma = uri.find(',');
    if (uri.rfind("data:", 0) != 0 || comma == std::string::npos ||
        uri.find(";base64", 0) == std::string::npos) {
        return 0;
    }
    std::uint64_t chars = uri.size() - comma - 1;
    std::uint64_t pad = 0;
    for (std::size_t i = uri.size(); i > comma + 1 && uri[i - 1] == '=' && pad < 2; --i) {
        ++pad;
    }
    // An incomplete last group counts for nothing, and the min stops the subtraction from wrapping
    // when the payload is just "=".
    return chars / 4 * 3 - std::min(pad, chars / 4 * 3);
}

// A missing key gives the fallback, but a value of the wrong kind (negative, fractional, text)
// gives the largest 64-bit number, which then fails the index, offset and length comparisons in
// CheckImageViews.
std::uint64_t unsignedOr(const nlohmann::json& j, const char* key, std::uint64_t fallback) {
    if (!j.contains(key)) {
        return fallback;
    }
    const nlohmann::json& v = j[key];
    return v.is_number_unsigned() ? v.get<std::uint64_t>() : ~std::uint64_t{0};
}

}  // namespace

bool CheckImageViews(std::string_view json, std::size_t binarySize, std::string& error) {
    // The last argument turns parse exceptions off, so bad text comes back as a discarded value
    // and is tested below.
    const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "the JSON chunk is not a JSON object";
        return false;
    }
    if (!doc.contains("images") || !doc["images"].is_array()) {
        return true;
    }
    // A named object, because `views` and `buffers` are references that may bind to it for the
    // whole loop.
    const nlohmann::json empty = nlohmann::json::array();
    const nlohmann::json& views = doc.contains("bufferViews") ? doc["bufferViews"] : empty;
    const nlohmann::json& buffers = doc.contains("buffers") ? doc["buffers"] : empty;
    for (const nlohmann::json& image : doc["images"]) {
        // Images without a buffer view take no bytes from a buffer, so there is no range to check.
        if (!image.is_object() || !image.contains("bufferView")) {
            continue;
        }
        const std::uint64_t v = unsignedOr(image, "bufferView", ~std::uint64_t{0});
        if (!views.is_array() || v >= views.size() || !views[v].is_object()) {
            error = "an image refers to a buffer view that does not exist";
            return false;
        }
        const nlohmann::json& view = views[v];
        const std::uint64_t b = unsignedOr(view, "buffer", ~std::uint64_t{0});
        if (!buffers.is_array() || b >= buffers.size() || !buffers[b].is_object()) {
            error = "an image's buffer view refers to a buffer that does not exist";
            return false;
        }
        const nlohmann::json& buffer = buffers[b];
        const std::uint64_t declared = unsignedOr(buffer, "byteLength", 0);
        // Stays 0 for a later buffer without a URI and for a URI that is not base64, so an image
        // of non-zero length there is refused.
        std::uint64_t present = 0;
        if (buffer.contains("uri") && buffer["uri"].is_string()) {
            present = dataUriSize(buffer["uri"].get<std::string>());
        } else if (b == 0) {
            present = binarySize;
        }
        const std::uint64_t available = std::min(declared, present);
        const std::uint64_t offset = unsignedOr(view, "byteOffset", 0);
        const std::uint64_t length = unsignedOr(view, "byteLength", ~std::uint64_t{0});
        // Subtracting after the first test avoids the overflow that offset + length could have.
        // With 100 bytes available, offset 90 and length 20, 20 > 10 is refused.
        if (offset > available || length > available - offset) {
            error = "an image lies outside its buffer";
            return false;
        }
    }
    return true;
}

}  // namespace engine::detail
