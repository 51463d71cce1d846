// Downloaded pictures decode through the engine's checked decoder.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "src/net/Picture.h"

namespace orvella {
namespace {

std::string ReadAssetsData(const std::string& name) {
    std::ifstream in(std::string(ORVELLA_ASSETS_TEST_DATA) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DecodePicture, DecodesAJpegAndRefusesABrokenOne) {
    const std::string good = ReadAssetsData("rgb8x8.jpg");
    ASSERT_FALSE(good.empty());
    auto picture = DecodePicture(good);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 8);
    EXPECT_EQ(picture->height, 8);
    EXPECT_EQ(picture->rgba.size(), 8u * 8u * 4u);

    // A Huffman table with more codes than its lengths allow made the previous decoder read past
    // its tables.
    const std::string hostile = ReadAssetsData("huffman-overread.jpg");
    ASSERT_FALSE(hostile.empty());
    EXPECT_EQ(DecodePicture(hostile), nullptr);
    EXPECT_EQ(DecodePicture("not a picture"), nullptr);
}

}  // namespace
}  // namespace orvella
