/*
 * Turns encoded picture bytes into an RGB matrix that owns its pixels. ReadPicture loads a whole
 * file into memory and hands it to DecodePicture, so both entry points share the same checks on
 * format and side length. A refused picture comes back as an empty matrix, which callers have to
 * test for.
 */
#include "engine/ar/PictureFile.h"

#include <fstream>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "engine/assets/ImageDecode.h"
#include "engine/core/Assert.h"
#include "engine/core/Log.h"

namespace engine::ar {

namespace {
// A picture file larger than this is no card (the demo's are about 1 MB).
constexpr std::size_t MAX_FILE_BYTES = 64u << 20;
static_assert(MAX_PICTURE_SIDE <= engine::MAX_IMAGE_SIDE,
              "the engine's decoder must not refuse a picture this module accepts");
}  // namespace

cv::Mat DecodePicture(std::span<const std::uint8_t> bytes, const std::string& nameForLog) {
    if (bytes.empty() || bytes.size() > MAX_FILE_BYTES) {
        Log::Warn("AR: {} is no picture (size {})", nameForLog, bytes.size());
        return {};
    }
    const TexturePtr texture = engine::DecodeImage(bytes, nameForLog);
    if (!texture || texture->Format() != PixelFormat::Rgba8 || texture->Width() <= 0 ||
        texture->Height() <= 0) {
        Log::Warn("AR: {} does not decode as a PNG or JPEG picture", nameForLog);
        return {};
    }
    if (texture->Width() > MAX_PICTURE_SIDE || texture->Height() > MAX_PICTURE_SIDE) {
        Log::Warn("AR: {} is too large ({}x{})", nameForLog, texture->Width(), texture->Height());
        return {};
    }
    const std::span<const std::uint8_t> pixels = texture->Pixels();
    // The matrix below wraps this memory by pointer and learns nothing of its length, so a short
    // buffer has to stop here.
    ORVELLA_ASSERT(pixels.size() ==
                       static_cast<std::size_t>(texture->Width()) * texture->Height() * 4,
                   "an RGBA8 texture holds 4 bytes a pixel", return {});
    // Cards are opaque: alpha is dropped, as a camera would see the printed picture.
    const cv::Mat rgba(texture->Height(), texture->Width(), CV_8UC4,
                       const_cast<std::uint8_t*>(pixels.data()));
    // The conversion allocates its own pixels; rgba only borrows the texture's, which may go when
    // this function returns.
    cv::Mat rgb;
    cv::cvtColor(rgba, rgb, cv::COLOR_RGBA2RGB);
    return rgb;
}

cv::Mat ReadPicture(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        Log::Warn("AR: cannot read {}", path);
        return {};
    }
    const std::streamoff size = in.tellg();
    // tellg answers −1 on failure, so the sign is tested before the cast, which would make it a
    // huge size.
    if (size <= 0 || static_cast<std::size_t>(size) > MAX_FILE_BYTES) {
        Log::Warn("AR: {} is no picture (size {})", path, static_cast<long long>(size));
        return {};
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // Opening with ate left the position at the end.
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    if (!in) {
        Log::Warn("AR: cannot read {}", path);
        return {};
    }
    return DecodePicture(bytes, path);
}

}  // namespace engine::ar
