/*
 * Does the pixel work of the generator: reading and writing single pixels, smooth sampling,
 * shrinking, and turning a picture into PNG bytes and back through libpng. Colours are floats from
 * 0 to 1 at the interface and bytes in storage, row by row in RGBA order. Encoding and decoding
 * stream through the small callbacks, and a libpng error jumps back to the setjmp of the function
 * that started the work.
 */
#include "tools/demo-content/Image.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orvella {

Image::Image(int w, int h, glm::vec4 fill) : width(w), height(h), rgba(size_t(w) * h * 4) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) Set(x, y, fill);
}

// There is no bounds check: x and y must lie inside the picture, here and in Set.
glm::vec4 Image::At(int x, int y) const {
    const size_t i = (size_t(y) * width + x) * 4;
    return glm::vec4(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]) / 255.0f;
}

void Image::Set(int x, int y, glm::vec4 c) {
    const size_t i = (size_t(y) * width + x) * 4;
    // Rounds to the nearest byte, so 0.5 becomes 127.5 and is stored as 128.
    for (int k = 0; k < 4; ++k)
        rgba[i + k] = static_cast<std::uint8_t>(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255.0f));
}

glm::vec4 Image::Sample(glm::vec2 uv) const {
    if (width == 0 || height == 0) return glm::vec4(1.0f);
    // Pixel centres lie at half steps, hence the 0.5: with width 4, u = 0 gives fx = -0.5, which
    // blends columns -1 and 0 equally, and column -1 wraps to 3.
    float fx = (uv.x - std::floor(uv.x)) * width - 0.5f;
    float fy = std::clamp(uv.y, 0.0f, 1.0f) * height - 0.5f;
    const int x0 = static_cast<int>(std::floor(fx));
    const int y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - x0, ty = fy - y0;
    auto px = [&](int x, int y) {
        x = ((x % width) + width) % width;
        y = std::clamp(y, 0, height - 1);
        return At(x, y);
    };
    return glm::mix(glm::mix(px(x0, y0), px(x0 + 1, y0), tx),
                    glm::mix(px(x0, y0 + 1), px(x0 + 1, y0 + 1), tx), ty);
}

// Integer division drops leftover rows and columns: 10 by 10 with f = 4 gives 2 by 2.
Image Image::Downsampled(int f) const {
    Image out(width / f, height / f);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            glm::vec4 sum(0.0f);
            for (int j = 0; j < f; ++j)
                for (int i = 0; i < f; ++i) {
                    glm::vec4 c = At(x * f + i, y * f + j);
                    // Colour is weighted by alpha so that clear pixels don't darken edges: a block
                    // of half opaque red and half clear black averages to pure red at alpha 0.5.
                    sum += glm::vec4(glm::vec3(c) * c.a, c.a);
                }
            sum /= float(f * f);
            out.Set(x, y, sum.a > 0 ? glm::vec4(glm::vec3(sum) / sum.a, sum.a) : glm::vec4(0.0f));
        }
    return out;
}

namespace {
void WriteToVector(png_structp png, png_bytep data, png_size_t len) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + len);
}
void NoFlush(png_structp) {}

struct ReadState {
    const std::vector<std::uint8_t>* data;
    size_t pos;
};
void ReadFromVector(png_structp png, png_bytep out, png_size_t len) {
    auto* st = static_cast<ReadState*>(png_get_io_ptr(png));
    // png_error doesn't return, so the copy below isn't reached when the data runs out.
    if (st->pos + len > st->data->size()) png_error(png, "truncated");
    std::memcpy(out, st->data->data() + st->pos, len);
    st->pos += len;
}
}  // namespace

std::vector<std::uint8_t> EncodePng(const Image& image) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng failures arrive here and give an empty vector, which callers can test for.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, WriteToVector, NoFlush);
    png_set_compression_level(png, 6);
    // Pictures without transparency are written as RGB: a third smaller.
    bool opaque = true;
    for (size_t i = 3; i < image.rgba.size(); i += 4)
        if (image.rgba[i] != 255) {
            opaque = false;
            break;
        }
    png_set_IHDR(png, info, image.width, image.height, 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<std::uint8_t> row(size_t(image.width) * 4);
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* src = image.rgba.data() + size_t(y) * image.width * 4;
        if (opaque) {
            for (int x = 0; x < image.width; ++x) std::memcpy(&row[x * 3], src + x * 4, 3);
            png_write_row(png, row.data());
        } else {
            png_write_row(png, const_cast<std::uint8_t*>(src));
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool DecodePng(const std::vector<std::uint8_t>& data, Image& out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    ReadState st{&data, 0};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &st, ReadFromVector);
    // Pictures larger than any we make are refused before their rows are allocated.
    png_set_user_limits(png, 8192, 8192);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Fills in alpha 255 just for pictures that have none; with the steps above, rows come out as
    // 8-bit RGBA.
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    // Has to follow the transforms, so that libpng's row size matches the four bytes per pixel of
    // out.
    png_read_update_info(png, info);
    out = Image(static_cast<int>(png_get_image_width(png, info)),
                static_cast<int>(png_get_image_height(png, info)));
    // Interlaced files need several passes over the same rows, with later passes filling in more
    // pixels.
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < out.height; ++y)
            png_read_row(png, out.rgba.data() + size_t(y) * out.width * 4, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace orvella
