// Picture decoding: JPEGs decode to RGBA of their size; damaged files (a truncated stream, a bad
// header) are refused or decoded without reading outside the input, and a Huffman table with more
// codes than its code lengths allow (found by the fuzzer) is refused.
#include "engine/assets/ImageDecode.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> ReadData(const std::string& name) {
    std::ifstream in(std::string(ORVELLA_ASSETS_TEST_DATA) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ImageDecodeTest, JpegDecodesToOpaqueRgbaOfItsSize) {
    const auto bytes = ReadData("rgb8x8.jpg");
    ASSERT_FALSE(bytes.empty());
    const auto picture = engine::DecodeImage(bytes, "rgb8x8.jpg");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 8);
    EXPECT_EQ(picture->Height(), 8);
    EXPECT_EQ(picture->Format(), engine::PixelFormat::Rgba8);
    ASSERT_EQ(picture->Pixels().size(), 8u * 8u * 4u);
    for (std::size_t i = 3; i < picture->Pixels().size(); i += 4)
        EXPECT_EQ(picture->Pixels()[i], 255);
}

TEST(ImageDecodeTest, DamagedJpegsNeverReadOutsideTheirBytes) {
    const auto good = ReadData("rgb8x8.jpg");
    ASSERT_GT(good.size(), 40u);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"stream cut after the header", {good.begin(), good.begin() + good.size() / 2}},
        {"only the start marker", {0xFF, 0xD8, 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.empty());
        // A damaged stream may be refused or decoded with grey blocks; either way the picture
        // has the size its header gives. The sanitizer run catches any overread.
        const auto picture = engine::DecodeImage(c.bytes, c.what);
        if (picture != nullptr) {
            EXPECT_EQ(picture->Pixels().size(),
                      static_cast<std::size_t>(picture->Width()) * picture->Height() * 4);
        }
    }
    EXPECT_EQ(engine::DecodeImage(std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF}, "marker"), nullptr);
}

// Decoding with such a table reads past the decoder's lookup arrays; it must be refused.
TEST(ImageDecodeTest, JpegWithAnOverfullHuffmanTableIsRefused) {
    const auto bytes = ReadData("huffman-overread.jpg");
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(engine::DecodeImage(bytes, "huffman-overread.jpg"), nullptr);
}

}  // namespace
