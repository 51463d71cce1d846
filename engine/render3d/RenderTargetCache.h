// RenderTargetCache: backs CPU render textures (engine/scene3d RenderTexture) with the
// renderer's render targets (colour texture plus, when asked, a depth buffer). A target is made
// on first use (cleared to transparent black, so a material that shows it before any camera drew
// into it shows nothing rather than old memory), made again when Version() changes (a resize),
// and freed at the next CollectGarbage() after its render texture is gone.
//
// It also remembers the view-projection of the camera that last drew into each target, which the
// painting surface needs to find points of the world in the picture.
//
// Main thread only.
#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/render/Renderer.h"
#include "engine/render3d/detail/SlotReaper.h"
#include "engine/scene3d/RenderTexture.h"

namespace engine {

class RenderTargetCache {
public:
    explicit RenderTargetCache(Renderer& renderer);
    ~RenderTargetCache();
    RenderTargetCache(const RenderTargetCache&) = delete;
    RenderTargetCache& operator=(const RenderTargetCache&) = delete;

    // The target for `texture`, made or re-made as needed; {} when the renderer refused it.
    // Making one changes the current render target: call it before SetRenderTarget.
    RenderTargetId Resolve(const RenderTexture& texture);
    // The colour texture of Resolve(texture).
    TextureId ColourTexture(const RenderTexture& texture);

    void SetLastViewProjection(const RenderTexture& texture, const glm::mat4& viewProjection);
    std::optional<glm::mat4> LastViewProjection(const RenderTexture& texture) const;

    void CollectGarbage();
    size_t LiveCount() const { return _entries.size(); }

private:
    struct Entry {
        RenderTargetId target;
        std::optional<glm::mat4> viewProjection;
    };
    Entry* Find(const RenderTexture& texture);
    const Entry* Find(const RenderTexture& texture) const;

    Renderer& _renderer;
    detail::SlotReaper _slots;
    std::unordered_map<uint32_t, Entry> _entries;
    uint32_t _nextEntry = 1;
};

}  // namespace engine
