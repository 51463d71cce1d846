// DrawList: everything a renderer needs to draw the UI of one frame, computed on the CPU.
//
// The UI layout pass (FramePhase::Layout) walks every enabled root Canvas, lowest sorting order
// first, and each canvas's hierarchy depth first in child order, and appends what each visible
// graphic draws. So commands are already in painter's order: draw them front to back as listed.
//
// Geometry: `vertices` and `indices` are shared by all commands; a command draws the triangles
// indices[firstIndex .. firstIndex + indexCount) (three indices per triangle, counter-clockwise
// or not — draw without culling). Vertex positions are screen pixels with the origin at the
// bottom-left corner and y up (the convention of Input and of GL viewports). UVs follow Texture.h
// ((0, 0) the texture's bottom-left). Colours are straight-alpha RGBA8 with the canvas-group
// alpha already multiplied in; blend with (src alpha, one minus src alpha).
//
// Textures: `texture` is the picture to sample, or null for flat colour (sample white). Alpha8
// textures (glyph atlas pages, `bGlyphs` set) are sampled as white with the texel as alpha. A
// texture whose Version() differs from what the renderer uploaded must be re-uploaded
// (DirtyRect() tells which part); `atlasPages` lists the glyph atlas pages this frame uses so a
// renderer can refresh them before drawing.
//
// Clipping: `clip`, when set, is a scissor rectangle in screen pixels (origin bottom-left) from
// rect masks and the scroll views' viewports. Stencil masks nest: a MaskPush command draws its
// geometry into the stencil buffer only (increment where drawn, where the stencil equals
// stencilRef − 1) and raises the level; every Geometry command draws only where the stencil
// equals its `stencilRef`; MaskPop draws the same geometry again decrementing. stencilRef 0 means
// no mask (stencil test may be off). The list ends with every push popped.
//
// Lifetime: the list is rebuilt every frame; the shared pointers keep textures alive until then.
// Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/assets/Texture.h"

namespace engine {

struct UiColor32 {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    bool operator==(const UiColor32&) const = default;
};

// Colour in 0..1 floats to RGBA8, clamped.
UiColor32 ToColor32(const glm::vec4& color);

struct UiVertex {
    glm::vec2 position{0.0f};  // screen pixels, origin bottom-left
    glm::vec2 uv{0.0f};
    UiColor32 color;
};

// Screen-pixel rectangle, origin bottom-left.
struct ScissorRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ScissorRect&) const = default;
};

enum class DrawCommandKind : std::uint8_t { Geometry, MaskPush, MaskPop };

struct DrawCommand {
    DrawCommandKind kind = DrawCommandKind::Geometry;
    TexturePtr texture;  // null: flat colour
    bool bGlyphs = false;
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
    std::optional<ScissorRect> clip;
    int stencilRef = 0;
};

class DrawList {
public:
    int screenWidth = 0;
    int screenHeight = 0;
    std::vector<UiVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<DrawCommand> commands;
    std::vector<TexturePtr> atlasPages;

    void Clear();

    // Appends triangles (indices relative to `verts`). Joins the previous command when it has the
    // same texture, clip and stencil level, so runs of one atlas page become one draw call.
    void AddTriangles(std::span<const UiVertex> verts, std::span<const std::uint32_t> localIndices,
                      const TexturePtr& texture, bool bGlyphs,
                      const std::optional<ScissorRect>& clip, int stencilRef);
    // A quad given as its four corners bottom-left, top-left, top-right, bottom-right.
    void AddQuad(const UiVertex (&corners)[4], const TexturePtr& texture, bool bGlyphs,
                 const std::optional<ScissorRect>& clip, int stencilRef);
    // Stencil mask commands around the masked content (see the header comment).
    void PushMask(std::span<const UiVertex> verts, std::span<const std::uint32_t> localIndices,
                  const TexturePtr& texture, const std::optional<ScissorRect>& clip, int newLevel);
    void PopMask(std::size_t pushCommandIndex);

    std::size_t DrawCallCount() const { return commands.size(); }

private:
    std::uint32_t appendGeometry(std::span<const UiVertex> verts,
                                 std::span<const std::uint32_t> localIndices);
};

}  // namespace engine
