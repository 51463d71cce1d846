#include "src/net/Picture.h"

#define STB_IMAGE_STATIC  // private copy: other modules may decode with stb too
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 8192
#include <stb/stb_image.h>

namespace orvella {

std::shared_ptr<Picture> DecodePicture(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > (1u << 30)) {
        return nullptr;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    unsigned char* pixels =
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                              static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (pixels == nullptr) {
        return nullptr;
    }
    auto picture = std::make_shared<Picture>();
    picture->width = width;
    picture->height = height;
    picture->rgba.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
    stbi_image_free(pixels);
    return picture;
}

}  // namespace orvella
