/*
 * Clamps the picture's size and depth format, and counts real size changes so that a holder of GPU
 * buffers can tell when they are stale.
 */
#include "engine/scene3d/RenderTexture.h"

#include <algorithm>

namespace engine {

namespace {
int depthBitsFor(int requested) {
    if (requested == 0) {
        return 0;
    }
    // Values other than 0 and 16 end here as 24, so a request for 32 gives 24.
    return requested == 16 ? 16 : 24;
}
}  // namespace

RenderTexture::RenderTexture(int width, int height, int depthBits, RenderTextureFormat format)
    : _width(std::max(1, width)),
      _height(std::max(1, height)),
      _depthBits(depthBitsFor(depthBits)),
      _format(format) {}

void RenderTexture::Resize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    // Compared after clamping: Resize(0, 5) on a 1 by 5 picture keeps the version.
    if (width == _width && height == _height) {
        return;
    }
    _width = width;
    _height = height;
    ++_version;
}

void RenderTexture::StoreReadBack(Texture pixels) {
    _readBack = std::move(pixels);
    _bReadBackRequested = false;
}

}  // namespace engine
