/*
 * Turns the bytes of a picture into an RGBA8 texture, choosing the decoder by the leading bytes
 * and not by the file's extension. JPEG goes to libjpeg, whose errors come back through a longjmp
 * and become an ordinary false; everything else goes to stb, built here for PNG alone. Both paths
 * check the size from the header before pixel memory is allocated, and both end with four bytes
 * per pixel in a vector that is moved into the texture.
 */
#include "engine/assets/ImageDecode.h"

#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include <jpeglib.h>

#include "engine/core/Log.h"

// PNG through stb (static, so no other module's copy of the library can clash with this one).
// JPEG goes through libjpeg-turbo instead: stb's JPEG entropy decoder reads past its tables on
// crafted files, and pictures arrive from the network and downloaded bundles.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
// Equal to MAX_IMAGE_SIDE. A PNG has to pass both limits, so raising only one of them changes
// nothing for PNG.
#define STBI_MAX_DIMENSIONS 8192
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace engine {

namespace {

// `base` must stay the first member: libjpeg only hands back a pointer to it, and JpegFail casts
// that to the whole struct.
struct JpegError {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
};

// libjpeg requires that error_exit never returns, and its default ends the process. The message is
// formatted first because DecodeJpeg destroys the decoder after the jump.
void JpegFail(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

// Receives libjpeg's warnings and trace messages, which the default may print to stderr. Decoding
// goes on after them.
void JpegQuiet(j_common_ptr, int) {}

bool IsJpeg(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// Decodes to RGBA8; false on a corrupt or oversized file. No object with a destructor lives in
// this frame, so the longjmp of a decoding error skips nothing.
bool DecodeJpeg(std::span<const std::uint8_t> bytes, int& w, int& h,
                std::vector<std::uint8_t>& rgba, std::string& why) {
    jpeg_decompress_struct info{};
    JpegError error;
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = JpegFail;
    error.base.emit_message = JpegQuiet;
    // Has to come before jpeg_create_decompress, which can already fail. It answers 0 here and 1
    // when JpegFail jumps back; `info` was zeroed, so destroying it is valid even if creation did
    // not complete.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        why = error.message;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > MAX_IMAGE_SIDE ||
        info.image_height > MAX_IMAGE_SIDE) {
        jpeg_destroy_decompress(&info);
        why = "bad size";
        return false;
    }
    // Must sit between reading the header, which sets a default colour space, and starting, which
    // fixes the output format.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    w = static_cast<int>(info.output_width);
    h = static_cast<int>(info.output_height);
    rgba.resize(static_cast<std::size_t>(w) * h * 4);
    while (info.output_scanline < info.output_height) {
        // output_scanline advances with each read, so it gives the next row's offset: at width
        // 100, row 3 starts at byte 1200.
        JSAMPROW row = rgba.data() + static_cast<std::size_t>(info.output_scanline) * w * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

TexturePtr DecodeImage(std::span<const std::uint8_t> bytes, std::string_view name) {
    // The upper bound keeps the cast of the size to int, needed for stb, from overflowing.
    if (bytes.empty() || bytes.size() > 0x7FFFFFFF) {
        Log::Warn("IMAGE: {} is empty or too large", name);
        return nullptr;
    }
    if (IsJpeg(bytes)) {
        int w = 0;
        int h = 0;
        std::vector<std::uint8_t> data;
        std::string why;
        if (!DecodeJpeg(bytes, w, h, data, why)) {
            Log::Warn("IMAGE: cannot decode {} ({})", name, why);
            return nullptr;
        }
        auto tex = std::make_shared<Texture>(w, h, PixelFormat::Rgba8, std::move(data));
        tex->SetName(std::string(name));
        return tex;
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
    // The final 4 makes stb deliver RGBA whatever the file holds; `channels` still reports the
    // file's own count, so the copy below must not use it.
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
