/*
 * Plays a video file as if it were a camera: Open reads it through OpenCV, Grab converts each
 * decoded picture to an RGB CameraFrame, and EnableVideoFiles hands the camera factory a function
 * that builds this source. The held capture doubles as the open state, which Device() and Grab()
 * both test. Without a successful Open, Grab returns an empty frame.
 */
#include "engine/ar/video/VideoFileSource.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "engine/ar/desktop/CameraFactory.h"
#include "engine/core/Log.h"

namespace engine::ar {

VideoFileSource::VideoFileSource(std::string path, RecordedSourceOptions options)
    : _path(std::move(path)), _options(options) {
    // Grab divides by this rate, so zero or less is replaced up front.
    if (_options.framesPerSecond <= 0.0) _options.framesPerSecond = 30.0;
}

// Defined here because the header only forward-declares cv::VideoCapture, and deleting it through
// the unique_ptr needs the full type.
VideoFileSource::~VideoFileSource() = default;

bool VideoFileSource::Open(int index) {
    Close();
    if (index != 0) {
        Log::Warn("AR: {} has one device, not {}", _path, index);
        return false;
    }
    auto video = std::make_unique<cv::VideoCapture>();
    // FFmpeg only: with any backend OpenCV also hands the file to GStreamer and to the
    // FireWire/USB camera probes, which leak and have no business with a file. A file that is
    // no video makes a backend throw on some inputs; none may escape.
    try {
        video->open(_path, cv::CAP_FFMPEG);
    } catch (const cv::Exception& e) {
        Log::Warn("AR: cannot read the video {}: {}", _path, e.what());
    }
    if (!video->isOpened()) {
        Log::Warn("AR: cannot open the video {}", _path);
        return false;
    }
    const double fps = video->get(cv::CAP_PROP_FPS);
    // A reported rate of 0, or of 1000 and above, leaves the configured one in force.
    if (fps > 0.0 && fps < 1000.0) _options.framesPerSecond = fps;
    _video = std::move(video);
    _bEnded = false;
    _frameIndex = 0;
    // Comes after _video is set, because Device() reports index -1 without it.
    NotifyOpened(Device());
    return true;
}

void VideoFileSource::Close() { _video.reset(); }

CameraDeviceInfo VideoFileSource::Device() const {
    CameraDeviceInfo device;
    device.index = _video ? 0 : -1;
    device.name = _path;
    device.facing = CameraFacing::Back;
    return device;
}

CameraFrame VideoFileSource::Grab() {
    if (!_video || _bEnded) return {};
    cv::Mat bgr;
    bool bRead = false;
    try {
        bRead = _video->read(bgr);
        if (!bRead && _options.bLoop) {
            // Rewinds and retries just once, so a file that yields nothing still ends.
            _video->set(cv::CAP_PROP_POS_FRAMES, 0);
            bRead = _video->read(bgr);
        }
    } catch (const cv::Exception& e) {
        Log::Warn("AR: reading {} failed: {}", _path, e.what());
        bRead = false;
    }
    if (!bRead || bgr.empty()) {
        _bEnded = true;
        return {};
    }
    CameraFrame frame;
    if (bgr.channels() == 1)
        cv::cvtColor(bgr, frame.rgb, cv::COLOR_GRAY2RGB);
    else
        cv::cvtColor(bgr, frame.rgb, cv::COLOR_BGR2RGB);
    // The index keeps counting through a loop, so timestamps go on rising: at 25 fps, frame 50 is
    // stamped 2.0 s.
    frame.timestamp = static_cast<double>(_frameIndex) / _options.framesPerSecond;
    frame.index = _frameIndex++;
    frame.intrinsics = CameraIntrinsics::FromHorizontalFov(frame.Width(), frame.Height(),
                                                           _options.horizontalFovDegrees);
    ApplyMirror(frame);
    return frame;
}

void EnableVideoFiles() {
    SetVideoFileOpener([](const std::string& path) -> std::unique_ptr<CameraSource> {
        return std::make_unique<VideoFileSource>(path);
    });
}

}  // namespace engine::ar
