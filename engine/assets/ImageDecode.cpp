#include "engine/assets/ImageDecode.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/Log.h"

// Only the decoders this engine ships content in; everything static so no other module's copy of
// the library can clash with this one.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 8192
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace engine {

TexturePtr DecodeImage(std::span<const std::uint8_t> bytes, std::string_view name) {
    if (bytes.empty() || bytes.size() > 0x7FFFFFFF) {
        Log::Warn("IMAGE: {} is empty or too large", name);
        return nullptr;
    }
    int w = 0;
    int h = 0;
    int channels = 0;
    const int len = static_cast<int>(bytes.size());
    if (stbi_info_from_memory(bytes.data(), len, &w, &h, &channels) == 0 || w <= 0 || h <= 0 ||
        w > MAX_IMAGE_SIDE || h > MAX_IMAGE_SIDE) {
        Log::Warn("IMAGE: cannot decode {} ({})", name, stbi_failure_reason());
        return nullptr;
    }
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), len, &w, &h, &channels, 4);
    if (pixels == nullptr) {
        Log::Warn("IMAGE: cannot decode {} ({})", name, stbi_failure_reason());
        return nullptr;
    }
    std::vector<std::uint8_t> data(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(pixels);
    auto tex = std::make_shared<Texture>(w, h, PixelFormat::Rgba8, std::move(data));
    tex->SetName(std::string(name));
    return tex;
}

TexturePtr LoadImageFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Warn("IMAGE: cannot open {}", path);
        return nullptr;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    return DecodeImage(bytes, path);
}

}  // namespace engine
