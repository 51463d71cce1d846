/*
 * Encodes small textures to PNG and JPEG and checks them by decoding with stb_image, a separate
 * reader, so that an encoder mistake is not hidden by a matching decoder mistake. The save tests
 * look at the files on disk instead: their first bytes, leftovers and failure results.
 */
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include "engine/render/ImageEncoding.h"
#include "engine/render/Pixels.h"

namespace engine {
namespace {

TexturePtr Checker() {
    // Distinct colours per corner so a flipped or mirrored encode shows.
    TexturePtr image = MakeRgbaTexture(5, 3, {10, 20, 30, 255});
    SetPixel(*image, 0, 0, {255, 0, 0, 255});
    // The corners differ in alpha too: 128 here and 0 below, so lost or premultiplied alpha also
    // shows.
    SetPixel(*image, 4, 0, {0, 255, 0, 128});
    SetPixel(*image, 0, 2, {0, 0, 255, 0});
    SetPixel(*image, 4, 2, {255, 255, 255, 255});
    return image;
}

// Pixels are four bytes each, top row first. When decoding fails rgba stays empty, so tests assert
// the size before calling At.
struct Decoded {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    Rgba8 At(int x, int y) const {
        // For (4, 2) in a picture 5 wide this is (2 * 5 + 4) * 4 = byte 56.
        const uint8_t* p = &rgba[(y * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

Decoded Decode(const std::vector<uint8_t>& bytes) {
    Decoded out;
    int channels = 0;
    // The final 4 makes stb return RGBA whatever the file holds, so channels is not needed
    // afterwards.
    unsigned char* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()),
                                                  &out.width, &out.height, &channels, 4);
    if (pixels != nullptr) {
        out.rgba.assign(pixels, pixels + out.width * out.height * 4);
        stbi_image_free(pixels);
    }
    return out;
}

TEST(ImageEncoding, PngKeepsEveryPixelAndAlpha) {
    const TexturePtr image = Checker();
    const Decoded decoded = Decode(EncodePng(*image));
    ASSERT_EQ(decoded.width, 5);
    ASSERT_EQ(decoded.height, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            // Colour is compared even where alpha is 0, so the blue corner must survive although
            // it is invisible.
            EXPECT_EQ(decoded.At(x, y), GetPixel(*image, x, y)) << x << "," << y;
        }
    }
}

TEST(ImageEncoding, JpegIsCloseAndCompositedOverBlack) {
    TexturePtr image = MakeRgbaTexture(16, 16, {200, 100, 50, 255});
    for (int y = 0; y < 16; ++y) {
        // JPEG has no alpha. Over black, a pixel with alpha 0 contributes nothing and should come
        // out near 0, not as its stored 200, 100, 50.
        for (int x = 8; x < 16; ++x) {
            SetPixel(*image, x, y, {200, 100, 50, 0});  // transparent half
        }
    }
    const Decoded decoded = Decode(EncodeJpeg(*image, 95));
    ASSERT_EQ(decoded.width, 16);
    // Both probes stay away from the edge at x 8, where lossy compression smears the halves into
    // each other. The tolerances absorb the rest of the loss.
    const Rgba8 opaque = decoded.At(2, 8);
    EXPECT_NEAR(opaque.r, 200, 6);
    EXPECT_NEAR(opaque.g, 100, 6);
    EXPECT_NEAR(opaque.b, 50, 6);
    const Rgba8 transparent = decoded.At(14, 8);
    EXPECT_LT(transparent.r + transparent.g + transparent.b, 20);
}

TEST(ImageEncoding, EmptyImagesAreRefused) {
    EXPECT_TRUE(EncodePng(Texture()).empty());
    EXPECT_TRUE(EncodeJpeg(Texture(0, 4)).empty());
    EXPECT_FALSE(SaveImage(Texture(), ::testing::TempDir() + "/empty.png"));
}

TEST(ImageEncoding, AlphaTexturesAreWrittenAsWhiteWithTheirAlpha) {
    Texture mask(2, 1, PixelFormat::Alpha8);
    const uint8_t texels[2] = {0, 200};
    mask.WritePixels(0, 0, 2, 1, texels);
    const Decoded decoded = Decode(EncodePng(mask));
    ASSERT_EQ(decoded.width, 2);
    EXPECT_EQ(decoded.At(1, 0), (Rgba8{255, 255, 255, 200}));
    // Only alpha is checked here, so the colour under a fully transparent texel is left open.
    EXPECT_EQ(decoded.At(0, 0).a, 0);
}

TEST(ImageEncoding, SaveChoosesFormatByExtensionAndCreatesFolders) {
    const std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / "orvella-image-save" / "nested";
    // Clears what an earlier run left, so the first save really has to create both folder levels.
    std::filesystem::remove_all(dir.parent_path());
    const TexturePtr image = Checker();
    struct Case {
        const char* name;
        uint8_t magic0, magic1;
    } cases[] = {{"shot.png", 0x89, 'P'}, {"shot.JPG", 0xFF, 0xD8}, {"shot.jpeg", 0xFF, 0xD8}};
    for (const Case& c : cases) {
        const std::string path = (dir / c.name).string();
        ASSERT_TRUE(SaveImage(*image, path)) << c.name;
        std::ifstream file(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
        ASSERT_GE(bytes.size(), 2u);
        EXPECT_EQ(bytes[0], c.magic0) << c.name;
        EXPECT_EQ(bytes[1], c.magic1) << c.name;
        // No partial file may remain beside the finished one.
        EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    }
}

TEST(ImageEncoding, SaveReportsAnUnwritablePath) {
    // A regular file where a folder is expected.
    const std::string blocker = ::testing::TempDir() + "/orvella-image-blocker";
    // The temporary stream closes at the end of this statement, so the file exists before the save
    // is tried.
    std::ofstream(blocker) << "x";
    EXPECT_FALSE(SaveImage(*Checker(), blocker + "/shot.png"));
}

}  // namespace
}  // namespace engine
