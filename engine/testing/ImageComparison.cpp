/*
 * Reduces pictures to block averages and measures how far two of equal size differ. Both steps
 * read pixels through one helper that gives four channels whatever the format. ReduceRect maps
 * rectangles into the reduced picture's pixels, so that they can be passed to CompareImages as
 * ignored areas. Comparison gathers its figures and paints the difference picture in a single
 * pass.
 */
#include "engine/testing/ImageComparison.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace engine {
namespace {

// Row and offset are computed as size_t so that large pictures do not overflow int. The caller
// keeps x and y inside the picture.
std::array<int, 4> texel(const Texture& t, int x, int y) {
    const auto pixels = t.Pixels();
    if (t.Format() == PixelFormat::Alpha8) {
        return {255, 255, 255, pixels[static_cast<std::size_t>(y) * t.Width() + x]};
    }
    const std::size_t i = (static_cast<std::size_t>(y) * t.Width() + x) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

}  // namespace

TexturePtr ReduceImage(const Texture& picture, int factor) {
    factor = std::max(factor, 1);
    // Rounded up so that a partial block still gets a pixel: width 10 with factor 4 gives 3, the
    // last one covering 2 columns.
    const int w = (picture.Width() + factor - 1) / factor;
    const int h = (picture.Height() + factor - 1) / factor;
    auto reduced = std::make_shared<Texture>(w, h);
    if (picture.Empty()) {
        return reduced;
    }
    std::span<std::uint8_t> out = reduced->MutablePixels();
    for (int by = 0; by < h; ++by) {
        for (int bx = 0; bx < w; ++bx) {
            std::array<int, 4> sum{};
            int count = 0;
            // Clamped to the picture's edge. Each block still holds at least one pixel, so count
            // is never zero in the division below.
            const int x1 = std::min((bx + 1) * factor, picture.Width());
            const int y1 = std::min((by + 1) * factor, picture.Height());
            for (int y = by * factor; y < y1; ++y) {
                for (int x = bx * factor; x < x1; ++x) {
                    const auto c = texel(picture, x, y);
                    for (int k = 0; k < 4; ++k) sum[k] += c[k];
                    ++count;
                }
            }
            const std::size_t i = (static_cast<std::size_t>(by) * w + bx) * 4;
            for (int k = 0; k < 4; ++k) {
                // Adding half the count rounds to nearest: a sum of 10 over 4 pixels gives (10 +
                // 2) / 4 = 3, where plain division would give 2.
                out[i + k] = static_cast<std::uint8_t>((sum[k] + count / 2) / count);
            }
        }
    }
    // Marked after the pixels are written, since they were changed directly through the span.
    reduced->MarkDirty();
    return reduced;
}

PixelRect ReduceRect(const PixelRect& rect, int factor) {
    factor = std::max(factor, 1);
    const int x0 = rect.x / factor;
    const int y0 = rect.y / factor;
    // The far edge rounds up while the near edge rounds down. With factor 4, x 5 and width 6 give
    // x0 = 1 and x1 = (11 + 3) / 4 = 3, so reduced columns 1 and 2 cover the original 5 to 10.
    const int x1 = (rect.x + rect.width + factor - 1) / factor;
    const int y1 = (rect.y + rect.height + factor - 1) / factor;
    return {x0, y0, x1 - x0, y1 - y0};
}

ImageDifference CompareImages(const Texture& actual, const Texture& expected, int pixelTolerance,
                              std::span<const PixelRect> ignored) {
    ImageDifference d;
    d.width = expected.Width();
    d.height = expected.Height();
    // An empty expected picture counts as a size mismatch, so two empty pictures never match.
    d.sameSize = actual.Width() == expected.Width() && actual.Height() == expected.Height() &&
                 !expected.Empty();
    if (!d.sameSize) {
        return d;
    }
    d.picture = std::make_shared<Texture>(d.width, d.height);
    std::span<std::uint8_t> out = d.picture->MutablePixels();
    long long total = 0;
    auto isIgnored = [&](int x, int y) {
        return std::any_of(ignored.begin(), ignored.end(), [&](const PixelRect& r) {
            return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
        });
    };
    for (int y = 0; y < d.height; ++y) {
        for (int x = 0; x < d.width; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * d.width + x) * 4;
            // Skipped before any counting, so ignored pixels affect neither the mean, the largest
            // difference nor the share.
            if (isIgnored(x, y)) {
                out[i] = 0;
                out[i + 1] = 0;
                out[i + 2] = 90;
                out[i + 3] = 255;
                continue;
            }
            ++d.compared;
            const auto a = texel(actual, x, y);
            const auto e = texel(expected, x, y);
            // The worst single channel decides whether the pixel differs; alpha counts like the
            // colours. The total takes all four.
            int worst = 0;
            for (int k = 0; k < 4; ++k) {
                const int diff = std::abs(a[k] - e[k]);
                total += diff;
                worst = std::max(worst, diff);
            }
            d.largest = std::max(d.largest, worst);
            const bool over = worst > pixelTolerance;
            d.differing += over ? 1 : 0;
            // Dividing the sum of three channels by 9 averages them and fades to a third: white
            // becomes 765 / 9 = 85, leaving room for the red tint.
            const int grey = (e[0] + e[1] + e[2]) / 9;
            if (over) {
                out[i] = 255;
                out[i + 1] = 0;
                out[i + 2] = 255;
            } else {
                // Scaled by 6 to make small differences visible: a difference of 10 on grey 85
                // gives red 145. The cap keeps the value within a byte.
                out[i] = static_cast<std::uint8_t>(std::min(255, grey + worst * 6));
                out[i + 1] = static_cast<std::uint8_t>(grey);
                out[i + 2] = static_cast<std::uint8_t>(grey);
            }
            out[i + 3] = 255;
        }
    }
    // With every pixel ignored the mean is 0, but DifferingShare then answers 1, so the default
    // tolerance still rejects the result.
    d.mean = d.compared > 0 ? static_cast<double>(total) / (4.0 * d.compared) : 0.0;
    d.picture->MarkDirty();
    return d;
}

}  // namespace engine
