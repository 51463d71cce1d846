/*
 * Captures webcam pictures on a thread of its own and hands the newest one to the thread that
 * calls Grab(). Open() resets the state of the last run before it starts CaptureLoop(), which
 * stores each picture with its arrival time and a serial number. Grab() takes a picture when its
 * serial differs from the last one handed out. Picture, latest serial and arrival time pass
 * between the threads under the mutex; the stop and ended flags are atomic.
 */
#include "engine/ar/desktop/WebcamSource.h"

#include <filesystem>
#include <system_error>

#include "engine/ar/desktop/V4l2Camera.h"
#include "engine/core/Log.h"

namespace engine::ar {

namespace {
constexpr int MAX_VIDEO_NODES = 64;
// How long the capture thread waits in one poll: bounds how long Close() waits for it.
constexpr int POLL_TIMEOUT_MS = 100;
}  // namespace

WebcamSource::WebcamSource(WebcamOptions options) : _options(options) {}

WebcamSource::~WebcamSource() { Close(); }

int WebcamSource::CountDevices() {
    int count = 0;
    std::error_code error;
    // Nodes are numbered from 0 but may have gaps (a device unplugged); the count is of the
    // leading run, which is what open-by-index can reach.
    while (count < MAX_VIDEO_NODES &&
           std::filesystem::exists("/dev/video" + std::to_string(count), error))
        ++count;
    return count;
}

bool WebcamSource::Open(int index) {
    Close();
    const std::string node = "/dev/video" + std::to_string(index);
    std::error_code error;
    if (index < 0 || !std::filesystem::exists(node, error)) {
        Log::Warn("AR: no camera at {}", node);
        return false;
    }
    std::string why;
    _camera = V4l2Camera::Open(node, _options.width, _options.height, &why);
    if (!_camera) {
        Log::Warn("AR: {}", why);
        return false;
    }
    _index = index;
    _bOpen = true;
    _bOpenedNotified = false;
    _bStop = false;
    _bEnded = false;
    _latest.release();
    _latestSerial = _handedSerial = 0;
    _frameIndex = 0;
    // The stall clock starts at opening, so a camera that never delivers a first frame also ends
    // after stallSeconds. These fields are set without the lock because Close() has joined the old
    // thread and the new one starts below.
    _openedAt = _latestAt = std::chrono::steady_clock::now();
    _thread = std::thread([this] { CaptureLoop(); });
    const V4l2FormatOffer& format = _camera->Format();
    Log::Info("AR: webcam {} ({}) open at {}x{} {}", node, _camera->CardName(), format.width,
              format.height, format.fourcc == V4L2_FOURCC_MJPEG ? "MJPEG" : "YUYV");
    return true;
}

void WebcamSource::Close() {
    // The order matters: the loop uses _camera without a lock, so the thread must be joined before
    // the camera is destroyed. A loop that returned by itself is still joinable and is joined here
    // too; a source that was never opened skips the join.
    _bStop = true;
    if (_thread.joinable()) _thread.join();
    _camera.reset();
    _bOpen = false;
    _index = -1;
}

CameraDeviceInfo WebcamSource::Device() const {
    CameraDeviceInfo device;
    device.index = _bOpen ? _index : -1;
    device.name = "/dev/video" + std::to_string(_index);
    // A desktop webcam faces the user.
    device.facing = CameraFacing::Front;
    return device;
}

void WebcamSource::CaptureLoop() {
    while (!_bStop) {
        cv::Mat rgb;
        const V4l2Camera::Wait wait = _camera->WaitForFrame(POLL_TIMEOUT_MS, rgb);
        const auto now = std::chrono::steady_clock::now();
        if (wait == V4l2Camera::Wait::Frame) {
            std::lock_guard lock(_mutex);
            _latest = std::move(rgb);
            _latestAt = now;
            ++_latestSerial;
            continue;
        }
        if (wait == V4l2Camera::Wait::Gone) {
            Log::Warn("AR: the webcam went away");
            _bEnded = true;
            return;
        }
        std::chrono::duration<double> quiet;
        {
            std::lock_guard lock(_mutex);
            quiet = now - _latestAt;
        }
        // Checked after a wait that brought no frame. With the default 3.0 seconds and a last
        // frame at 10.0, the loop ends at the first such check later than 13.0.
        if (quiet.count() > _options.stallSeconds) {
            Log::Warn("AR: the webcam stopped delivering frames");
            _bEnded = true;
            return;
        }
    }
}

CameraFrame WebcamSource::Grab() {
    if (!_bOpen) return {};
    CameraFrame frame;
    std::chrono::steady_clock::time_point takenAt;
    {
        std::lock_guard lock(_mutex);
        // Serials 5, 6 and 7 arriving after 4 was handed out give one frame: 7 is taken and 5 and
        // 6 are skipped. The frame index still rises by one, so only the timestamp shows the gap.
        if (_latestSerial == _handedSerial) return {};
        _handedSerial = _latestSerial;
        // Each frame is handed out once: the capture thread fills a fresh picture next.
        frame.rgb = std::move(_latest);
        _latest.release();
        takenAt = _latestAt;
    }
    frame.timestamp = std::chrono::duration<double>(takenAt - _openedAt).count();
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
