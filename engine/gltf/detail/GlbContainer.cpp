#include "engine/gltf/detail/GlbContainer.h"

#include <algorithm>
#include <cstring>

namespace engine::detail {

namespace {
constexpr std::uint32_t MAGIC = 0x46546C67;       // "glTF"
constexpr std::uint32_t CHUNK_JSON = 0x4E4F534A;  // "JSON"
constexpr std::uint32_t CHUNK_BIN = 0x004E4942;   // "BIN\0"

std::uint32_t readU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
}  // namespace

bool SplitGlb(std::span<const std::uint8_t> bytes, GlbChunks& out, std::string& error) {
    out = {};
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
    if (at + 8 <= total) {
        const std::uint64_t binLength = readU32(bytes.data() + at);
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

int JsonNestingDepth(std::string_view json) {
    int depth = 0;
    int deepest = 0;
    bool bInString = false;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (bInString) {
            if (c == '\\') {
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

}  // namespace engine::detail
