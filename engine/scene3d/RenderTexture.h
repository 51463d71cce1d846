// RenderTexture: an off-screen picture a camera draws into (Camera::targetTexture) and a material
// may show (Material::SetTexture). This is the CPU-side description; the GL side creates and
// keeps the frame buffer in `gpu`, re-creating it when Version() changes (a resize).
//
// Read-back: RequestReadBack() asks the GL side to copy the pixels into ReadBackPixels() after
// the next time a camera drew into it (rows top to bottom, RGBA8).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/assets/Texture.h"
#include "engine/scene3d/GpuSlot.h"

namespace engine {

enum class RenderTextureFormat : std::uint8_t { Rgba8, Rgba16F };

class RenderTexture {
public:
    // depthBits: 0 for no depth buffer, 16 for a 16-bit one; any other value gives a 24-bit
    // depth buffer. Sizes below 1 become 1.
    RenderTexture(int width, int height, int depthBits = 24,
                  RenderTextureFormat format = RenderTextureFormat::Rgba8);

    int Width() const { return _width; }
    int Height() const { return _height; }
    int DepthBits() const { return _depthBits; }
    RenderTextureFormat Format() const { return _format; }
    // Changes the size; the GL side re-creates its buffers.
    void Resize(int width, int height);

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    bool bFilterLinear = true;

    std::uint64_t Version() const { return _version; }

    void RequestReadBack() { _bReadBackRequested = true; }
    bool ReadBackRequested() const { return _bReadBackRequested; }
    // The GL side stores read-back pixels here and clears the request.
    void StoreReadBack(Texture pixels);
    // The last read-back (empty until one happened).
    const Texture& ReadBackPixels() const { return _readBack; }

    // The GL side's slot (frame buffer, colour and depth attachments); only it uses this.
    mutable GpuSlot gpu;

private:
    int _width;
    int _height;
    int _depthBits;
    RenderTextureFormat _format;
    std::string _name;
    std::uint64_t _version = 1;
    bool _bReadBackRequested = false;
    Texture _readBack;
};

using RenderTexturePtr = std::shared_ptr<RenderTexture>;

}  // namespace engine
