/*
 * Turns a CPU texture into PNG or JPEG bytes in memory and optionally puts them on disk. Both
 * encoders first normalise the texture to RGBA rows through RgbaOf, then drive a C library whose
 * fatal errors come back by longjmp to a setjmp point in the encoder. An empty result is the one
 * failure signal, and SaveImage relies on it to stop before it touches the disk. SaveImage picks
 * the encoder by extension, writes a temporary file and renames it into place.
 */
#include "engine/render/ImageEncoding.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <jpeglib.h>
#include <png.h>
#include "engine/core/Log.h"

namespace engine {

namespace {

// libpng hands over the stream in pieces, so each call appends to the vector registered with
// png_set_write_fn.
void PngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void PngFlush(png_structp) {}

// libpng requires its error callback not to return, hence the jump back into EncodePng after
// logging.
void PngError(png_structp png, png_const_charp message) {
    Log::Error("IMAGE: PNG encoding failed: {}", message);
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp message) {
    Log::Warn("IMAGE: PNG encoding: {}", message);
}

// libjpeg only knows about the base struct. It must stay the first member, because JpegErrorExit
// casts the base pointer back to this type to reach the jump buffer.
struct JpegErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void JpegErrorExit(j_common_ptr info) {
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    Log::Error("IMAGE: JPEG encoding failed: {}", message);
    std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

// The texture's pixels as RGBA rows (Alpha8: white with that alpha).
std::vector<uint8_t> RgbaOf(const Texture& texture) {
    const std::span<const uint8_t> pixels = texture.Pixels();
    if (texture.Format() == PixelFormat::Rgba8) {
        return {pixels.begin(), pixels.end()};
    }
    std::vector<uint8_t> rgba(pixels.size() * 4);
    // Each alpha byte expands to four: source byte 3 fills bytes 12 to 14 with 255 and lands in
    // byte 15.
    for (size_t i = 0; i < pixels.size(); ++i) {
        rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
        rgba[i * 4 + 3] = pixels[i];
    }
    return rgba;
}

// Keeps the leading dot, so "a/Shot.JPG" gives ".jpg" and a name without an extension gives an
// empty string. The lambda takes unsigned char because std::tolower is undefined for negative
// values.
std::string LowerExtension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

}  // namespace

std::vector<uint8_t> EncodePng(const Texture& texture) {
    const std::vector<uint8_t> rgba = RgbaOf(texture);
    std::vector<uint8_t> out;
    if (texture.Empty()) {
        Log::Error("IMAGE: cannot encode an empty image as PNG");
        return out;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (png == nullptr) {
        return out;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return out;
    }
    std::vector<png_bytep> rows(texture.Height());
    // Nothing with a destructor may be created between setjmp and the last libpng call.
    if (setjmp(png_jmpbuf(png))) {
        // PngError's jump lands here. Bytes may already have been appended, so they are dropped to
        // keep the rule that a failure returns an empty vector.
        png_destroy_write_struct(&png, &info);
        out.clear();
        return out;
    }
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, texture.Width(), texture.Height(), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Screenshots are written while the app runs; a fast level keeps the frame short.
    png_set_compression_level(png, 3);
    // Bytes per RGBA row: a width of 100 gives 400, so row 2 starts at byte 800. Using size_t
    // keeps the offset arithmetic below out of int.
    const size_t stride = static_cast<size_t>(texture.Width()) * 4;
    for (int y = 0; y < texture.Height(); ++y) {
        rows[y] = const_cast<png_bytep>(rgba.data() + y * stride);
    }
    // libpng keeps these row pointers rather than the pixels, so both rows and rgba have to
    // outlive png_write_png.
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> EncodeJpeg(const Texture& texture, int quality) {
    const std::vector<uint8_t> rgba = RgbaOf(texture);
    std::vector<uint8_t> out;
    if (texture.Empty()) {
        Log::Error("IMAGE: cannot encode an empty image as JPEG");
        return out;
    }
    const int width = texture.Width();
    // RGB rows composited over black, built before setjmp so no destructor is skipped.
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * texture.Height() * 3);
    // i steps over RGBA source pixels and j over RGB output pixels. Adding 127 before dividing by
    // 255 rounds to nearest: colour 200 at alpha 128 gives 25727 / 255 = 100, alpha 255 leaves a
    // colour unchanged and alpha 0 gives 0.
    for (size_t i = 0, j = 0; j < rgb.size(); i += 4, j += 3) {
        const unsigned a = rgba[i + 3];
        for (int c = 0; c < 3; ++c) {
            rgb[j + c] = static_cast<uint8_t>((rgba[i + c] * a + 127) / 255);
        }
    }

    jpeg_compress_struct cinfo{};
    JpegErrorManager error{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // The error manager is attached before jpeg_create_compress because that call can already
    // fail. jpeg_std_error fills in the whole struct, so the error_exit override has to come after
    // it.
    cinfo.err = jpeg_std_error(&error.base);
    error.base.error_exit = JpegErrorExit;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&cinfo);
    // Starting from a null buffer and zero size makes libjpeg allocate the output itself with
    // malloc, which is why it is released with std::free.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(texture.Height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // jpeg_write_scanlines advances next_scanline, which is what ends the loop. With a width of
    // 100, scanline 2 starts at byte 600 of rgb.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = &rgb[static_cast<size_t>(cinfo.next_scanline) * width * 3];
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // Buffer and size are final only after jpeg_finish_compress has flushed the stream, so the
    // copy has to wait until here.
    out.assign(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

bool SaveImage(const Texture& image, const std::string& path, int jpegQuality) {
    const std::string ext = LowerExtension(path);
    const bool jpeg = ext == ".jpg" || ext == ".jpeg";
    const std::vector<uint8_t> bytes = jpeg ? EncodeJpeg(image, jpegQuality) : EncodePng(image);
    if (bytes.empty()) {
        return false;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target(path);
    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path(), ec);
    }
    // The suffix goes after the full name ("shot.png.part"), which keeps the temporary file in the
    // target's folder and lets the rename stay within one file system.
    const fs::path temp = fs::path(path + ".part");
    {
        // The enclosing block closes the stream before the rename. In the failure branch it is
        // closed by hand, since some platforms refuse to delete an open file.
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        if (!file.good()) {
            Log::Error("IMAGE: could not write {}", path);
            file.close();
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        Log::Error("IMAGE: could not move the image to {}: {}", path, ec.message());
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace engine
