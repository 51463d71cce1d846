// PNG (libpng) and JPEG (libjpeg-turbo) encoding of CPU textures, for screenshots, photos and the
// read-back the app shares. Rgba8 textures keep their alpha in PNG; Alpha8 ones are written as
// white with that alpha. Encoders return the file bytes, or an empty vector (with a log line)
// when the texture is empty or the library fails; they never throw.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/Texture.h"

namespace engine {

std::vector<uint8_t> EncodePng(const Texture& image);

// quality 1..100 (clamped). JPEG has no alpha: pixels are composited over black first, which is
// what a screenshot of an opaque screen already is.
std::vector<uint8_t> EncodeJpeg(const Texture& image, int quality = 90);

// Writes PNG or JPEG by the file's extension (".png", ".jpg"/".jpeg"; anything else is PNG),
// creating missing parent folders. Writes to a temporary name and renames, so a reader never
// sees half a file. Returns false (and logs) on failure.
bool SaveImage(const Texture& image, const std::string& path, int jpegQuality = 90);

}  // namespace engine
