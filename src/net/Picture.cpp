#include "src/net/Picture.h"

#include <span>

#include "engine/assets/ImageDecode.h"

namespace orvella {

// Downloaded pictures are outside input: they go through the engine's checked decoder (PNG and
// JPEG, bounded sizes), the same one bundle pictures use.
std::shared_ptr<Picture> DecodePicture(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > (1u << 30)) {
        return nullptr;
    }
    engine::TexturePtr texture = engine::DecodeImage(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
        "downloaded picture");
    if (texture == nullptr || texture->Empty() || texture->Format() != engine::PixelFormat::Rgba8) {
        return nullptr;
    }
    auto picture = std::make_shared<Picture>();
    picture->width = texture->Width();
    picture->height = texture->Height();
    const auto pixels = texture->Pixels();
    picture->rgba.assign(pixels.begin(), pixels.end());
    return picture;
}

}  // namespace orvella
