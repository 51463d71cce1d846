// Comparing a rendered picture with a reference picture, as the screenshot tests do. Both are
// first reduced by averaging blocks of pixels: a software rasteriser on another CPU (llvmpipe
// with other vector units) may round a colour or cover an edge pixel differently, and within a
// block that noise averages out, while a missing panel, a moved widget or a wrong colour changes
// whole blocks. The reduced pictures are then compared channel by channel.
//
// Pure functions on CPU textures (Rgba8; Alpha8 reads as white with that alpha); any thread.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/assets/Texture.h"

namespace engine {

// What a reduced picture may differ by and still match.
struct ImageTolerance {
    // A pixel differs when one of its channels (0..255) differs by more than this.
    int pixel = 32;
    // Share of the pixels (0..1) that may differ.
    double differingShare = 0.002;
    // Largest mean absolute channel difference over the compared pixels (0..255).
    double mean = 1.5;
    // Rectangles of the full-size picture left out (what changes from run to run by design, such
    // as a randomly asked question, and is checked otherwise).
    std::vector<PixelRect> ignored;
};

struct ImageDifference {
    bool sameSize = false;
    int width = 0;
    int height = 0;
    int compared = 0;    // pixels outside the ignored rectangles
    double mean = 0.0;   // mean absolute channel difference, all channels of compared pixels
    int largest = 0;     // largest channel difference of any compared pixel
    int differing = 0;   // compared pixels over the tolerance's per-pixel limit
    TexturePtr picture;  // the difference made visible (see CompareImages)

    double DifferingShare() const {
        return compared > 0 ? static_cast<double>(differing) / compared : 1.0;
    }
    bool Within(const ImageTolerance& tolerance) const {
        return sameSize && DifferingShare() <= tolerance.differingShare && mean <= tolerance.mean;
    }
};

// The picture reduced by `factor` on each side, each pixel the average of its block (partial
// blocks at the right and bottom edges average what they hold). factor < 1 counts as 1.
TexturePtr ReduceImage(const Texture& picture, int factor);

// Compares two pictures of the same size, leaving out the `ignored` rectangles (in these
// pictures' pixels); `pixelTolerance` is the per-pixel limit counted in `differing`. The
// difference picture shows the expected picture faded to a third, pixels that differ at all
// tinted red by how much, pixels over the limit in full magenta and ignored ones in dark blue.
// Pictures of different sizes give sameSize false and no difference picture.
ImageDifference CompareImages(const Texture& actual, const Texture& expected, int pixelTolerance,
                              std::span<const PixelRect> ignored = {});

// `rect` of a full-size picture in the pixels of its reduction by `factor`, rounded outwards.
PixelRect ReduceRect(const PixelRect& rect, int factor);

}  // namespace engine
