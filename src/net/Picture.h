// A decoded picture (RGBA, 8 bits per channel, rows top to bottom) from DownloadTexture; the app
// uploads it as a texture.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace orvella {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// PNG or JPEG bytes to a picture; nothing when they do not decode or are implausibly large.
std::shared_ptr<Picture> DecodePicture(std::string_view bytes);

}  // namespace orvella
