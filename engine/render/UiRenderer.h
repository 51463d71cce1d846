// UiRenderer: draws the UI's DrawList (engine/ui) with one renderer. The list's vertices and
// indices go into two GPU buffers once per frame; each command is then one draw call of its
// index range with its texture (white for flat colour), scissor rectangle and stencil level.
//
// Masks: MaskPush draws its shape into the stencil only (increment where the stencil equals
// level − 1, transparent texels discarded), MaskPop draws it again decrementing, and Geometry
// draws where the stencil equals its level. The stencil is cleared before a list with masks.
//
// Draws into the current render target; positions are the list's screen pixels, so the target
// should be screenWidth × screenHeight (the screen, or a screenshot target of that size).
//
// Main thread only.
#pragma once

#include "engine/render/GpuTextureCache.h"
#include "engine/render/Renderer.h"
#include "engine/ui/DrawList.h"

namespace engine {

class UiRenderer {
public:
    // Loads the UI shaders into the renderer when it lacks them.
    explicit UiRenderer(Renderer& renderer);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    void Draw(DrawList& list);

    GpuTextureCache& Textures() { return _textures; }

private:
    void EnsureCapacity(BufferId& buffer, size_t& capacity, BufferKind kind, size_t bytes);

    Renderer& _renderer;
    GpuTextureCache _textures;
    TextureId _white;
    BufferId _vertexBuffer;
    BufferId _indexBuffer;
    size_t _vertexCapacity = 0;
    size_t _indexCapacity = 0;
};

}  // namespace engine
