#include "engine/assets/ImageDecode.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include <jpeglib.h>

#include "engine/assets/PngScan.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// The most stb may allocate at once while this thread decodes a PNG (0: nothing may be).
thread_local std::size_t t_stbAllocationLimit = 0;

void* StbMalloc(std::size_t size) {
    return size <= t_stbAllocationLimit ? std::malloc(size) : nullptr;
}

void* StbRealloc(void* block, std::size_t size) {
    return size <= t_stbAllocationLimit ? std::realloc(block, size) : nullptr;
}

}  // namespace
}  // namespace engine

// PNG through stb (static, so no other module's copy of the library can clash with this one),
// with its allocations capped (StbMalloc). JPEG goes through libjpeg-turbo instead: stb's JPEG
// entropy decoder reads past its tables on crafted files, and pictures arrive from the network
// and downloaded bundles.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 8192
#define STBI_MALLOC(size) engine::StbMalloc(size)
#define STBI_REALLOC(block, size) engine::StbRealloc(block, size)
#define STBI_FREE(block) std::free(block)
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

// Whether a header's size is within the sides and the pixel budget.
bool SizeAllowed(std::uint64_t width, std::uint64_t height) {
    return width > 0 && height > 0 && width <= MAX_IMAGE_SIDE && height <= MAX_IMAGE_SIDE &&
           width * height <= static_cast<std::uint64_t>(MAX_IMAGE_PIXELS);
}

// Deflate writes at most 258 bytes from one length/distance pair of at least two bits: 1032 to
// one. Image data that would have to inflate more than that cannot fill its picture.
constexpr std::uint64_t MAX_INFLATE_RATIO = 1032;

// The largest single block stb needs for a picture of this layout: the inflated data or the
// decoded pixels at 16 bits per sample in four channels, with room for the filter bytes. A
// bigger request only comes from image data longer than its picture.
std::size_t StbAllocationLimit(const PngLayout& png) {
    const std::uint64_t pixels = static_cast<std::uint64_t>(png.width) * png.height;
    return static_cast<std::size_t>(pixels * 8 + png.height * 8 + (1u << 20));
}

// Decodes a checked PNG to RGBA8 with stb, its allocations capped; null with why on failure.
stbi_uc* DecodePngPixels(std::span<const std::uint8_t> bytes, const PngLayout& png, int& w, int& h,
                         std::string& why) {
    std::vector<std::uint8_t> repaired;
    if (png.bEmptyLeadingIdat) {
        // stb copies the first IDAT into a buffer it only makes for data: with an empty one
        // that copy goes through a null pointer.
        repaired = WithoutEmptyIdat(bytes);
        bytes = repaired;
    }
    t_stbAllocationLimit = StbAllocationLimit(png);
    int channels = 0;
    stbi_uc* pixels =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    t_stbAllocationLimit = 0;
    if (pixels == nullptr) {
        const std::string reason = stbi_failure_reason();
        // Past the cap the image data inflates to more than its picture holds.
        why = reason == "outofmem" ? "image data larger than its picture" : reason;
    }
    return pixels;
}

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
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        why = error.message;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (!SizeAllowed(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        why = "size " + std::to_string(info.image_width) + " x " +
              std::to_string(info.image_height) + " outside the pixel budget";
        return false;
    }
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    w = static_cast<int>(info.output_width);
    h = static_cast<int>(info.output_height);
    rgba.resize(static_cast<std::size_t>(w) * h * 4);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rgba.data() + static_cast<std::size_t>(info.output_scanline) * w * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

TexturePtr DecodeImage(std::span<const std::uint8_t> bytes, std::string_view name) {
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
    std::string why;
    const std::optional<PngLayout> png = ScanPng(bytes, why);
    if (!png) {
        Log::Warn("IMAGE: cannot decode {} ({})", name, why);
        return nullptr;
    }
    if (!SizeAllowed(png->width, png->height)) {
        Log::Warn("IMAGE: cannot decode {} (size {} x {} outside the pixel budget)", name,
                  png->width, png->height);
        return nullptr;
    }
    if (png->MinimumInflatedBytes() > png->idatBytes * MAX_INFLATE_RATIO) {
        Log::Warn("IMAGE: cannot decode {} ({} bytes of image data cannot fill {} x {})", name,
                  png->idatBytes, png->width, png->height);
        return nullptr;
    }
    int w = 0;
    int h = 0;
    stbi_uc* pixels = DecodePngPixels(bytes, *png, w, h, why);
    if (pixels == nullptr) {
        Log::Warn("IMAGE: cannot decode {} ({})", name, why);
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
