/*
 * Reads a webcam on a thread of its own and hands the newest picture to whoever calls Grab. Open
 * starts the thread; CaptureLoop stores each picture with its time and a serial number under
 * _mutex, and Grab takes it only when the serial has moved on since the last one handed out. Close
 * stops and joins the thread before it drops the capture the thread reads from. Pictures that
 * arrive between two Grabs are replaced, not queued.
 */
#include "engine/ar/WebcamSource.h"

#include <filesystem>
#include <system_error>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "engine/core/Log.h"

namespace engine::ar {

namespace {
constexpr int MAX_VIDEO_NODES = 64;
}

WebcamSource::WebcamSource(WebcamOptions options) : _options(options) {}

WebcamSource::~WebcamSource() { Close(); }

// With nodes 0, 1 and 3 present this answers 2.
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
    _capture = std::make_unique<cv::VideoCapture>();
    try {
        _capture->open(index, cv::CAP_V4L2);
        if (_capture->isOpened()) {
            _capture->set(cv::CAP_PROP_FRAME_WIDTH, _options.width);
            _capture->set(cv::CAP_PROP_FRAME_HEIGHT, _options.height);
        }
    } catch (const cv::Exception& e) {
        Log::Warn("AR: opening {} failed: {}", node, e.what());
    }
    if (!_capture->isOpened()) {
        Log::Warn("AR: {} is no capture device", node);
        _capture.reset();
        return false;
    }
    _index = index;
    _bOpen = true;
    _bOpenedNotified = false;
    _bStop = false;
    _bEnded = false;
    // The thread is not running yet, so the shared fields are reset without the lock.
    _latest.release();
    _latestSerial = _handedSerial = 0;
    _frameIndex = 0;
    _openedAt = _latestAt = std::chrono::steady_clock::now();
    _thread = std::thread([this] { CaptureLoop(); });
    Log::Info("AR: webcam {} open", node);
    return true;
}

void WebcamSource::Close() {
    // The loop checks _bStop between reads, so the join can wait for a read in progress.
    _bStop = true;
    if (_thread.joinable()) _thread.join();
    _capture.reset();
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
    int failures = 0;
    while (!_bStop) {
        // A new Mat for each read: Grab may still be converting the last picture, whose pixels it
        // shares.
        cv::Mat bgr;
        bool bRead = false;
        try {
            bRead = _capture->read(bgr);
        } catch (const cv::Exception& e) {
            Log::Warn("AR: webcam read failed: {}", e.what());
        }
        const auto now = std::chrono::steady_clock::now();
        if (bRead && !bgr.empty()) {
            failures = 0;
            std::lock_guard lock(_mutex);
            _latest = std::move(bgr);
            _latestAt = now;
            ++_latestSerial;
            continue;
        }
        // Counts failures in a row, with 10 ms between them, so the limit of 100 takes about a
        // second when reads fail at once.
        ++failures;
        std::chrono::duration<double> quiet;
        {
            std::lock_guard lock(_mutex);
            quiet = now - _latestAt;
        }
        // A read fails at once when the device went away; a stalled one keeps timing out.
        if (quiet.count() > _options.stallSeconds || failures > 100) {
            Log::Warn("AR: the webcam stopped delivering frames");
            // The thread ends here but stays joinable until Close. _bOpen is still true, so a last
            // unseen picture can be grabbed.
            _bEnded = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

CameraFrame WebcamSource::Grab() {
    if (!_bOpen) return {};
    cv::Mat bgr;
    std::chrono::steady_clock::time_point takenAt;
    {
        std::lock_guard lock(_mutex);
        if (_latestSerial == _handedSerial) return {};
        _handedSerial = _latestSerial;
        // Copies only the Mat header, which keeps the lock short; the conversion runs outside it.
        bgr = _latest;
        takenAt = _latestAt;
    }
    CameraFrame frame;
    cv::cvtColor(bgr, frame.rgb, cv::COLOR_BGR2RGB);
    frame.timestamp = std::chrono::duration<double>(takenAt - _openedAt).count();
    frame.index = _frameIndex++;
    frame.intrinsics = CameraIntrinsics::FromHorizontalFov(frame.Width(), frame.Height(),
                                                           _options.horizontalFovDegrees);
    ApplyMirror(frame);
    // Listeners hear of the camera at the first picture after Open, not in Open itself.
    if (!_bOpenedNotified) {
        _bOpenedNotified = true;
        NotifyOpened(Device());
    }
    return frame;
}

}  // namespace engine::ar
