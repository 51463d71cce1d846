/*
 * Plays a folder of pictures as if it were a camera. Open() lists and sorts the files once; Grab()
 * then walks that list with `_next`, decoding one picture at a time and passing it to Finish(),
 * which adds timing, intrinsics and mirroring. `_next` is the place in the list while
 * `_frameIndex` counts the frames handed out, so the two drift apart after a skipped file or a
 * restart.
 */
#include "engine/ar/RecordedCameraSource.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/ar/PictureFile.h"
#include "engine/core/Log.h"

namespace engine::ar {

namespace fs = std::filesystem;

namespace {

bool IsPictureName(const fs::path& path) {
    std::string ext = path.extension().string();
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char from a non-ASCII name can hold.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}

}  // namespace

RecordedCameraSource::RecordedCameraSource(std::string path, RecordedSourceOptions options)
    : _path(std::move(path)), _options(options) {
    std::error_code error;
    _bFolder = fs::is_directory(_path, error);
    if (_options.framesPerSecond <= 0.0) _options.framesPerSecond = 30.0;
}

RecordedCameraSource::~RecordedCameraSource() = default;

std::vector<std::string> RecordedCameraSource::ListPictures(const std::string& folder) {
    std::vector<std::string> pictures;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error) && IsPictureName(it->path()))
            pictures.push_back(it->path().string());
    }
    // The directory iterator promises no order. This sorts as text, not by number: 10.png comes
    // before 2.png, so numbered pictures need leading zeros.
    std::sort(pictures.begin(), pictures.end());
    return pictures;
}

bool RecordedCameraSource::Open(int index) {
    Close();
    if (index != 0) {
        Log::Warn("AR: {} has one device, not {}", _path, index);
        return false;
    }
    if (!_bFolder) {
        Log::Warn(
            "AR: {} is no folder of pictures; video files play in orvella-track, not in "
            "the app",
            _path);
        return false;
    }
    _pictures = ListPictures(_path);
    if (_pictures.empty()) {
        Log::Warn("AR: no pictures in {}", _path);
        return false;
    }
    // Set before NotifyOpened, because Device() reports index 0 only while `_bOpen` is true.
    _bOpen = true;
    _bEnded = false;
    _next = 0;
    _frameIndex = 0;
    NotifyOpened(Device());
    return true;
}

void RecordedCameraSource::Close() {
    _bOpen = false;
    _pictures.clear();
}

CameraDeviceInfo RecordedCameraSource::Device() const {
    CameraDeviceInfo device;
    device.index = _bOpen ? 0 : -1;
    device.name = _path;
    device.facing = CameraFacing::Back;
    return device;
}

CameraFrame RecordedCameraSource::Grab() {
    if (!_bOpen || _bEnded) return {};
    while (true) {
        // The end is noticed one call late: with three good pictures and no looping, the fourth
        // Grab() sets `_bEnded` and returns an empty frame.
        if (_next >= _pictures.size()) {
            if (!_options.bLoop) {
                _bEnded = true;
                return {};
            }
            _next = 0;
        }
        const std::string& file = _pictures[_next++];
        cv::Mat rgb = ReadPicture(file);
        if (rgb.empty()) {
            Log::Warn("AR: skipping {}: not a picture", file);
            // A folder of nothing but broken files must end rather than loop for ever.
            if (_next >= _pictures.size() && _frameIndex == 0) {
                _bEnded = true;
                return {};
            }
            continue;
        }
        _lastPicture = file;
        // `_frameIndex` is not reset by looping, so time keeps rising: with three pictures at 30
        // per second, the first one returns as index 3 at 0.1 s.
        return Finish(std::move(rgb), static_cast<double>(_frameIndex) / _options.framesPerSecond);
    }
}

CameraFrame RecordedCameraSource::Finish(cv::Mat rgb, double timestamp) {
    CameraFrame frame;
    frame.rgb = std::move(rgb);
    frame.timestamp = timestamp;
    frame.index = _frameIndex++;
    frame.intrinsics = CameraIntrinsics::FromHorizontalFov(frame.Width(), frame.Height(),
                                                           _options.horizontalFovDegrees);
    ApplyMirror(frame);
    return frame;
}

}  // namespace engine::ar
