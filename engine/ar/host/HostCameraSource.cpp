/*
 * Turns grey pictures pushed by the host into RGB frames pulled by the caller of Grab(). Open()
 * connects a new mailbox to the host's sink and then starts the host's camera; Grab() takes what
 * the mailbox holds and converts it on the calling thread.
 */
#include "engine/ar/host/HostCameraSource.h"

#include <cassert>
#include <variant>

#include <opencv2/imgproc.hpp>

#include "engine/core/Log.h"
#include "engine/platform/HostBridge.h"

namespace engine::ar {

HostCameraSource::HostCameraSource(HostBridge& bridge, HostLumaSinkSetter setSink,
                                   HostCameraOptions options)
    : _bridge(bridge), _setSink(std::move(setSink)), _options(std::move(options)) {
    assert(_setSink && !_options.hostClass.empty());
}

HostCameraSource::~HostCameraSource() { Close(); }

bool HostCameraSource::Open(int index) {
    Close();
    if (index != 0) {
        Log::Warn("AR: the host has no camera {}", index);
        return false;
    }
    if (!_bridge.HasPermission(_options.permission)) {
        Log::Warn("AR: no camera permission yet; asking for it");
        _bridge.RequestPermission(_options.permission);
        return false;
    }
    auto mailbox = std::make_shared<LumaMailbox>();
    // Installed before startCamera, so a frame that arrives while that call is still running
    // already has a mailbox to land in.
    _setSink([mailbox](const HostLumaFrame& frame) { mailbox->Post(frame); });
    const HostValue started =
        _bridge.CallStatic({_options.hostClass,
                            "startCamera",
                            {std::int64_t{_options.width}, std::int64_t{_options.height}}});
    // The type is tested first because std::get throws on another alternative; a reply that is no
    // bool counts as a failed start. The sink is undone here since Close() does nothing while
    // _bOpen is false.
    if (!std::holds_alternative<bool>(started) || !std::get<bool>(started)) {
        mailbox->Close();
        _setSink(nullptr);
        Log::Warn("AR: the host's camera did not start");
        return false;
    }
    _mailbox = std::move(mailbox);
    _bOpen = true;
    _bOpenedNotified = false;
    _firstTimestampNs = 0;
    _frameIndex = 0;
    Log::Info("AR: host camera asked for {}x{}", _options.width, _options.height);
    return true;
}

void HostCameraSource::Close() {
    // Open() and the destructor call this on a source that may never have opened, where _mailbox
    // is null.
    if (!_bOpen) return;
    // Shut first: a frame arriving while the sink is let go is dropped, not kept.
    _mailbox->Close();
    _setSink(nullptr);
    _bridge.CallStatic({_options.hostClass, "stopCamera", {}});
    _mailbox.reset();
    _bOpen = false;
}

CameraDeviceInfo HostCameraSource::Device() const {
    CameraDeviceInfo device;
    device.index = _bOpen ? 0 : -1;
    device.name = "host camera";
    device.facing = CameraFacing::Back;
    return device;
}

CameraFrame HostCameraSource::Grab() {
    if (!_bOpen) return {};
    std::optional<LumaPicture> picture = _mailbox->Take();
    if (!picture) return {};
    // Index 0 marks the first frame handed out after an Open, whose time becomes zero. With a
    // first stamp of 5000000000 ns, one of 5040000000 gives 0.04 seconds. Subtracting as integers
    // before the conversion keeps large clock values exact.
    if (_frameIndex == 0) _firstTimestampNs = picture->timestampNs;
    CameraFrame frame;
    cv::cvtColor(picture->grey, frame.rgb, cv::COLOR_GRAY2RGB);
    frame.timestamp = static_cast<double>(picture->timestampNs - _firstTimestampNs) * 1e-9;
    frame.index = _frameIndex++;
    frame.intrinsics = CameraIntrinsics::FromHorizontalFov(frame.Width(), frame.Height(),
                                                           _options.horizontalFovDegrees);
    ApplyMirror(frame);
    if (!_bOpenedNotified) {
        _bOpenedNotified = true;
        NotifyOpened(Device());
    }
    return frame;
}

}  // namespace engine::ar
