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
// Layer cache (on by default): the UI is drawn into a render target of the list's size with
// transparent black behind it (which leaves it premultiplied), and that layer is composited over
// the current target with one quad. A frame whose list equals the previous one — same vertices,
// indices, batches and no texture that needed an upload — only composites, so a UI that stands
// still over a moving 3D scene costs one quad. Opaque pixels come out exactly as drawn directly;
// partly transparent ones may differ by one step of 255 (the layer stores 8 bits). The layer is
// made on the first frame whose list equals the one before: until the UI first stands still (the
// animations of a start) it would only cost a screen of memory and a full-screen pass more.
//
// Draws into the current render target (and keeps it and its viewport); positions are the list's
// screen pixels, so the target should be screenWidth × screenHeight (the screen, or a screenshot
// target of that size).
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
    // Loads the UI's batch shader into the renderer when it lacks it; the mask shader follows
    // with the first mask.
    explicit UiRenderer(Renderer& renderer);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    void Draw(DrawList& list);

    // Off draws every frame straight into the current target and frees the layer.
    void SetLayerCache(bool on);
    // Whether the last Draw only composited the layer it had.
    bool ReusedLayer() const { return _reusedLayer; }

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
        bool operator==(const Batch&) const = default;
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
    void DrawBatches(const DrawList& list, bool clearStencil);
    bool EnsureLayer(int width, int height);
    void ReleaseLayer();
    bool SameAsLayer(const DrawList& list) const;
    void CompositeLayer(const DrawList& list);

    Renderer& _renderer;
    GpuTextureCache _textures;
    TextureId _white;
    bool _bMaskShaderTried = false;
    void ensureShader(std::string_view name);
    BufferId _vertexBuffer;
    BufferId _indexBuffer;
    size_t _vertexCapacity = 0;
    size_t _indexCapacity = 0;
    std::vector<BatchVertex> _vertices;
    std::vector<Batch> _batches;

    bool _layerCache = true;
    bool _layerFailed = false;
    bool _reusedLayer = false;
    RenderTargetId _layer;
    int _layerWidth = 0;
    int _layerHeight = 0;
    // The last list drawn: what the layer holds, or before there is a layer the list drawn
    // straight; empty when nothing valid.
    std::vector<BatchVertex> _layerVertices;
    std::vector<uint32_t> _layerIndices;
    std::vector<Batch> _layerBatches;
};

}  // namespace engine
