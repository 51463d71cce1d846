// The GL backend: GL ES 3.0 or desktop GL 3.3 core, whichever context the platform made current.
// Shaders are written once in GLSL ES 3.00; on desktop GL the "#version 300 es" line is rewritten
// to "#version 330 core" (3.30 accepts the rest: precision statements, layout locations).
//
// Inline geometry of a draw call is streamed into one buffer per call; persistent meshes use
// CreateBuffer. GL state is cached, so batches that share state cost no redundant GL calls.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/Renderer.h"
#include "engine/render/detail/GlApi.h"

namespace engine {

class GlRenderer final : public Renderer {
public:
    using GetProcAddress = detail::GlApi::GetProcAddress;

    // A backend for the context current on this thread, or nullptr (logged) when an entry point
    // is missing or the context is older than GL ES 3.0 / GL 3.3.
    static std::unique_ptr<GlRenderer> Create(GetProcAddress getProcAddress);
    ~GlRenderer() override;

    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    std::string Description() const override;
    bool IsDesktopGl() const { return _desktop; }

    bool LoadShader(std::string_view name, std::string_view vertexSource,
                    std::string_view fragmentSource) override;
    bool HasShader(std::string_view name) const override;

    TextureId CreateTexture(const TextureDesc& desc, const void* pixels) override;
    void UpdateTexture(TextureId texture, IntRect rect, const void* pixels) override;
    void DestroyTexture(TextureId texture) override;
    TextureDesc GetTextureDesc(TextureId texture) const override;

    BufferId CreateBuffer(BufferKind kind, std::span<const std::byte> data, bool dynamic) override;
    void UpdateBuffer(BufferId buffer, size_t offset, std::span<const std::byte> data) override;
    void DestroyBuffer(BufferId buffer) override;

    RenderTargetId CreateRenderTarget(const RenderTargetDesc& desc) override;
    TextureId RenderTargetTexture(RenderTargetId target) const override;
    void DestroyRenderTarget(RenderTargetId target) override;

    void BeginFrame(int width, int height) override;
    void EndFrame() override;
    void SetRenderTarget(RenderTargetId target) override;
    RenderTargetId CurrentRenderTarget() const override { return _target; }
    void SetViewport(IntRect viewport) override;
    IntRect Viewport() const override { return _viewport; }
    void Clear(const ClearDesc& clear) override;
    void Draw(const DrawCall& call) override;

    TexturePtr ReadPixels(IntRect rect) override;
    bool CopyToTexture(IntRect rect, TextureId texture) override;

    const RenderStats& Stats() const override { return _stats; }
    void Finish() override { _gl.Finish(); }

private:
    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    struct Program {
        GLuint id = 0;
        std::unordered_map<std::string, GLint, StringHash, std::equal_to<>> locations;
    };
    struct Texture {
        GLuint id = 0;
        TextureDesc desc;
    };
    struct Buffer {
        GLuint id = 0;
        BufferKind kind = BufferKind::Vertex;
        size_t size = 0;
    };
    struct Target {
        GLuint framebuffer = 0;
        GLuint depthStencil = 0;
        TextureId colour;
        RenderTargetDesc desc;
    };

    GlRenderer() = default;
    bool Init(GetProcAddress getProcAddress);
    GLuint CompileStage(GLenum stage, std::string_view source, std::string_view name);
    std::string PrepareSource(std::string_view source) const;
    GLint UniformLocation(Program& program, std::string_view name);
    void ApplyState(const RenderState& state);
    void ApplyLayout(const VertexLayout& layout);
    IntRect TargetRect() const;
    const Texture* FindTexture(TextureId texture) const;

    detail::GlApi _gl;
    bool _desktop = false;
    std::string _version;
    std::string _rendererName;

    uint32_t _nextId = 1;
    std::map<std::string, Program, std::less<>> _programs;
    std::unordered_map<uint32_t, Texture> _textures;
    std::unordered_map<uint32_t, Buffer> _buffers;
    std::unordered_map<uint32_t, Target> _targets;

    GLuint _vao = 0;
    GLuint _streamVertices = 0;
    GLuint _streamIndices = 0;

    // Cached GL state; _stateKnown false forces the next ApplyState to set everything.
    RenderState _state;
    bool _stateKnown = false;
    GLuint _boundProgram = 0;
    GLuint _boundArrayBuffer = 0;
    VertexLayout _boundLayout;
    bool _layoutKnown = false;

    RenderTargetId _target;
    int _screenWidth = 0;
    int _screenHeight = 0;
    IntRect _viewport;
    RenderStats _stats;
    GLenum _lastError = GL_NO_ERROR;
};

}  // namespace engine
