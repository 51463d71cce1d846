// The fuzz seeds are real pictures of the kinds bundles carry; they must keep decoding, or the
// fuzzer starts from nothing.
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "engine/assets/ImageDecode.h"
#include "engine/render/Pixels.h"
#include "engine/testing/LogCapture.h"

namespace engine {
namespace {

TEST(ImageFuzzSeeds, DecodeToTheirSizesAndColours) {
    struct Seed {
        const char* file;
        int width;
        int height;
    } seeds[] = {{"rgba4x4.png", 4, 4},           {"grey3x2.png", 3, 2},
                 {"palette2x2.png", 2, 2},        {"rgb8x8.jpg", 8, 8},
                 {"grey8x8.jpg", 8, 8},           {"rgba16-8x8.png", 8, 8},
                 {"interlaced-rgb8x8.png", 8, 8}, {"empty-idat-first-2x2.png", 2, 2}};
    for (const Seed& seed : seeds) {
        const auto path = std::filesystem::path(ORVELLA_IMAGE_SEEDS) / seed.file;
        const TexturePtr picture = LoadImageFile(path.string());
        ASSERT_NE(picture, nullptr) << seed.file;
        EXPECT_EQ(picture->Width(), seed.width) << seed.file;
        EXPECT_EQ(picture->Height(), seed.height) << seed.file;
    }
    const TexturePtr rgba =
        LoadImageFile((std::filesystem::path(ORVELLA_IMAGE_SEEDS) / "rgba4x4.png").string());
    EXPECT_EQ(GetPixel(*rgba, 0, 0), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(GetPixel(*rgba, 1, 0), (Rgba8{0, 255, 0, 128}));
    const TexturePtr palette =
        LoadImageFile((std::filesystem::path(ORVELLA_IMAGE_SEEDS) / "palette2x2.png").string());
    EXPECT_EQ(GetPixel(*palette, 1, 0), (Rgba8{0, 0, 255, 64}));  // palette transparency
    // An empty IDAT before the data is dropped (stb would copy it through a null pointer).
    const TexturePtr repaired = LoadImageFile(
        (std::filesystem::path(ORVELLA_IMAGE_SEEDS) / "empty-idat-first-2x2.png").string());
    EXPECT_EQ(GetPixel(*repaired, 1, 0), (Rgba8{0, 0, 255, 255}));
}

// Hostile seeds: a few bytes that claim a huge picture, image data that inflates far past its
// picture, no image data. Each is refused with one log line before the decoder allocates for
// the size it claims (the fuzz run's malloc limit and the sanitizer build catch a regression).
TEST(ImageFuzzSeeds, HostilePicturesAreRefusedWithOneLine) {
    struct Seed {
        const char* file;
        const char* why;
    } seeds[] = {
        {"hostile-8192x8192-16bit.png", "outside the pixel budget"},
        {"hostile-8000x8000.jpg", "outside the pixel budget"},
        {"hostile-4096x4096-short-data.png", "cannot fill 4096 x 4096"},
        {"hostile-256x256-inflates-to-16mib.png", "image data larger than its picture"},
        {"hostile-empty-idat-only.png", "no image data"},
    };
    for (const Seed& seed : seeds) {
        SCOPED_TRACE(seed.file);
        LogCapture log;
        const auto path = std::filesystem::path(ORVELLA_IMAGE_SEEDS) / seed.file;
        EXPECT_EQ(LoadImageFile(path.string()), nullptr);
        EXPECT_EQ(log.Lines().size(), 1u) << log.Text();
        EXPECT_TRUE(log.Contains(seed.why)) << log.Text();
    }
}

}  // namespace
}  // namespace engine
