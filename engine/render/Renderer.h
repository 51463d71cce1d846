// The renderer interface: textures, buffers, render targets, shaders by name, draw calls with
// their state, clears and read-back. Two backends implement it: GlRenderer (GL ES 3 / desktop GL
// 3.3 core) and NullRenderer (draws nothing, for unit tests). The UI renderer and the 3D passes
// are written against this interface only.
//
// Frame: BeginFrame(width, height) with the screen's drawable size, then any number of
// SetRenderTarget / SetViewport / Clear / Draw, then EndFrame(). Presenting the frame belongs to
// the platform layer (buffer swap).
//
// Errors (a shader that does not compile, a bad handle, a draw with an unknown shader) are
// logged with the "RENDER:" tag and the call does nothing; nothing throws.
//
// Threads: main thread only (the GL context is current there).
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "engine/assets/Texture.h"
#include "engine/render/RenderTypes.h"

namespace engine {

class Renderer {
public:
    virtual ~Renderer() = default;

    // "gl" or "null", with the GL version text after a space for GL.
    virtual std::string Description() const = 0;

    // ---- Shaders ----
    // Compiles and links a program from GLSL ES 3.00 sources under `name`, replacing an earlier
    // one of that name only when the new one links. Returns false (and logs the compiler's
    // message) when it fails.
    virtual bool LoadShader(std::string_view name, std::string_view vertexSource,
                            std::string_view fragmentSource) = 0;
    virtual bool HasShader(std::string_view name) const = 0;

    // ---- Textures ----
    // pixels: width × height texels of the format (4 bytes or 1 byte each), rows bottom to top
    // as GL stores them; nullptr leaves the texture undefined (render targets, atlases filled
    // later). Returns {} on failure.
    virtual TextureId CreateTexture(const TextureDesc& desc, const void* pixels) = 0;
    // Replaces a rectangle of texels; same row order as CreateTexture.
    virtual void UpdateTexture(TextureId texture, IntRect rect, const void* pixels) = 0;
    virtual void DestroyTexture(TextureId texture) = 0;
    virtual TextureDesc GetTextureDesc(TextureId texture) const = 0;

    // ---- Buffers (mesh data that stays on the GPU) ----
    virtual BufferId CreateBuffer(BufferKind kind, std::span<const std::byte> data,
                                  bool dynamic) = 0;
    virtual void UpdateBuffer(BufferId buffer, size_t offset, std::span<const std::byte> data) = 0;
    virtual void DestroyBuffer(BufferId buffer) = 0;

    // ---- Render targets ----
    virtual RenderTargetId CreateRenderTarget(const RenderTargetDesc& desc) = 0;
    virtual TextureId RenderTargetTexture(RenderTargetId target) const = 0;
    virtual void DestroyRenderTarget(RenderTargetId target) = 0;

    // ---- Frame ----
    virtual void BeginFrame(int width, int height) = 0;
    virtual void EndFrame() = 0;
    // {} is the screen. Resets the viewport to the whole target.
    virtual void SetRenderTarget(RenderTargetId target) = 0;
    virtual RenderTargetId CurrentRenderTarget() const = 0;
    virtual void SetViewport(IntRect viewport) = 0;
    virtual IntRect Viewport() const = 0;
    // Clears the whole current target (scissor and masks do not apply).
    virtual void Clear(const ClearDesc& clear) = 0;
    virtual void Draw(const DrawCall& call) = 0;

    // ---- Read-back ----
    // Pixels of a rectangle of the current target as a new Rgba8 texture (rows top to bottom,
    // ready to draw, encode or probe). The rectangle is clipped to the target; the texture is
    // empty when nothing was inside. Never null.
    virtual TexturePtr ReadPixels(IntRect rect) = 0;
    // Copies a rectangle of the current target into a texture at (0, 0); the texture must be
    // Rgba8 and large enough. Returns false when it is not.
    virtual bool CopyToTexture(IntRect rect, TextureId texture) = 0;

    virtual const RenderStats& Stats() const = 0;

    // Waits until the GPU finished everything submitted (benchmarks, timing of read-back).
    virtual void Finish() {}
};

}  // namespace engine
