#include "engine/render/UiRenderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/render/BuiltinShaders.h"

namespace engine {

namespace {

static_assert(sizeof(UiVertex) == 20, "UiVertex layout changed; update the vertex layout");

VertexLayout UiVertexLayout() {
    VertexLayout layout;
    layout.stride = sizeof(UiVertex);
    layout.attributes[0] = {VertexSemantic::Position, VertexAttribType::Float, 2,
                            static_cast<uint16_t>(offsetof(UiVertex, position))};
    layout.attributes[1] = {VertexSemantic::TexCoord0, VertexAttribType::Float, 2,
                            static_cast<uint16_t>(offsetof(UiVertex, uv))};
    layout.attributes[2] = {VertexSemantic::Color, VertexAttribType::UByteNormalized, 4,
                            static_cast<uint16_t>(offsetof(UiVertex, color))};
    return layout;
}

uint8_t Level(int level) { return static_cast<uint8_t>(std::clamp(level, 0, 255)); }

}  // namespace

UiRenderer::UiRenderer(Renderer& renderer) : _renderer(renderer), _textures(renderer) {
    for (std::string_view name : {SHADER_UI, SHADER_UI_MASK}) {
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
    const auto vertexBytes = std::as_bytes(std::span(list.vertices));
    const auto indexBytes = std::as_bytes(std::span(list.indices));
    EnsureCapacity(_vertexBuffer, _vertexCapacity, BufferKind::Vertex, vertexBytes.size());
    EnsureCapacity(_indexBuffer, _indexCapacity, BufferKind::Index, indexBytes.size());
    _renderer.UpdateBuffer(_vertexBuffer, 0, vertexBytes);
    _renderer.UpdateBuffer(_indexBuffer, 0, indexBytes);

    bool masks = false;
    for (const DrawCommand& command : list.commands) {
        masks = masks || command.kind != DrawCommandKind::Geometry;
    }
    if (masks) {
        _renderer.Clear({std::nullopt, std::nullopt, uint8_t{0}});
    }

    const UniformValue uniforms[] = {UniformValue::Of(
        "u_viewProjection", glm::ortho(0.0f, static_cast<float>(list.screenWidth), 0.0f,
                                       static_cast<float>(list.screenHeight), -1.0f, 1.0f))};
    const uint32_t totalIndices = static_cast<uint32_t>(list.indices.size());
    DrawCall call;
    call.layout = UiVertexLayout();
    call.vertexBuffer = _vertexBuffer;
    call.indexBuffer = _indexBuffer;
    call.indexBuffer32 = true;
    call.uniforms = uniforms;
    TextureBinding binding{"u_mainTex", _white};
    call.textures = std::span(&binding, 1);

    for (const DrawCommand& command : list.commands) {
        if (command.indexCount == 0 || command.firstIndex >= totalIndices) {
            continue;
        }
        binding.texture = command.texture ? _textures.Resolve(*command.texture) : _white;
        if (!binding.texture) {
            binding.texture = _white;
        }
        call.firstIndex = command.firstIndex;
        call.indexCount = std::min(command.indexCount, totalIndices - command.firstIndex);
        RenderState& state = call.state;
        state = {};
        if (command.clip) {
            state.scissor = IntRect{command.clip->x, command.clip->y, command.clip->width,
                                    command.clip->height};
        }
        switch (command.kind) {
            case DrawCommandKind::Geometry:
                call.shader = SHADER_UI;
                if (command.stencilRef > 0) {
                    state.stencil = {
                        true, CompareFunc::Equal, Level(command.stencilRef), 0xFF,
                        0x00, StencilOp::Keep,    StencilOp::Keep,           StencilOp::Keep};
                }
                break;
            case DrawCommandKind::MaskPush:
            case DrawCommandKind::MaskPop: {
                const bool push = command.kind == DrawCommandKind::MaskPush;
                call.shader = SHADER_UI_MASK;
                state.colorWrite = false;
                state.stencil.enabled = true;
                state.stencil.func = CompareFunc::Equal;
                state.stencil.ref = Level(push ? command.stencilRef - 1 : command.stencilRef);
                state.stencil.pass = push ? StencilOp::Increment : StencilOp::Decrement;
                break;
            }
        }
        _renderer.Draw(call);
    }
}

}  // namespace engine
