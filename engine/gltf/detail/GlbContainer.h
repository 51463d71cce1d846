// The .glb container: a 12-byte header, a JSON chunk and an optional binary chunk. Checked here
// before anything else reads the file, so that later stages see consistent lengths, and the JSON
// nesting is measured so that deeply nested hostile text is refused before a recursive reader
// sees it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace engine::detail {

struct GlbChunks {
    std::string_view json;
    std::span<const std::uint8_t> binary;  // empty when absent
};

bool SplitGlb(std::span<const std::uint8_t> bytes, GlbChunks& out, std::string& error);
// Deepest nesting of arrays and objects in JSON text (strings skipped).
int JsonNestingDepth(std::string_view json);
// Every image stored in a buffer view lies inside the data really present (the binary chunk for
// buffer 0, the decoded length of a data: URI). tinygltf hands those bytes to the image callback
// without checking, so this runs first.
bool CheckImageViews(std::string_view json, std::size_t binarySize, std::string& error);

}  // namespace engine::detail
