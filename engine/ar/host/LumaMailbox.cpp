#include "engine/ar/host/LumaMailbox.h"

#include <cstring>

namespace engine::ar {

namespace {
// Larger than any phone camera's stream; a claim beyond it is a broken frame, not a picture.
constexpr int MAX_SIDE = 16384;

bool AddsUp(const HostLumaFrame& frame) {
    if (frame.luma == nullptr || frame.width <= 0 || frame.height <= 0) return false;
    if (frame.width > MAX_SIDE || frame.height > MAX_SIDE) return false;
    return static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height) <=
           frame.size;
}
}  // namespace

bool LumaMailbox::Post(const HostLumaFrame& frame) {
    if (!AddsUp(frame)) return false;
    {
        std::lock_guard lock(_mutex);
        if (_bClosed) return false;
        if (_lastTimestampNs && frame.timestampNs <= *_lastTimestampNs) return false;
    }
    // The copy is made outside the lock, so the reader never waits on it.
    LumaPicture picture;
    picture.grey.create(frame.height, frame.width, CV_8UC1);
    std::memcpy(picture.grey.data, frame.luma,
                static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height));
    picture.timestampNs = frame.timestampNs;

    std::lock_guard lock(_mutex);
    if (_bClosed) return false;
    // Checked again: another camera thread (a host restarting its stream) may have posted.
    if (_lastTimestampNs && frame.timestampNs <= *_lastTimestampNs) return false;
    if (_latest) ++_dropped;
    _latest = std::move(picture);
    _lastTimestampNs = frame.timestampNs;
    return true;
}

std::optional<LumaPicture> LumaMailbox::Take() {
    std::lock_guard lock(_mutex);
    std::optional<LumaPicture> picture = std::move(_latest);
    _latest.reset();
    return picture;
}

void LumaMailbox::Close() {
    std::lock_guard lock(_mutex);
    _bClosed = true;
    _latest.reset();
}

std::uint64_t LumaMailbox::Dropped() const {
    std::lock_guard lock(_mutex);
    return _dropped;
}

}  // namespace engine::ar
