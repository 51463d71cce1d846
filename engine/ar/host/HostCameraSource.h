// HostCameraSource: the camera of the host app around the engine (a phone's back camera on
// Android), whose grey frames the host streams to native code on a camera thread of its own.
//
// Open(0) asks the host for the camera (its class's startCamera(width, height) → bool, then
// stopCamera() on close, through the host bridge) and installs a frame sink. Frames land in a
// mailbox (LumaMailbox) that keeps only the newest: the camera thread is never held up by a
// slow reader, and a burst costs only the frames nobody would have looked at. Grab() hands out
// the newest frame once, as RGB with the host's timestamps (seconds since the first frame), and
// fires the opened event with the first. Close() shuts the mailbox before it detaches the sink,
// so a frame racing the close is dropped, and the sink owns the mailbox it feeds: a host that
// calls a sink it is just letting go of touches nothing freed.
//
// Without the camera permission Open() asks the host for it and fails (logged); the next Open
// after the user's answer goes ahead. The host's camera says nothing when it breaks, so Ended()
// stays false; the session just sees no new frames.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/ar/CameraSource.h"
#include "engine/ar/host/LumaMailbox.h"

namespace engine {
class HostBridge;
}

namespace engine::ar {

struct HostCameraOptions {
    // The host class with startCamera(int, int) → boolean and stopCamera().
    std::string hostClass;
    std::string permission = "android.permission.CAMERA";
    int width = 640;
    int height = 480;
    double horizontalFovDegrees = 60.0;  // about a phone's main camera in a 4:3 stream
};

// Called on the host's camera thread with each frame.
using HostLumaSink = std::function<void(const HostLumaFrame&)>;
// Installs the sink the host calls (nullptr removes it).
using HostLumaSinkSetter = std::function<void(HostLumaSink)>;

class HostCameraSource final : public CameraSource {
public:
    // `bridge` and `setSink` outlive the source.
    HostCameraSource(HostBridge& bridge, HostLumaSinkSetter setSink, HostCameraOptions options);
    ~HostCameraSource() override;
    HostCameraSource(const HostCameraSource&) = delete;
    HostCameraSource& operator=(const HostCameraSource&) = delete;

    std::string Kind() const override { return "host"; }
    int DeviceCount() const override { return 1; }
    bool Open(int index) override;
    void Close() override;
    bool IsOpen() const override { return _bOpen; }
    CameraDeviceInfo Device() const override;
    CameraFrame Grab() override;
    bool Ended() const override { return false; }

private:
    HostBridge& _bridge;
    HostLumaSinkSetter _setSink;
    HostCameraOptions _options;
    bool _bOpen = false;
    bool _bOpenedNotified = false;
    // Fresh for every Open, shared with the sink: a frame of an earlier open never lands here.
    std::shared_ptr<LumaMailbox> _mailbox;
    std::int64_t _firstTimestampNs = 0;
    std::uint64_t _frameIndex = 0;
};

}  // namespace engine::ar
