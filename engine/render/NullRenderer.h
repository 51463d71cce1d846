// A renderer that draws nothing. It keeps the bookkeeping of a real one — handles, shader names,
// the current target and viewport, per-frame counters — and records every draw call, so unit
// tests can check what would have been drawn (batches, states, textures) without a GPU.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

class NullRenderer final : public Renderer {
public:
    // What a recorded draw call keeps (spans of the call are not owned, so they are copied).
    struct RecordedDraw {
        std::string shader;
        RenderTargetId target;
        RenderState state;
        uint32_t vertexCount = 0;
        uint32_t indexCount = 0;
        std::vector<TextureId> textures;
        // The inline vertices, or the vertex buffer's contents at the time of the draw when
        // KeepBufferContents is on (else empty).
        std::vector<std::byte> vertices;
    };

    std::string Description() const override { return "null"; }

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
    void EndFrame() override {}
    void SetRenderTarget(RenderTargetId target) override;
    RenderTargetId CurrentRenderTarget() const override { return _target; }
    void SetViewport(IntRect viewport) override { _viewport = viewport; }
    IntRect Viewport() const override { return _viewport; }
    void Clear(const ClearDesc& clear) override;
    void Draw(const DrawCall& call) override;

    TexturePtr ReadPixels(IntRect rect) override;
    bool CopyToTexture(IntRect rect, TextureId texture) override;

    const RenderStats& Stats() const override { return _stats; }

    // Draws since the last BeginFrame, in order.
    const std::vector<RecordedDraw>& Draws() const { return _draws; }
    size_t LiveTextureCount() const { return _textures.size(); }
    // Draw calls that named a shader that was never loaded or used a dead handle.
    uint32_t RejectedDraws() const { return _rejected; }
    // When false, draws with unknown shaders are accepted (tests of code that does not load
    // shaders). Default true, like the GL backend.
    void SetRequireShaders(bool require) { _requireShaders = require; }
    // Keep what buffers made from now on hold, so recorded draws show their vertices. Off by
    // default: copying every mesh on every draw would distort benchmarks.
    void KeepBufferContents(bool keep) { _keepBufferContents = keep; }

private:
    struct Target {
        RenderTargetDesc desc;
        TextureId colour;
    };
    IntRect TargetRect() const;

    uint32_t _nextId = 1;
    std::map<std::string, int, std::less<>> _shaders;
    std::map<uint32_t, TextureDesc> _textures;
    struct Buffer {
        size_t size = 0;
        std::vector<std::byte> contents;  // with KeepBufferContents only
    };
    std::map<uint32_t, Buffer> _buffers;
    std::map<uint32_t, Target> _targets;
    RenderTargetId _target;
    int _screenWidth = 0;
    int _screenHeight = 0;
    IntRect _viewport;
    RenderStats _stats;
    std::vector<RecordedDraw> _draws;
    uint32_t _rejected = 0;
    bool _requireShaders = true;
    bool _keepBufferContents = false;
};

}  // namespace engine
