#include "engine/ar/PictureFile.h"

#include <algorithm>
#include <fstream>
#include <string_view>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/core/Log.h"

namespace engine::ar {

namespace {
// A picture file larger than this is no card (the demo's are about 1 MB).
constexpr std::size_t MAX_FILE_BYTES = 64u << 20;

bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view signature) {
    return bytes.size() >= signature.size() &&
           std::equal(signature.begin(), signature.end(), bytes.begin(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

bool IsPngJpegOrBmp(std::span<const std::uint8_t> bytes) {
    return StartsWith(bytes, std::string_view("\x89PNG\r\n\x1a\n", 8)) ||
           StartsWith(bytes, "\xFF\xD8\xFF") || StartsWith(bytes, "BM");
}
}  // namespace

cv::Mat DecodePicture(std::span<const std::uint8_t> bytes, const std::string& nameForLog) {
    if (bytes.empty() || bytes.size() > MAX_FILE_BYTES) {
        Log::Warn("AR: {} is no picture (size {})", nameForLog, bytes.size());
        return {};
    }
    // Only the formats content uses. OpenCV tries every decoder it was built with, and some of
    // them (the DICOM one) abort the process on malformed input: found by the picture fuzzer.
    if (!IsPngJpegOrBmp(bytes)) {
        Log::Warn("AR: {} is not a PNG, JPEG or BMP picture", nameForLog);
        return {};
    }
    cv::Mat bgr;
    try {
        const cv::Mat data(1, static_cast<int>(bytes.size()), CV_8U,
                           const_cast<std::uint8_t*>(bytes.data()));
        bgr = cv::imdecode(data, cv::IMREAD_COLOR);
    } catch (const cv::Exception& e) {
        Log::Warn("AR: cannot decode {}: {}", nameForLog, e.what());
        return {};
    }
    if (bgr.empty() || bgr.depth() != CV_8U || bgr.channels() != 3) {
        Log::Warn("AR: {} does not decode as a picture", nameForLog);
        return {};
    }
    if (bgr.cols > MAX_PICTURE_SIDE || bgr.rows > MAX_PICTURE_SIDE) {
        Log::Warn("AR: {} is too large ({}x{})", nameForLog, bgr.cols, bgr.rows);
        return {};
    }
    cv::Mat rgb;
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    return rgb;
}

cv::Mat ReadPicture(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        Log::Warn("AR: cannot read {}", path);
        return {};
    }
    const std::streamoff size = in.tellg();
    if (size <= 0 || static_cast<std::size_t>(size) > MAX_FILE_BYTES) {
        Log::Warn("AR: {} is no picture (size {})", path, static_cast<long long>(size));
        return {};
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    if (!in) {
        Log::Warn("AR: cannot read {}", path);
        return {};
    }
    return DecodePicture(bytes, path);
}

}  // namespace engine::ar
