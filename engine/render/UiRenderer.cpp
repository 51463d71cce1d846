/*
 * Merges a DrawList into few draw calls and, with the layer cache on, keeps the drawn UI in a
 * render target so that a repeated list is shown as one quad. Draw refreshes textures and has
 * PlanBatches fill _vertices and _batches; DrawBatches and SameAsLayer read those two, so planning
 * has to come first. The stored layer lists hold an earlier frame for comparison, and a texture
 * upload before or during planning makes the layer stale even when the list is identical.
 */
#include "engine/render/UiRenderer.h"

#include <algorithm>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/render/BuiltinShaders.h"

namespace engine {

namespace {

constexpr std::string_view SAMPLERS[UI_BATCH_TEXTURES] = {
    "u_mainTex", "u_tex1", "u_tex2", "u_tex3", "u_tex4", "u_tex5", "u_tex6", "u_tex7"};

uint8_t Level(int level) { return static_cast<uint8_t>(std::clamp(level, 0, 255)); }

}  // namespace

// Offsets follow the struct, but types and component counts are written by hand and have to change
// with its members.
VertexLayout UiRenderer::BatchVertexLayout() {
    static_assert(sizeof(BatchVertex) == 24, "BatchVertex layout changed; update the layout");
    VertexLayout layout;
    layout.stride = sizeof(BatchVertex);
    layout.attributes[0] = {VertexSemantic::Position, VertexAttribType::Float, 2,
                            static_cast<uint16_t>(offsetof(BatchVertex, position))};
    layout.attributes[1] = {VertexSemantic::TexCoord0, VertexAttribType::Float, 2,
                            static_cast<uint16_t>(offsetof(BatchVertex, uv))};
    layout.attributes[2] = {VertexSemantic::Color, VertexAttribType::UByteNormalized, 4,
                            static_cast<uint16_t>(offsetof(BatchVertex, color))};
    layout.attributes[3] = {VertexSemantic::TexCoord1, VertexAttribType::UShort, 1,
                            static_cast<uint16_t>(offsetof(BatchVertex, slot))};
    return layout;
}

void UiRenderer::ensureShader(std::string_view name) {
    if (_renderer.HasShader(name)) {
        return;
    }
    const BuiltinShader* shader = FindBuiltinShader(name);
    if (shader == nullptr ||
        !_renderer.LoadShader(name, shader->vertexSource, shader->fragmentSource)) {
        Log::Error("RENDER: the UI shader '{}' is not available", name);
    }
}

UiRenderer::UiRenderer(Renderer& renderer) : _renderer(renderer), _textures(renderer) {
    ensureShader(SHADER_UI_BATCH);
    const uint8_t white[4] = {255, 255, 255, 255};
    // Commands without a texture sample this texel, so they can share a shader and a batch with
    // textured ones.
    _white = _renderer.CreateTexture(TextureDesc{1, 1}, white);
}

UiRenderer::~UiRenderer() {
    ReleaseLayer();
    _renderer.DestroyTexture(_white);
    _renderer.DestroyBuffer(_vertexBuffer);
    _renderer.DestroyBuffer(_indexBuffer);
}

// Contents are not carried over and the handle may change, so the caller uploads its data
// afterwards. A first request of 10000 bytes allocates 15000, one of 100 gets the 4096 minimum.
void UiRenderer::EnsureCapacity(BufferId& buffer, size_t& capacity, BufferKind kind, size_t bytes) {
    if (buffer && bytes <= capacity) {
        return;
    }
    _renderer.DestroyBuffer(buffer);
    // Grow by half again so a screen that slowly gains widgets does not reallocate each frame.
    capacity = std::max<size_t>(bytes + bytes / 2, 4096);
    std::vector<std::byte> zeroes(capacity);
    buffer = _renderer.CreateBuffer(kind, zeroes, true);
}

// Walks the commands in list order and only ever extends the last batch, so what is drawn on top
// stays on top. With equal clip and stencil and adjoining indices, textures A, B, A become one
// batch with slots 0, 1, 0.
void UiRenderer::PlanBatches(const DrawList& list) {
    _batches.clear();
    _vertices.resize(list.vertices.size());
    for (size_t i = 0; i < list.vertices.size(); ++i) {
        const UiVertex& v = list.vertices[i];
        _vertices[i] = {v.position, v.uv, v.color, 0, 0};
    }
    const uint32_t totalIndices = static_cast<uint32_t>(list.indices.size());
    const uint32_t totalVertices = static_cast<uint32_t>(list.vertices.size());
    for (const DrawCommand& command : list.commands) {
        if (command.indexCount == 0 || command.firstIndex >= totalIndices) {
            continue;
        }
        // The check above keeps the subtraction from wrapping; with 100 indices, a command for 20
        // from index 90 is cut to 10.
        const uint32_t count = std::min(command.indexCount, totalIndices - command.firstIndex);
        TextureId texture = command.texture ? _textures.Resolve(*command.texture) : _white;
        if (!texture) {
            texture = _white;
        }
        auto start = [&]() -> Batch& {
            Batch& b = _batches.emplace_back();
            b.kind = command.kind;
            b.firstIndex = command.firstIndex;
            b.clip = command.clip;
            b.stencilRef = command.stencilRef;
            b.textures[0] = texture;
            b.textureCount = 1;
            return b;
        };
        if (command.kind != DrawCommandKind::Geometry) {
            // Mask shapes draw alone with the mask shader, which samples slot 0 only.
            start().indexCount = count;
            continue;
        }
        Batch* batch = _batches.empty() ? nullptr : &_batches.back();
        int slot = -1;
        // A batch is drawn as one index range, so the command has to begin where the batch ends: a
        // batch of indices 0 to 5 takes a command starting at 6, not one starting at 12.
        const bool joins = batch != nullptr && batch->kind == DrawCommandKind::Geometry &&
                           batch->clip == command.clip && batch->stencilRef == command.stencilRef &&
                           batch->firstIndex + batch->indexCount == command.firstIndex;
        if (joins) {
            for (int t = 0; t < batch->textureCount; ++t) {
                slot = batch->textures[t] == texture ? t : slot;
            }
            if (slot < 0 && batch->textureCount < UI_BATCH_TEXTURES) {
                slot = batch->textureCount++;
                batch->textures[slot] = texture;
            }
        }
        if (slot < 0) {
            // Adding a batch can move the stored ones, so the pointer is taken anew rather than
            // kept.
            batch = &start();
            slot = 0;
        }
        batch->indexCount += count;
        // A Geometry command's vertices are its own (the list appends them per graphic), so
        // the slot can be written per vertex.
        for (uint32_t i = command.firstIndex; i < command.firstIndex + count; ++i) {
            const uint32_t vertex = list.indices[i];
            if (vertex < totalVertices) {
                _vertices[vertex].slot = static_cast<uint16_t>(slot);
            }
        }
    }
}

// Expects buffers, layout and uniforms already set in the call and fills in the rest per batch.
// The bindings array is local, so the draw has to be issued before this method returns.
void UiRenderer::DrawBatch(const Batch& batch, DrawCall& call) {
    TextureBinding bindings[UI_BATCH_TEXTURES];
    for (int t = 0; t < batch.textureCount; ++t) {
        bindings[t] = {SAMPLERS[t], batch.textures[t]};
    }
    call.textures = std::span(bindings, static_cast<size_t>(batch.textureCount));
    call.firstIndex = batch.firstIndex;
    call.indexCount = batch.indexCount;
    RenderState& state = call.state;
    // The call is shared between batches; without this reset a mask's disabled colour writes or a
    // scissor would leak into the next one.
    state = {};
    if (batch.clip) {
        state.scissor =
            IntRect{batch.clip->x, batch.clip->y, batch.clip->width, batch.clip->height};
    }
    switch (batch.kind) {
        case DrawCommandKind::Geometry:
            call.shader = SHADER_UI_BATCH;
            if (batch.stencilRef > 0) {
                state.stencil = {
                    true, CompareFunc::Equal, Level(batch.stencilRef), 0xFF,
                    0x00, StencilOp::Keep,    StencilOp::Keep,         StencilOp::Keep};
            }
            break;
        case DrawCommandKind::MaskPush:
        case DrawCommandKind::MaskPop: {
            const bool push = batch.kind == DrawCommandKind::MaskPush;
            // Compiled with the first mask: a software GL driver spends megabytes on each
            // program, and many screens have no mask.
            if (!_bMaskShaderTried) {
                // Set before the attempt, so a shader that fails to load is not tried and logged
                // again for each mask.
                _bMaskShaderTried = true;
                ensureShader(SHADER_UI_MASK);
            }
            call.shader = SHADER_UI_MASK;
            state.colorWrite = false;
            state.stencil.enabled = true;
            state.stencil.func = CompareFunc::Equal;
            // For a push, stencilRef is the depth inside the new mask: ref 2 tests for 1 and
            // raises it to 2, so a nested mask counts only within its parent. The pop with ref 2
            // tests for 2 and lowers it back to 1.
            state.stencil.ref = Level(push ? batch.stencilRef - 1 : batch.stencilRef);
            state.stencil.pass = push ? StencilOp::Increment : StencilOp::Decrement;
            break;
        }
    }
    _renderer.Draw(call);
}

void UiRenderer::SetLayerCache(bool on) {
    _layerCache = on;
    if (!on) {
        ReleaseLayer();
    }
}

void UiRenderer::ReleaseLayer() {
    _renderer.DestroyRenderTarget(_layer);
    _layer = {};
    _layerWidth = _layerHeight = 0;
    _layerVertices.clear();
    _layerIndices.clear();
    _layerBatches.clear();
}

// True says nothing about the contents: a new or resized layer is still undrawn, and the stored
// list was dropped along with the old one.
bool UiRenderer::EnsureLayer(int width, int height) {
    if (_layer && width == _layerWidth && height == _layerHeight) {
        return true;
    }
    ReleaseLayer();
    if (width <= 0 || height <= 0) {
        return false;
    }
    // Masks need the stencil; the UI draws no depth.
    _layer = _renderer.CreateRenderTarget({width, height, true, true});
    if (!_layer) {
        if (!_layerFailed) {
            Log::Warn("RENDER: no {}x{} UI layer; the UI is drawn every frame", width, height);
        }
        _layerFailed = true;
        return false;
    }
    _layerWidth = width;
    _layerHeight = height;
    return true;
}

// An empty stored batch list means there is nothing to compare with. Sizes are checked first so
// that memcmp stays in bounds, and PlanBatches writes the trailing vertex member as 0 so that it
// cannot differ by chance. Texture contents and screen size are left to Draw.
bool UiRenderer::SameAsLayer(const DrawList& list) const {
    return !_layerBatches.empty() && _layerBatches == _batches && _layerIndices == list.indices &&
           _layerVertices.size() == _vertices.size() &&
           std::memcmp(_layerVertices.data(), _vertices.data(),
                       _vertices.size() * sizeof(BatchVertex)) == 0;
}

void UiRenderer::DrawBatches(const DrawList& list, bool clearStencil) {
    const auto vertexBytes = std::as_bytes(std::span(_vertices));
    const auto indexBytes = std::as_bytes(std::span(list.indices));
    EnsureCapacity(_vertexBuffer, _vertexCapacity, BufferKind::Vertex, vertexBytes.size());
    EnsureCapacity(_indexBuffer, _indexCapacity, BufferKind::Index, indexBytes.size());
    _renderer.UpdateBuffer(_vertexBuffer, 0, vertexBytes);
    _renderer.UpdateBuffer(_indexBuffer, 0, indexBytes);

    // The outermost mask tests for depth 0, so leftover stencil values would make it fail. A
    // caller that has just cleared the target passes false.
    if (clearStencil && std::any_of(_batches.begin(), _batches.end(), [](const Batch& b) {
            return b.kind != DrawCommandKind::Geometry;
        })) {
        _renderer.Clear({std::nullopt, std::nullopt, uint8_t{0}});
    }
    const UniformValue uniforms[] = {UniformValue::Of(
        "u_viewProjection", glm::ortho(0.0f, static_cast<float>(list.screenWidth), 0.0f,
                                       static_cast<float>(list.screenHeight), -1.0f, 1.0f))};
    DrawCall call;
    call.layout = BatchVertexLayout();
    call.vertexBuffer = _vertexBuffer;
    call.indexBuffer = _indexBuffer;
    call.indexBuffer32 = true;
    call.uniforms = uniforms;
    for (const Batch& batch : _batches) {
        DrawBatch(batch, call);
    }
}

void UiRenderer::CompositeLayer(const DrawList& list) {
    const float w = static_cast<float>(list.screenWidth);
    const float h = static_cast<float>(list.screenHeight);
    const UiColor32 white;
    const BatchVertex quad[4] = {{{0, 0}, {0, 0}, white, 0, 0},
                                 {{0, h}, {0, 1}, white, 0, 0},
                                 {{w, h}, {1, 1}, white, 0, 0},
                                 {{w, 0}, {1, 0}, white, 0, 0}};
    const uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
    const UniformValue uniforms[] = {
        UniformValue::Of("u_viewProjection", glm::ortho(0.0f, w, 0.0f, h, -1.0f, 1.0f))};
    const TextureBinding binding{SAMPLERS[0], _renderer.RenderTargetTexture(_layer)};
    DrawCall call;
    call.shader = SHADER_UI_BATCH;
    call.layout = BatchVertexLayout();
    call.vertices = std::as_bytes(std::span(quad));
    call.indices = indices;
    call.uniforms = uniforms;
    call.textures = std::span(&binding, 1);
    // Alpha blending onto the transparent layer has already multiplied the colours by their alpha:
    // half-transparent white is stored as 0.5 per colour channel, and weighting it again would
    // darken it to 0.25.
    call.state.blend = BlendMode::PremultipliedAlpha;
    _renderer.Draw(call);
}

void UiRenderer::Draw(DrawList& list) {
    _textures.CollectGarbage();
    _reusedLayer = false;
    if (list.commands.empty() || list.vertices.empty() || list.indices.empty()) {
        // Forgets the stored list, so the next one with content is drawn afresh; the layer itself
        // stays allocated.
        _layerBatches.clear();
        return;
    }
    const uint32_t uploadsBefore = _renderer.Stats().textureUploads;
    for (const TexturePtr& page : list.atlasPages) {
        if (page) {
            _textures.Resolve(*page);
        }
    }
    PlanBatches(list);
    const bool uploaded = _renderer.Stats().textureUploads != uploadsBefore;

    if (!_layerCache) {
        DrawBatches(list, true);
        return;
    }
    // The stored list is the previous frame's, drawn into the layer or (before there is one)
    // straight to the target.
    const bool same = !uploaded && SameAsLayer(list);
    // A layer is made only once a list repeats: the first frame draws to the target and stores the
    // list, an identical second one fills the new layer, and a third just shows it. A UI that
    // changes every frame gets no layer until two frames match.
    if (!_layer && !same) {
        DrawBatches(list, true);
        _layerVertices = _vertices;
        _layerIndices = list.indices;
        _layerBatches = _batches;
        return;
    }
    // Read before EnsureLayer, which updates the stored size and would make a fresh, undrawn layer
    // look current.
    const bool layerHoldsList =
        _layer && list.screenWidth == _layerWidth && list.screenHeight == _layerHeight;
    if (!EnsureLayer(list.screenWidth, list.screenHeight)) {
        DrawBatches(list, true);
        return;
    }
    if (same && layerHoldsList) {
        _reusedLayer = true;
    } else {
        // SetRenderTarget resets the viewport, so the caller's is saved here and put back after
        // the target.
        const RenderTargetId target = _renderer.CurrentRenderTarget();
        const IntRect viewport = _renderer.Viewport();
        _renderer.SetRenderTarget(_layer);
        // Transparent, so that whatever lies under the UI shows through the quad. The stencil is
        // cleared here as well, hence the false below.
        _renderer.Clear({glm::vec4(0.0f), std::nullopt, uint8_t{0}});
        DrawBatches(list, false);
        _renderer.SetRenderTarget(target);
        _renderer.SetViewport(viewport);
        _layerVertices = _vertices;
        _layerIndices = list.indices;
        _layerBatches = _batches;
    }
    CompositeLayer(list);
}

}  // namespace engine
