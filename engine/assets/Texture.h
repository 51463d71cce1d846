// Texture: a CPU-side picture that the renderer mirrors on the GPU.
//
// Pixels are stored row by row from the top of the picture down (the order image files use).
// Texture coordinates used with a texture (sprites, draw lists) have (0, 0) at the picture's
// bottom-left corner and (1, 1) at its top-right, as GL samples an image uploaded bottom row first.
//
// Re-upload protocol: every change of the pixels bumps Version() and widens DirtyRect(). A
// renderer keeps the version it uploaded in the GPU slot; when Version() differs it uploads
// DirtyRect() (or the whole texture when the size changed) and calls ClearDirty(). The GPU slot
// is opaque to everyone but the renderer that filled it.
//
// Textures are shared with std::shared_ptr: sprites, images and the resource cache all keep the
// same one. Main thread only once a renderer uses it; decoding may build one on a worker.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

enum class PixelFormat : std::uint8_t {
    Rgba8,   // 4 bytes per pixel, straight (not premultiplied) alpha
    Alpha8,  // 1 byte per pixel; drawn as white with that alpha (glyph atlas pages, masks)
};

// A rectangle of pixels, x to the right and y down from the top-left pixel (matching the storage).
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
    bool operator==(const PixelRect&) const = default;
};

// What the renderer keeps per texture. `handle` is its own id (0: not uploaded yet),
// `uploadedVersion` the Version() it last uploaded.
struct GpuTextureSlot {
    std::uint64_t handle = 0;
    std::uint64_t uploadedVersion = 0;
    // Called when the texture goes away so the renderer can free the GPU copy; set by the renderer.
    std::shared_ptr<void> owner;
};

class Texture {
public:
    Texture() = default;
    // A width × height texture filled with zeroes; negative sizes give an empty one.
    Texture(int width, int height, PixelFormat format = PixelFormat::Rgba8);
    // Takes the pixels as they are; their size must be width × height × BytesPerPixel (else the
    // texture is empty and the mismatch is logged).
    Texture(int width, int height, PixelFormat format, std::vector<std::uint8_t> pixels);

    int Width() const { return _width; }
    int Height() const { return _height; }
    PixelFormat Format() const { return _format; }
    int BytesPerPixel() const { return _format == PixelFormat::Rgba8 ? 4 : 1; }
    bool Empty() const { return _width <= 0 || _height <= 0; }

    std::span<const std::uint8_t> Pixels() const { return _pixels; }
    // Writable access: call MarkDirty() after changing pixels through it.
    std::span<std::uint8_t> MutablePixels() { return _pixels; }

    // Copies `src` (rows top to bottom, `srcWidth` × `srcHeight` pixels of this format) to (x, y);
    // clipped to the texture. Marks the written area dirty.
    void WritePixels(int x, int y, int srcWidth, int srcHeight, std::span<const std::uint8_t> src);
    // Resizes and clears; everything is dirty afterwards.
    void Resize(int width, int height);

    // Bumps the version; with no rectangle the whole texture is dirty.
    void MarkDirty();
    void MarkDirty(const PixelRect& rect);
    std::uint64_t Version() const { return _version; }
    // The area changed since the last ClearDirty() (empty when nothing changed).
    const PixelRect& DirtyRect() const { return _dirty; }
    void ClearDirty() { _dirty = {}; }

    // Name for logs (the resource path or "glyph atlas 0").
    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    // Linear filtering unless set otherwise (pixel art, the glyph atlas at 1:1).
    bool bFilterLinear = true;
    // The renderer's slot; only the renderer reads or writes it.
    mutable GpuTextureSlot gpu;

private:
    int _width = 0;
    int _height = 0;
    PixelFormat _format = PixelFormat::Rgba8;
    std::vector<std::uint8_t> _pixels;
    std::uint64_t _version = 1;
    PixelRect _dirty;
    std::string _name;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace engine
