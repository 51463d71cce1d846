// WebcamSource: a V4L2 webcam (desktop Linux), read on the kernel's API (V4l2Camera) in YUYV or
// MJPEG. /dev/video<N> is device N.
//
// A thread of its own waits for the device's frames (poll with a short timeout, so Close() is
// never kept waiting), so Grab() never waits: it answers the newest frame, or nothing when no new
// one came. The opened event fires on the driving thread with the first frame. A camera that is
// unplugged or stops delivering (no frame for `stallSeconds`) ends the source: Ended() turns true,
// Grab() answers nothing, and the capture thread is gone — nothing waits on a dead device.
//
// Open() fails cleanly (false, logged) when the node is missing or is no capture device.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/ar/CameraSource.h"

namespace engine::ar {

class V4l2Camera;

struct WebcamOptions {
    int width = 640;
    int height = 480;
    double horizontalFovDegrees = 60.0;  // typical of laptop and USB webcams
    double stallSeconds = 3.0;
};

class WebcamSource final : public CameraSource {
public:
    explicit WebcamSource(WebcamOptions options = {});
    ~WebcamSource() override;

    // The /dev/video<N> nodes present (capture or not; Open tells).
    static int CountDevices();

    std::string Kind() const override { return "webcam"; }
    int DeviceCount() const override { return CountDevices(); }
    bool Open(int index) override;
    void Close() override;
    bool IsOpen() const override { return _bOpen; }
    CameraDeviceInfo Device() const override;
    CameraFrame Grab() override;
    bool Ended() const override { return _bEnded.load(); }

private:
    void CaptureLoop();

    WebcamOptions _options;
    int _index = -1;
    bool _bOpen = false;
    bool _bOpenedNotified = false;
    std::unique_ptr<V4l2Camera> _camera;  // used by the capture thread while it runs
    std::thread _thread;
    std::atomic<bool> _bStop{false};
    std::atomic<bool> _bEnded{false};

    std::mutex _mutex;
    cv::Mat _latest;  // RGB, guarded by _mutex
    std::uint64_t _latestSerial = 0;
    std::uint64_t _handedSerial = 0;
    std::uint64_t _frameIndex = 0;
    std::chrono::steady_clock::time_point _openedAt;
    std::chrono::steady_clock::time_point _latestAt;
};

}  // namespace engine::ar
