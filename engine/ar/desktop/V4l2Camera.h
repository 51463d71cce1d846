// V4l2Camera: one V4L2 capture device on the kernel's API — opened, set to a format the webcam
// source reads (V4l2Format), streaming into memory-mapped buffers. Frames come out as RGB.
//
// Not thread-safe: one thread opens, waits for frames and closes (the webcam source's capture
// thread waits; its owner opens and closes while that thread is not running).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "engine/ar/desktop/V4l2Format.h"

namespace engine::ar {

class V4l2Camera {
public:
    enum class Wait { Frame, Timeout, Gone };

    // Opens `devicePath` and starts streaming at the format nearest the wanted size; null (and
    // `*error` says why) when the path is missing, no V4L2 capture device, offers no readable
    // format or cannot stream.
    static std::unique_ptr<V4l2Camera> Open(const std::string& devicePath, int wantedWidth,
                                            int wantedHeight, std::string* error);
    ~V4l2Camera();
    V4l2Camera(const V4l2Camera&) = delete;
    V4l2Camera& operator=(const V4l2Camera&) = delete;

    // The device's own name (the driver's card name).
    const std::string& CardName() const { return _cardName; }
    const V4l2FormatOffer& Format() const { return _format; }

    // Waits up to `timeoutMs` for the next frame. Frame: `rgb` holds it (a frame that does not
    // decode is skipped and answers Timeout). Gone: the device went away or failed for good.
    Wait WaitForFrame(int timeoutMs, cv::Mat& rgb);

private:
    struct Buffer {
        void* start = nullptr;
        std::size_t length = 0;
    };

    V4l2Camera() = default;
    bool Configure(int wantedWidth, int wantedHeight, std::string* error);
    bool StartStreaming(std::string* error);
    cv::Mat ToRgb(const std::uint8_t* bytes, std::size_t size) const;

    int _fd = -1;
    std::string _path;
    std::string _cardName;
    V4l2FormatOffer _format;
    std::size_t _bytesPerLine = 0;
    std::vector<Buffer> _buffers;
    bool _bStreaming = false;
};

}  // namespace engine::ar
