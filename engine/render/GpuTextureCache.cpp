#include "engine/render/GpuTextureCache.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace engine {

namespace {

// Starts at 1, so the handle of an upload has a nonzero upper half and differs from the empty
// slot's 0.
std::atomic<uint32_t> g_nextSerial{1};

TextureFormat ToFormat(PixelFormat format) {
    return format == PixelFormat::Alpha8 ? TextureFormat::Alpha8 : TextureFormat::Rgba8;
}

}  // namespace

GpuTextureCache::GpuTextureCache(Renderer& renderer)
    : _renderer(renderer), _serial(g_nextSerial++), _shared(std::make_shared<Shared>()) {}

GpuTextureCache::GpuTextureCache(Renderer& renderer, TextureWrap wrap, bool mipmaps)
    : GpuTextureCache(renderer) {
    _wrap = wrap;
    _mipmaps = mipmaps;
}

// Destroys what _live still lists; ids already collected were erased from it, so none is destroyed
// twice.
GpuTextureCache::~GpuTextureCache() {
    // Textures that outlive the cache keep a slot pointing here; their deleters find the shared
    // block gone and do nothing, and the serial makes any later cache upload afresh.
    for (TextureId id : _live) {
        _renderer.DestroyTexture(id);
    }
}

void GpuTextureCache::CollectGarbage() {
    std::vector<TextureId> dead;
    {
        std::lock_guard lock(_shared->mutex);
        // Swapping under the lock keeps it short: a deleter on another thread never waits for the
        // renderer calls below.
        dead.swap(_shared->dead);
    }
    for (TextureId id : dead) {
        _renderer.DestroyTexture(id);
        std::erase(_live, id);
    }
}

TextureId GpuTextureCache::Resolve(Texture& texture) {
    if (texture.Empty()) {
        return {};
    }
    GpuTextureSlot& slot = texture.gpu;
    const bool ours = slot.handle != 0 && (slot.handle >> 32) == _serial;
    if (!ours) {
        Upload(texture);
    } else if (slot.uploadedVersion != texture.Version()) {
        const TextureId id{static_cast<uint32_t>(slot.handle & 0xFFFFFFFFu)};
        const TextureDesc desc = _renderer.GetTextureDesc(id);
        PixelRect dirty = texture.DirtyRect();
        if (desc.width != texture.Width() || desc.height != texture.Height() ||
            desc.format != ToFormat(texture.Format())) {
            Upload(texture);  // replaces the slot; the old copy is freed through its deleter
        } else {
            if (dirty.Empty()) {
                dirty = {0, 0, texture.Width(), texture.Height()};
            }
            dirty.x = std::clamp(dirty.x, 0, texture.Width());
            dirty.y = std::clamp(dirty.y, 0, texture.Height());
            dirty.width = std::min(dirty.width, texture.Width() - dirty.x);
            dirty.height = std::min(dirty.height, texture.Height() - dirty.y);
            if (!dirty.Empty()) {
                // Rows of the rectangle, bottom one first, at the GL position of that bottom.
                const int bpp = texture.BytesPerPixel();
                const size_t row = static_cast<size_t>(dirty.width) * bpp;
                _scratch.resize(row * dirty.height);
                const std::span<const uint8_t> pixels = texture.Pixels();
                for (int j = 0; j < dirty.height; ++j) {
                    const int sourceRow = dirty.y + dirty.height - 1 - j;
                    std::memcpy(
                        &_scratch[j * row],
                        &pixels[(static_cast<size_t>(sourceRow) * texture.Width() + dirty.x) * bpp],
                        row);
                }
                const int glY = texture.Height() - dirty.y - dirty.height;
                _renderer.UpdateTexture(id, {dirty.x, glY, dirty.width, dirty.height},
                                        _scratch.data());
                releaseLargeScratch();
            }
            slot.uploadedVersion = texture.Version();
            texture.ClearDirty();
        }
    }
    return TextureId{static_cast<uint32_t>(slot.handle & 0xFFFFFFFFu)};
}

void GpuTextureCache::releaseLargeScratch() {
    // The flipped copy of a whole background is megabytes; kept, it would stay for the whole run
    // although whole uploads are rare. Small ones (glyph atlas updates) are kept for reuse.
    constexpr size_t KEEP_BYTES = 256 * 1024;
    if (_scratch.capacity() > KEEP_BYTES) {
        std::vector<uint8_t>().swap(_scratch);
    }
}

void GpuTextureCache::Upload(Texture& texture) {
    const int bpp = texture.BytesPerPixel();
    const size_t row = static_cast<size_t>(texture.Width()) * bpp;
    _scratch.resize(row * texture.Height());
    const std::span<const uint8_t> pixels = texture.Pixels();
    for (int y = 0; y < texture.Height(); ++y) {
        std::memcpy(&_scratch[y * row], &pixels[(texture.Height() - 1 - y) * row], row);
    }
    TextureDesc desc;
    desc.width = texture.Width();
    desc.height = texture.Height();
    desc.format = ToFormat(texture.Format());
    desc.filter = texture.bFilterLinear ? TextureFilter::Linear : TextureFilter::Nearest;
    desc.wrap = _wrap;
    desc.mipmaps = _mipmaps;
    const TextureId id = _renderer.CreateTexture(desc, _scratch.data());
    releaseLargeScratch();
    GpuTextureSlot& slot = texture.gpu;
    if (!id) {
        slot = {};
        return;
    }
    _live.push_back(id);
    std::weak_ptr<Shared> weak = _shared;
    // Freed when the texture goes (or its slot is replaced): queue the id for the main thread.
    slot.owner = std::shared_ptr<void>(nullptr, [weak, id](void*) {
        if (auto shared = weak.lock()) {
            std::lock_guard lock(shared->mutex);
            shared->dead.push_back(id);
        }
    });
    slot.handle = (static_cast<uint64_t>(_serial) << 32) | id.value;
    slot.uploadedVersion = texture.Version();
    texture.ClearDirty();
}

}  // namespace engine
