// GpuTextureCache: mirrors CPU textures (engine/assets Texture) on one renderer, following the
// texture's re-upload protocol: the first use uploads the whole picture, a changed Version()
// uploads only DirtyRect() (the whole picture when the size changed), and a texture that is
// destroyed frees its GPU copy at the next CollectGarbage() — on the main thread, even when the
// last owner let go elsewhere.
//
// The slot's handle holds this cache's serial in its upper half, so a texture drawn by two
// renderers (tests) is never mistaken for the other's upload.
//
// Main thread only.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "engine/assets/Texture.h"
#include "engine/render/Renderer.h"

namespace engine {

class GpuTextureCache {
public:
    explicit GpuTextureCache(Renderer& renderer);
    // Uploads with this wrap mode and mipmaps (3D surfaces tile and shrink; the UI does neither).
    GpuTextureCache(Renderer& renderer, TextureWrap wrap, bool mipmaps);
    ~GpuTextureCache();
    GpuTextureCache(const GpuTextureCache&) = delete;
    GpuTextureCache& operator=(const GpuTextureCache&) = delete;

    // The renderer's texture for `texture`, uploaded or refreshed as needed; {} for an empty one.
    TextureId Resolve(Texture& texture);
    // Frees GPU copies of textures that were destroyed since the last call.
    void CollectGarbage();
    size_t LiveCount() const { return _live.size(); }

private:
    struct Shared {
        std::mutex mutex;
        std::vector<TextureId> dead;
    };
    void Upload(Texture& texture);
    void releaseLargeScratch();

    Renderer& _renderer;
    const uint32_t _serial;
    TextureWrap _wrap = TextureWrap::Clamp;
    bool _mipmaps = false;
    std::shared_ptr<Shared> _shared;
    std::vector<TextureId> _live;
    std::vector<uint8_t> _scratch;
};

}  // namespace engine
