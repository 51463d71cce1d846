// The test tail (Scene3dKit's skinned tube) written as a glTF binary with embedded PNG textures,
// a skin on its bone chain and an idle animation "daiji" that curls it and back (0 → `bend`
// degrees at 1 s → 0 at 2 s). Written mirrored in X, as glTF is right-handed, so the import
// gives back the tail of the kit. With two textures the tube is split in two primitives (lower
// and upper half), one material each.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/assets/Texture.h"

namespace engine::testing {

struct TailGlbDesc {
    int bones = 4;
    float segment = 0.6f;
    float radius = 0.28f;
    int rings = 48;
    int sides = 24;
    float bend = 25.0f;
    std::vector<TexturePtr> textures;  // one or two
};

std::vector<std::uint8_t> WriteTailGlb(const TailGlbDesc& desc);

}  // namespace engine::testing
