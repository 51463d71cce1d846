// Decoding of PNG and JPEG files into an RGBA8 Texture (rows top to bottom). Safe to call on a
// worker thread. Bad or truncated data answers null and logs one "IMAGE: …" line. The size in the
// header is checked before anything is allocated for it: pictures larger than MAX_IMAGE_SIDE on
// a side or MAX_IMAGE_PIXELS in all are refused, and so is a PNG whose compressed data is too
// short to inflate to its size, so a few hostile bytes cannot make the decoder ask for
// gigabytes. The PNG decoder's own allocations are capped by the picture's size as well (a
// "zip bomb" in the image data is refused once it outgrows the picture).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/assets/Texture.h"

namespace engine {

inline constexpr int MAX_IMAGE_SIDE = 8192;
// 16 megapixels: 64 MiB as RGBA8, four times the largest picture the content uses (a 2048 x 1024
// sky).
inline constexpr std::int64_t MAX_IMAGE_PIXELS = 4096 * 4096;

TexturePtr DecodeImage(std::span<const std::uint8_t> bytes, std::string_view nameForLog = {});
TexturePtr LoadImageFile(const std::string& path);

}  // namespace engine
