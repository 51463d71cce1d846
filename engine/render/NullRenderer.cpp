/*
 * Implements the renderer interface purely as bookkeeping: resources are map entries keyed by id,
 * and pixel data passed in is ignored. BeginFrame clears the counters and recorded draws,
 * SetRenderTarget moves the current target and viewport together, and Draw checks its handles
 * against the maps before appending a record. Textures, buffers and render targets take their ids
 * from one shared counter, so an id of one kind does not match a live entry of another.
 */
#include "engine/render/NullRenderer.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

bool NullRenderer::LoadShader(std::string_view name, std::string_view vertexSource,
                              std::string_view fragmentSource) {
    if (name.empty() || vertexSource.empty() || fragmentSource.empty()) {
        Log::Error("RENDER: shader '{}' has no source", name);
        return false;
    }
    _shaders[std::string(name)] = 1;
    return true;
}

// The map's transparent comparator lets the string_view be looked up without building a
// std::string.
bool NullRenderer::HasShader(std::string_view name) const {
    return _shaders.find(name) != _shaders.end();
}

TextureId NullRenderer::CreateTexture(const TextureDesc& desc, const void*) {
    if (desc.width <= 0 || desc.height <= 0) {
        Log::Error("RENDER: texture size {}x{} is not valid", desc.width, desc.height);
        return {};
    }
    // An id is taken only once the size has passed, so a rejected texture uses none up.
    const uint32_t id = _nextId++;
    _textures[id] = desc;
    ++_stats.textureUploads;
    return TextureId{id};
}

void NullRenderer::UpdateTexture(TextureId texture, IntRect rect, const void*) {
    auto it = _textures.find(texture.value);
    if (it == _textures.end()) {
        Log::Error("RENDER: update of unknown texture {}", texture.value);
        return;
    }
    // The rectangle must be non-empty and lie wholly inside: in a texture 64 wide, x = 60 with
    // width 4 passes and width 5 is refused. Nothing is clipped.
    if (rect.x < 0 || rect.y < 0 || rect.width <= 0 || rect.height <= 0 ||
        rect.x + rect.width > it->second.width || rect.y + rect.height > it->second.height) {
        Log::Error("RENDER: texture update outside texture {}", texture.value);
        return;
    }
    ++_stats.textureUploads;
}

void NullRenderer::DestroyTexture(TextureId texture) { _textures.erase(texture.value); }

TextureDesc NullRenderer::GetTextureDesc(TextureId texture) const {
    auto it = _textures.find(texture.value);
    return it == _textures.end() ? TextureDesc{} : it->second;
}

BufferId NullRenderer::CreateBuffer(BufferKind, std::span<const std::byte> data, bool) {
    const uint32_t id = _nextId++;
    Buffer& buffer = _buffers[id];
    // The size is recorded even when contents are not kept, because UpdateBuffer checks its range
    // against it.
    buffer.size = data.size();
    if (_keepBufferContents) {
        buffer.contents.assign(data.begin(), data.end());
    }
    return BufferId{id};
}

void NullRenderer::UpdateBuffer(BufferId buffer, size_t offset, std::span<const std::byte> data) {
    auto it = _buffers.find(buffer.value);
    if (it == _buffers.end()) {
        Log::Error("RENDER: update of unknown buffer {}", buffer.value);
        return;
    }
    if (offset + data.size() > it->second.size) {
        Log::Error("RENDER: buffer update outside buffer {}", buffer.value);
        return;
    }
    std::vector<std::byte>& contents = it->second.contents;
    // A buffer created while keeping was off has a size but no contents. Comparing the two stops a
    // later update from copying into an empty vector after keeping is switched on.
    if (_keepBufferContents && contents.size() == it->second.size) {
        std::copy(data.begin(), data.end(), contents.begin() + static_cast<std::ptrdiff_t>(offset));
    }
}

void NullRenderer::DestroyBuffer(BufferId buffer) { _buffers.erase(buffer.value); }

RenderTargetId NullRenderer::CreateRenderTarget(const RenderTargetDesc& desc) {
    TextureDesc colour;
    colour.width = desc.width;
    colour.height = desc.height;
    // The colour attachment is an ordinary texture, so it counts as an upload and as a live
    // texture, and the target uses two ids: texture 5, then target 6. An invalid size is logged
    // and refused by CreateTexture.
    const TextureId texture = CreateTexture(colour, nullptr);
    if (!texture) {
        return {};
    }
    const uint32_t id = _nextId++;
    _targets[id] = Target{desc, texture};
    return RenderTargetId{id};
}

TextureId NullRenderer::RenderTargetTexture(RenderTargetId target) const {
    auto it = _targets.find(target.value);
    return it == _targets.end() ? TextureId{} : it->second.colour;
}

void NullRenderer::DestroyRenderTarget(RenderTargetId target) {
    auto it = _targets.find(target.value);
    if (it == _targets.end()) {
        return;
    }
    DestroyTexture(it->second.colour);
    // Destroying the bound target falls back to the screen, which also resets the viewport. The
    // iterator stays valid because SetRenderTarget does not modify _targets.
    if (_target == target) {
        SetRenderTarget({});
    }
    _targets.erase(it);
}

void NullRenderer::BeginFrame(int width, int height) {
    _screenWidth = std::max(width, 0);
    _screenHeight = std::max(height, 0);
    // The counters and draws start afresh here, but _rejected is left alone and keeps adding up
    // across frames.
    _stats = {};
    _draws.clear();
    _target = {};
    // Must follow the reset of _target, or the viewport would take the size of the previous
    // frame's target.
    _viewport = TargetRect();
}

IntRect NullRenderer::TargetRect() const {
    if (_target) {
        auto it = _targets.find(_target.value);
        if (it != _targets.end()) {
            return {0, 0, it->second.desc.width, it->second.desc.height};
        }
    }
    return {0, 0, _screenWidth, _screenHeight};
}

void NullRenderer::SetRenderTarget(RenderTargetId target) {
    // Handle 0 skips the lookup because it means the screen. An unknown target leaves the current
    // target and viewport as they were.
    if (target && _targets.find(target.value) == _targets.end()) {
        Log::Error("RENDER: unknown render target {}", target.value);
        return;
    }
    _target = target;
    _viewport = TargetRect();
}

void NullRenderer::Clear(const ClearDesc&) {}

void NullRenderer::Draw(const DrawCall& call) {
    if (_requireShaders && !HasShader(call.shader)) {
        Log::Error("RENDER: draw with unknown shader '{}'", call.shader);
        ++_rejected;
        return;
    }
    // Handle 0 is accepted as "no texture"; only a non-zero id missing from the map rejects the
    // draw. All bindings are checked before anything is recorded, so a rejected draw does not
    // affect the statistics.
    for (const TextureBinding& binding : call.textures) {
        if (binding.texture && _textures.find(binding.texture.value) == _textures.end()) {
            Log::Error("RENDER: draw with dead texture {}", binding.texture.value);
            ++_rejected;
            return;
        }
    }
    RecordedDraw draw;
    draw.shader = std::string(call.shader);
    draw.target = _target;
    draw.state = call.state;
    // Counts inline vertices only: 240 bytes at stride 24 make 10, while a draw from a vertex
    // buffer records 0. The test for a zero stride avoids dividing by zero.
    draw.vertexCount =
        call.layout.stride ? static_cast<uint32_t>(call.vertices.size() / call.layout.stride) : 0;
    draw.indexCount = static_cast<uint32_t>(call.indices.size() + call.indices32.size());
    if (call.indexBuffer && call.indexCount) {
        draw.indexCount = call.indexCount;
    }
    for (const TextureBinding& binding : call.textures) {
        draw.textures.push_back(binding.texture);
    }
    // Inline vertices win over the vertex buffer when a call carries both.
    if (!call.vertices.empty()) {
        draw.vertices.assign(call.vertices.begin(), call.vertices.end());
    } else if (auto buffer = _buffers.find(call.vertexBuffer.value); buffer != _buffers.end()) {
        draw.vertices = buffer->second.contents;
    }
    ++_stats.drawCalls;
    _stats.vertices += draw.vertexCount;
    _stats.indices += draw.indexCount;
    _draws.push_back(std::move(draw));
}

TexturePtr NullRenderer::ReadPixels(IntRect rect) {
    const IntRect bounds = TargetRect();
    // Clips the request to the current target, so only the size of the result is meaningful. On a
    // 100x50 target, a rect at (-5, 0) sized 20x10 spans x from 0 to 15 and gives a 15x10 texture;
    // no overlap gives an empty one.
    const int x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
    const int x1 = std::min(rect.x + rect.width, bounds.width);
    const int y1 = std::min(rect.y + rect.height, bounds.height);
    if (x1 <= x0 || y1 <= y0) {
        return std::make_shared<Texture>();
    }
    return std::make_shared<Texture>(x1 - x0, y1 - y0);
}

bool NullRenderer::CopyToTexture(IntRect rect, TextureId texture) {
    const TextureDesc desc = GetTextureDesc(texture);
    // An unknown texture comes back as a default description, which is Rgba8 with zero size. The
    // width > 0 test is what refuses it when the rectangle is empty too.
    return desc.width >= rect.width && desc.height >= rect.height && desc.width > 0 &&
           desc.format == TextureFormat::Rgba8;
}

}  // namespace engine
