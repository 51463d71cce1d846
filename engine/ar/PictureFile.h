// PictureFile: reading the pictures that come from outside — target pictures from downloaded
// packages, frames from a folder — PNG, JPEG or BMP only, with OpenCV's decoders, refusing
// instead of throwing, and
// refusing pictures too large to be a card or a camera frame before they are decoded in full.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include <opencv2/core/mat.hpp>

namespace engine::ar {

// Largest side accepted (a 300 dpi A3 page is about 5000 pixels).
inline constexpr int MAX_PICTURE_SIDE = 8192;

// RGB, or empty (logged with `nameForLog`) when the bytes are no picture or too large.
cv::Mat DecodePicture(std::span<const std::uint8_t> bytes, const std::string& nameForLog = {});
cv::Mat ReadPicture(const std::string& path);

}  // namespace engine::ar
