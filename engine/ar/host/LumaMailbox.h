// LumaMailbox: hands the newest grey camera picture from the host's camera thread to the thread
// that drives a camera source.
//
// The camera thread Post()s a frame: its bytes are copied (the host's buffer is only lent for the
// call), it replaces any frame not yet taken, and the call never waits for the reader beyond a
// short lock around a move. The driving thread Take()s the newest frame once. Frames that do not
// add up (no size, fewer bytes than width × height, a timestamp not after the last one) are
// refused. After Close() every Post() is dropped, so a frame racing a close never lands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

#include <opencv2/core/mat.hpp>

namespace engine::ar {

// A grey picture lent by the host: `luma` holds at least width * height bytes, rows top down.
struct HostLumaFrame {
    int width = 0;
    int height = 0;
    std::int64_t timestampNs = 0;  // the host's monotonic clock
    const std::uint8_t* luma = nullptr;
    std::size_t size = 0;
};

struct LumaPicture {
    cv::Mat grey;  // CV_8UC1, owned
    std::int64_t timestampNs = 0;
};

class LumaMailbox {
public:
    // Any thread. False when the frame was refused or the mailbox is closed.
    bool Post(const HostLumaFrame& frame);
    // The newest picture not yet taken.
    std::optional<LumaPicture> Take();
    void Close();

    // Frames posted but replaced before they were taken (for logs and tests).
    std::uint64_t Dropped() const;

private:
    mutable std::mutex _mutex;
    std::optional<LumaPicture> _latest;
    std::optional<std::int64_t> _lastTimestampNs;
    std::uint64_t _dropped = 0;
    bool _bClosed = false;
};

}  // namespace engine::ar
