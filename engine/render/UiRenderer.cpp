#include "engine/render/UiRenderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/render/BuiltinShaders.h"

namespace engine {

namespace {

constexpr std::string_view SAMPLERS[UI_BATCH_TEXTURES] = {
    "u_mainTex", "u_tex1", "u_tex2", "u_tex3", "u_tex4", "u_tex5", "u_tex6", "u_tex7"};

uint8_t Level(int level) { return static_cast<uint8_t>(std::clamp(level, 0, 255)); }

}  // namespace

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

UiRenderer::UiRenderer(Renderer& renderer) : _renderer(renderer), _textures(renderer) {
    for (std::string_view name : {SHADER_UI_BATCH, SHADER_UI_MASK}) {
        if (!_renderer.HasShader(name)) {
            const BuiltinShader* shader = FindBuiltinShader(name);
            if (shader == nullptr ||
                !_renderer.LoadShader(name, shader->vertexSource, shader->fragmentSource)) {
                Log::Error("RENDER: the UI shader '{}' is not available", name);
            }
        }
    }
    const uint8_t white[4] = {255, 255, 255, 255};
    _white = _renderer.CreateTexture(TextureDesc{1, 1}, white);
}

UiRenderer::~UiRenderer() {
    _renderer.DestroyTexture(_white);
    _renderer.DestroyBuffer(_vertexBuffer);
    _renderer.DestroyBuffer(_indexBuffer);
}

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

void UiRenderer::DrawBatch(const Batch& batch, DrawCall& call) {
    TextureBinding bindings[UI_BATCH_TEXTURES];
    for (int t = 0; t < batch.textureCount; ++t) {
        bindings[t] = {SAMPLERS[t], batch.textures[t]};
    }
    call.textures = std::span(bindings, static_cast<size_t>(batch.textureCount));
    call.firstIndex = batch.firstIndex;
    call.indexCount = batch.indexCount;
    RenderState& state = call.state;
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
            call.shader = SHADER_UI_MASK;
            state.colorWrite = false;
            state.stencil.enabled = true;
            state.stencil.func = CompareFunc::Equal;
            state.stencil.ref = Level(push ? batch.stencilRef - 1 : batch.stencilRef);
            state.stencil.pass = push ? StencilOp::Increment : StencilOp::Decrement;
            break;
        }
    }
    _renderer.Draw(call);
}

void UiRenderer::Draw(DrawList& list) {
    _textures.CollectGarbage();
    if (list.commands.empty() || list.vertices.empty() || list.indices.empty()) {
        return;
    }
    for (const TexturePtr& page : list.atlasPages) {
        if (page) {
            _textures.Resolve(*page);
        }
    }
    PlanBatches(list);
    const auto vertexBytes = std::as_bytes(std::span(_vertices));
    const auto indexBytes = std::as_bytes(std::span(list.indices));
    EnsureCapacity(_vertexBuffer, _vertexCapacity, BufferKind::Vertex, vertexBytes.size());
    EnsureCapacity(_indexBuffer, _indexCapacity, BufferKind::Index, indexBytes.size());
    _renderer.UpdateBuffer(_vertexBuffer, 0, vertexBytes);
    _renderer.UpdateBuffer(_indexBuffer, 0, indexBytes);

    bool masks = false;
    for (const Batch& batch : _batches) {
        masks = masks || batch.kind != DrawCommandKind::Geometry;
    }
    if (masks) {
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

}  // namespace engine
