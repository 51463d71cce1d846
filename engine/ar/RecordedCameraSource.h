// RecordedCameraSource: frames from a folder of pictures (PNG or JPEG, read in name order) — for
// content authors checking their cards on photos, and for tests on fixed frames.
//
// One device. Every Grab() hands out the next picture, so a tool reads each exactly once; the
// timestamps are frame index / frame rate. After the last picture Ended() is true, or the source
// starts over when looping.
//
// Pictures that do not decode are skipped with a log line. A path that is no folder (a video
// file) does not open here: video files are read by VideoFileSource (engine_ar_video), which
// orvella-track links and the app does not; Open() says so in the log.
#pragma once

#include <string>
#include <vector>

#include "engine/ar/CameraSource.h"

namespace engine::ar {

struct RecordedSourceOptions {
    double framesPerSecond = 30.0;
    // The lens is not recorded with the pictures; a phone's or webcam's is about this wide.
    double horizontalFovDegrees = 60.0;
    bool bLoop = false;
};

class RecordedCameraSource final : public CameraSource {
public:
    // `path` is a folder of pictures.
    explicit RecordedCameraSource(std::string path, RecordedSourceOptions options = {});
    ~RecordedCameraSource() override;

    // The pictures of a folder in name order (png, jpg, jpeg; any case).
    static std::vector<std::string> ListPictures(const std::string& folder);

    std::string Kind() const override { return _bFolder ? "folder" : "video"; }
    int DeviceCount() const override { return 1; }
    bool Open(int index) override;
    void Close() override;
    bool IsOpen() const override { return _bOpen; }
    CameraDeviceInfo Device() const override;
    CameraFrame Grab() override;
    bool Ended() const override { return _bEnded; }

    // The file the last grabbed frame came from (folders only).
    const std::string& LastPicture() const { return _lastPicture; }

private:
    CameraFrame Finish(cv::Mat rgb, double timestamp);

    std::string _path;
    RecordedSourceOptions _options;
    bool _bFolder = false;
    bool _bOpen = false;
    bool _bEnded = false;
    std::vector<std::string> _pictures;
    std::size_t _next = 0;
    std::uint64_t _frameIndex = 0;
    std::string _lastPicture;
};

}  // namespace engine::ar
