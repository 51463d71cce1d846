/*
 * Uploads a copy of the image with its rows reversed, because CreateTexture expects the bottom row
 * first; the caller's image stays unchanged.
 */
#include "engine/render/Renderer.h"

namespace engine {

TextureId Renderer::CreateTextureFromImage(const Image& image, TextureFilter filter) {
    if (image.Empty()) {
        return {};
    }
    Image flipped = image;
    flipped.FlipVertically();
    TextureDesc desc;
    desc.width = image.Width();
    desc.height = image.Height();
    desc.filter = filter;
    return CreateTexture(desc, flipped.Data());
}

}  // namespace engine
