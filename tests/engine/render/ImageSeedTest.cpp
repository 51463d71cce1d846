// The fuzz seeds are real pictures of the kinds bundles carry; they must keep decoding, or the
// fuzzer starts from nothing.
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "engine/assets/ImageDecode.h"
#include "engine/render/Pixels.h"

namespace engine {
namespace {

// Loads every listed seed and compares its size, then checks single pixels in the two seeds that
// carry transparency.
TEST(ImageFuzzSeeds, DecodeToTheirSizesAndColours) {
    struct Seed {
        const char* file;
        int width;
        int height;
    } seeds[] = {{"rgba4x4.png", 4, 4},
                 {"grey3x2.png", 3, 2},
                 {"palette2x2.png", 2, 2},
                 {"rgb8x8.jpg", 8, 8},
                 {"grey8x8.jpg", 8, 8}};
    for (const Seed& seed : seeds) {
        const auto path = std::filesystem::path(ORVELLA_IMAGE_SEEDS) / seed.file;
        const TexturePtr picture = LoadImageFile(path.string());
        // Fatal, because the size checks below dereference the picture. It also covers the reloads
        // after the loop, which use files that have already decoded once.
        ASSERT_NE(picture, nullptr) << seed.file;
        EXPECT_EQ(picture->Width(), seed.width) << seed.file;
        EXPECT_EQ(picture->Height(), seed.height) << seed.file;
    }
    const TexturePtr rgba =
        LoadImageFile((std::filesystem::path(ORVELLA_IMAGE_SEEDS) / "rgba4x4.png").string());
    EXPECT_EQ(GetPixel(*rgba, 0, 0), (Rgba8{255, 0, 0, 255}));
    // Green stays at 255 beside alpha 128, so colours are expected straight, not multiplied by
    // alpha.
    EXPECT_EQ(GetPixel(*rgba, 1, 0), (Rgba8{0, 255, 0, 128}));
    const TexturePtr palette =
        LoadImageFile((std::filesystem::path(ORVELLA_IMAGE_SEEDS) / "palette2x2.png").string());
    EXPECT_EQ(GetPixel(*palette, 1, 0), (Rgba8{0, 0, 255, 64}));  // palette transparency
}

}  // namespace
}  // namespace engine
