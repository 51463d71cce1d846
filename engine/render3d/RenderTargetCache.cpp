/*
 * Maps each render texture to a renderer target through the slot kept in the texture. Resolve is
 * the one place that creates targets, and it replaces an outdated one under the same entry id;
 * ColourTexture goes through it, while the view-projection calls only look up what exists. A
 * matrix can therefore be recorded only after Resolve has made the entry, and it is dropped when
 * the target is made again.
 */
#include "engine/render3d/RenderTargetCache.h"

#include "engine/core/Log.h"

namespace engine {

RenderTargetCache::RenderTargetCache(Renderer& renderer) : _renderer(renderer) {}

RenderTargetCache::~RenderTargetCache() {
    for (auto& [id, entry] : _entries) {
        _renderer.DestroyRenderTarget(entry.target);
    }
}

// Does not compare versions, so an outdated entry is found too; Resolve relies on this to destroy
// the old target and keep the id.
RenderTargetCache::Entry* RenderTargetCache::Find(const RenderTexture& texture) {
    if (!_slots.Owns(texture.gpu)) {
        return nullptr;
    }
    auto it = _entries.find(detail::SlotReaper::EntryOf(texture.gpu));
    return it == _entries.end() ? nullptr : &it->second;
}

const RenderTargetCache::Entry* RenderTargetCache::Find(const RenderTexture& texture) const {
    return const_cast<RenderTargetCache*>(this)->Find(texture);
}

RenderTargetId RenderTargetCache::Resolve(const RenderTexture& texture) {
    GpuSlot& slot = texture.gpu;
    Entry* entry = Find(texture);
    if (entry != nullptr && slot.uploadedVersion == texture.Version()) {
        return entry->target;
    }
    if (entry == nullptr) {
        const uint32_t id = _nextEntry++;
        entry = &_entries[id];
        _slots.Claim(slot, id);
    } else if (entry->target) {
        _renderer.DestroyRenderTarget(entry->target);
        entry->target = {};
    }
    if (texture.Format() != RenderTextureFormat::Rgba8) {
        static bool warned = false;
        if (!warned) {
            warned = true;
            Log::Warn("RENDER: render textures are RGBA8 on this backend; '{}' asked for floats",
                      texture.Name());
        }
    }
    RenderTargetDesc desc;
    desc.width = texture.Width();
    desc.height = texture.Height();
    desc.depthStencil = texture.DepthBits() > 0;
    entry->target = _renderer.CreateRenderTarget(desc);
    // The matrix described the picture in the old target, which is gone.
    entry->viewProjection.reset();
    // Recorded even when creation failed, so a refused texture returns {} from now on without
    // another attempt until its version changes.
    slot.uploadedVersion = texture.Version();
    if (entry->target) {
        _renderer.SetRenderTarget(entry->target);
        _renderer.Clear({glm::vec4(0.0f), 1.0f, uint8_t{0}});
    }
    return entry->target;
}

// Ask again for each use rather than keeping the id: a new version destroys the target it belonged
// to.
TextureId RenderTargetCache::ColourTexture(const RenderTexture& texture) {
    const RenderTargetId target = Resolve(texture);
    return target ? _renderer.RenderTargetTexture(target) : TextureId{};
}

// Silently ignored for a texture this cache has no entry for.
void RenderTargetCache::SetLastViewProjection(const RenderTexture& texture,
                                              const glm::mat4& viewProjection) {
    if (Entry* entry = Find(texture)) {
        entry->viewProjection = viewProjection;
    }
}

std::optional<glm::mat4> RenderTargetCache::LastViewProjection(const RenderTexture& texture) const {
    const Entry* entry = Find(texture);
    return entry ? entry->viewProjection : std::nullopt;
}

void RenderTargetCache::CollectGarbage() {
    for (uint32_t id : _slots.TakeDead()) {
        auto it = _entries.find(id);
        if (it != _entries.end()) {
            _renderer.DestroyRenderTarget(it->second.target);
            _entries.erase(it);
        }
    }
}

}  // namespace engine
