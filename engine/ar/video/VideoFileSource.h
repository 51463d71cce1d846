// VideoFileSource: frames from a video file, through OpenCV's FFmpeg capture — for orvella-track
// and the tests. It lives in a library of its own (engine_ar_video) because FFmpeg and the
// libraries OpenCV's video I/O brings along are over a hundred, which the app does not load: the
// app reads webcams on V4L2 and folders of pictures with the engine's decoders.
//
// One device. Every Grab() hands out the next frame; timestamps are frame index / the file's
// frame rate. After the last frame Ended() is true, or the source starts over when looping.
#pragma once

#include <memory>
#include <string>

#include "engine/ar/CameraSource.h"
#include "engine/ar/RecordedCameraSource.h"

namespace cv {
class VideoCapture;
}

namespace engine::ar {

class VideoFileSource final : public CameraSource {
public:
    explicit VideoFileSource(std::string path, RecordedSourceOptions options = {});
    ~VideoFileSource() override;

    std::string Kind() const override { return "video"; }
    int DeviceCount() const override { return 1; }
    bool Open(int index) override;
    void Close() override;
    bool IsOpen() const override { return _video != nullptr; }
    CameraDeviceInfo Device() const override;
    CameraFrame Grab() override;
    bool Ended() const override { return _bEnded; }

private:
    std::string _path;
    RecordedSourceOptions _options;
    bool _bEnded = false;
    std::uint64_t _frameIndex = 0;
    std::unique_ptr<cv::VideoCapture> _video;
};

// Lets MakeCameraSource answer a VideoFileSource for a `--camera` that names a video file, in
// the programs that link this library (call once at start-up, main thread).
void EnableVideoFiles();

}  // namespace engine::ar
