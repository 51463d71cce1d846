// Decoding of PNG and JPEG files into an RGBA8 Texture (rows top to bottom). Safe to call on a
// worker thread. Bad or truncated data answers null and logs "IMAGE: …"; pictures larger than
// MAX_IMAGE_SIDE on a side are refused rather than allocating without bound.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/assets/Texture.h"

namespace engine {

inline constexpr int MAX_IMAGE_SIDE = 8192;

TexturePtr DecodeImage(std::span<const std::uint8_t> bytes, std::string_view nameForLog = {});
TexturePtr LoadImageFile(const std::string& path);

}  // namespace engine
