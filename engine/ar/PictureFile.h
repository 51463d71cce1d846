// PictureFile: reading the pictures that come from outside — target pictures from downloaded
// packages, frames from a folder — PNG or JPEG only, with the engine's own decoders
// (engine/assets), which refuse instead of throwing and refuse pictures too large to be a card or
// a camera frame from their header, before anything is allocated for them. OpenCV's decoders are
// not used: they bring a hundred libraries into the app and try formats content never has.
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
