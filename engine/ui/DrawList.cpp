/*
 * Collects UI geometry into shared vertex and index arrays and records commands that each name a
 * range of the indices. Neighbouring triangles with equal state grow the last command instead of
 * adding one. A mask is a pair of commands over one range, so the caller must keep the push's
 * position in commands until it pops.
 */
#include "engine/ui/DrawList.h"

#include <algorithm>
#include <cmath>

namespace engine {

UiColor32 ToColor32(const glm::vec4& color) {
    // Rounds half up like lround does for these non-negative values, without a libm call per
    // channel (this runs for every UI vertex of every frame). NaN becomes 0.
    auto c = [](float v) {
        // NaN fails the comparison and so takes the 0 branch. Adding 0.5 before the cut to an
        // integer does the rounding: 0.5 gives 127.5 + 0.5 = 128.
        const float clamped = v > 0.0f ? std::min(v, 1.0f) : 0.0f;
        return static_cast<std::uint8_t>(clamped * 255.0f + 0.5f);
    };
    return {c(color.r), c(color.g), c(color.b), c(color.a)};
}

void DrawList::Clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
    atlasPages.clear();
}

std::uint32_t DrawList::appendGeometry(std::span<const UiVertex> verts,
                                       std::span<const std::uint32_t> localIndices) {
    // Both sizes are read before anything is appended. With one quad already stored, base is 4 and
    // first is 6, and local indices 0, 1, 2 become 4, 5, 6.
    const auto base = static_cast<std::uint32_t>(vertices.size());
    const auto first = static_cast<std::uint32_t>(indices.size());
    vertices.insert(vertices.end(), verts.begin(), verts.end());
    for (std::uint32_t i : localIndices) {
        indices.push_back(base + i);
    }
    return first;
}

void DrawList::AddTriangles(std::span<const UiVertex> verts,
                            std::span<const std::uint32_t> localIndices, const TexturePtr& texture,
                            bool bGlyphs, const std::optional<ScissorRect>& clip, int stencilRef) {
    if (verts.empty() || localIndices.empty()) {
        return;
    }
    const std::uint32_t first = appendGeometry(verts, localIndices);
    const auto count = static_cast<std::uint32_t>(localIndices.size());
    if (!commands.empty()) {
        DrawCommand& last = commands.back();
        // A command describes one unbroken index run, so the new range must start where the last
        // one ends. Mask commands never match, which keeps triangles on their side of a stencil
        // change.
        if (last.kind == DrawCommandKind::Geometry && last.texture == texture &&
            last.bGlyphs == bGlyphs && last.clip == clip && last.stencilRef == stencilRef &&
            last.firstIndex + last.indexCount == first) {
            last.indexCount += count;
            return;
        }
    }
    DrawCommand cmd;
    cmd.texture = texture;
    cmd.bGlyphs = bGlyphs;
    cmd.firstIndex = first;
    cmd.indexCount = count;
    cmd.clip = clip;
    cmd.stencilRef = stencilRef;
    commands.push_back(std::move(cmd));
    if (bGlyphs && texture &&
        std::find(atlasPages.begin(), atlasPages.end(), texture) == atlasPages.end()) {
        atlasPages.push_back(texture);
    }
}

void DrawList::AddQuad(const UiVertex (&corners)[4], const TexturePtr& texture, bool bGlyphs,
                       const std::optional<ScissorRect>& clip, int stencilRef) {
    static constexpr std::uint32_t QUAD[6] = {0, 1, 2, 2, 3, 0};
    AddTriangles(corners, QUAD, texture, bGlyphs, clip, stencilRef);
}

void DrawList::PushMask(std::span<const UiVertex> verts,
                        std::span<const std::uint32_t> localIndices, const TexturePtr& texture,
                        const std::optional<ScissorRect>& clip, int newLevel) {
    // Recorded even for empty geometry, so the matching PopMask has a command to copy.
    DrawCommand cmd;
    cmd.kind = DrawCommandKind::MaskPush;
    cmd.texture = texture;
    cmd.firstIndex = appendGeometry(verts, localIndices);
    cmd.indexCount = static_cast<std::uint32_t>(localIndices.size());
    cmd.clip = clip;
    cmd.stencilRef = newLevel;
    commands.push_back(std::move(cmd));
}

void DrawList::PopMask(std::size_t pushCommandIndex) {
    if (pushCommandIndex >= commands.size()) {
        return;
    }
    // Copied before push_back, which may reallocate commands. The copy keeps the push's index
    // range, clip and level.
    DrawCommand cmd = commands[pushCommandIndex];
    cmd.kind = DrawCommandKind::MaskPop;
    commands.push_back(std::move(cmd));
}

}  // namespace engine
