// UiRenderer: draws the UI's DrawList (engine/ui) with one renderer. The list's vertices and
// indices go into two GPU buffers once per frame. Consecutive Geometry commands with the same
// scissor rectangle and stencil level become one draw call of their joined index ranges with up
// to UI_BATCH_TEXTURES textures bound at once (white for flat colour), each vertex naming its
// texture's slot — a screen of buttons, icons and labels costs a handful of draw calls instead
// of one per texture change, which matters most where the GL driver's per-call cost is high.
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

#include <vector>

#include "engine/render/BuiltinShaders.h"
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
    // One draw call: a run of commands sharing clip and stencil level.
    struct Batch {
        DrawCommandKind kind = DrawCommandKind::Geometry;
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
        std::optional<ScissorRect> clip;
        int stencilRef = 0;
        TextureId textures[UI_BATCH_TEXTURES];
        int textureCount = 0;
    };
    // Vertex as drawn: the list's vertex plus the slot of its texture in its batch.
    struct BatchVertex {
        glm::vec2 position;
        glm::vec2 uv;
        UiColor32 color;
        uint16_t slot;
        uint16_t padding;
    };

    static VertexLayout BatchVertexLayout();
    void EnsureCapacity(BufferId& buffer, size_t& capacity, BufferKind kind, size_t bytes);
    void PlanBatches(const DrawList& list);
    void DrawBatch(const Batch& batch, DrawCall& call);

    Renderer& _renderer;
    GpuTextureCache _textures;
    TextureId _white;
    BufferId _vertexBuffer;
    BufferId _indexBuffer;
    size_t _vertexCapacity = 0;
    size_t _indexCapacity = 0;
    std::vector<BatchVertex> _vertices;
    std::vector<Batch> _batches;
};

}  // namespace engine
