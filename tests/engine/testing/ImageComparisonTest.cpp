// The screenshot comparison: what its tolerances let through (colour rounding everywhere, an
// edge pixel covered differently here and there) and what they catch (a missing panel, a wrong
// colour, a tint of the whole picture, another size); the reduction it compares at; and the
// reference check's files: a committed reference matched, a mismatch and a missing reference
// leaving the actual, expected and difference pictures as artifacts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "engine/render/Pixels.h"
#include "engine/testing/ImageComparison.h"
#include "engine/testing/ReferenceImage.h"

namespace engine {
namespace {

constexpr int W = 1280;
constexpr int H = 720;
const Rgba8 SKY{120, 180, 230, 255};
const Rgba8 PANEL{250, 240, 220, 255};
const Rgba8 ORANGE{255, 140, 0, 255};

void Fill(Texture& t, int x0, int y0, int x1, int y1, Rgba8 c) {
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) SetPixel(t, x, y, c);
    }
}

// A screen: sky with a vertical gradient, a cream panel, an orange button on it and a small
// icon in a corner.
TexturePtr Screen() {
    TexturePtr t = MakeRgbaTexture(W, H, SKY);
    for (int y = 0; y < H; ++y) {
        const auto shade = static_cast<uint8_t>(150 + y * 80 / H);
        Fill(*t, 0, y, W, y + 1, Rgba8{100, shade, 230, 255});
    }
    Fill(*t, 240, 120, 1040, 600, PANEL);
    Fill(*t, 520, 450, 760, 540, ORANGE);
    Fill(*t, 40, 40, 100, 100, ORANGE);
    return t;
}

// The difference at the reduction the reference check uses.
ImageDifference Compare(const Texture& actual, const Texture& expected,
                        const ImageTolerance& tolerance = {}) {
    return CompareImages(*ReduceImage(actual, REFERENCE_REDUCTION),
                         *ReduceImage(expected, REFERENCE_REDUCTION), tolerance.pixel);
}

TEST(ImageComparison, ReductionAveragesBlocksAndPartialBlocksAtTheEdges) {
    TexturePtr t = MakeRgbaTexture(6, 5, Rgba8{0, 0, 0, 255});
    Fill(*t, 0, 0, 2, 4, Rgba8{200, 100, 40, 255});  // half of the first 4 x 4 block
    Fill(*t, 4, 4, 6, 5, Rgba8{90, 90, 90, 255});    // the whole last partial block
    TexturePtr r = ReduceImage(*t, 4);
    ASSERT_EQ(r->Width(), 2);
    ASSERT_EQ(r->Height(), 2);
    EXPECT_EQ(GetPixel(*r, 0, 0), (Rgba8{100, 50, 20, 255}));
    EXPECT_EQ(GetPixel(*r, 1, 0), (Rgba8{0, 0, 0, 255}));
    EXPECT_EQ(GetPixel(*r, 1, 1), (Rgba8{90, 90, 90, 255}));
}

TEST(ImageComparison, RasterisationNoiseIsWithinTheTolerance) {
    TexturePtr expected = Screen();
    TexturePtr actual = Screen();
    std::mt19937 random(7);
    // Every channel of every pixel rounded up to 3 apart.
    std::uniform_int_distribution<int> rounding(-3, 3);
    auto pixels = actual->MutablePixels();
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (i % 4 == 3) continue;
        pixels[i] = static_cast<uint8_t>(std::clamp(pixels[i] + rounding(random), 0, 255));
    }
    // 300 edge pixels of the panel and the button covered the other way.
    std::uniform_int_distribution<int> along(0, 239);
    for (int i = 0; i < 100; ++i) {
        SetPixel(*actual, 520 + along(random), 449, ORANGE);
        SetPixel(*actual, 239, 120 + along(random), PANEL);
        SetPixel(*actual, 760, 450 + along(random) % 90, PANEL);
    }
    // A glyph-sized speck drawn one pixel further right.
    Fill(*expected, 300, 200, 306, 212, ORANGE);
    Fill(*actual, 301, 200, 307, 212, ORANGE);
    const ImageDifference d = Compare(*actual, *expected);
    EXPECT_TRUE(d.Within({})) << d.differing << " differing, mean " << d.mean;
    EXPECT_GT(d.largest, 0);
}

TEST(ImageComparison, AMissingPanelAWrongColourAndATintAreCaught) {
    struct Case {
        const char* what;
        std::function<void(Texture&)> change;
    } cases[] = {
        {"the button is missing", [](Texture& t) { Fill(t, 520, 450, 760, 540, PANEL); }},
        {"the corner icon is missing",
         [](Texture& t) {
             for (int y = 40; y < 100; ++y) {
                 const auto shade = static_cast<uint8_t>(150 + y * 80 / H);
                 Fill(t, 40, y, 100, y + 1, Rgba8{100, shade, 230, 255});
             }
         }},
        {"the button is red",
         [](Texture& t) {
             Fill(t, 520, 450, 760, 540, {220, 40, 40, 255});
         }},
        {"the panel is grey",
         [](Texture& t) {
             Fill(t, 240, 120, 1040, 600, {200, 200, 200, 255});
         }},
        {"everything is a little darker",
         [](Texture& t) {
             auto p = t.MutablePixels();
             for (std::size_t i = 0; i < p.size(); ++i) {
                 if (i % 4 != 3) p[i] = static_cast<uint8_t>(std::max(0, p[i] - 8));
             }
         }},
    };
    TexturePtr expected = Screen();
    for (const Case& c : cases) {
        TexturePtr actual = Screen();
        c.change(*actual);
        const ImageDifference d = Compare(*actual, *expected);
        EXPECT_FALSE(d.Within({}))
            << c.what << ": " << d.differing << " differing, mean " << d.mean;
    }
}

TEST(ImageComparison, IgnoredRectanglesAreLeftOut) {
    TexturePtr expected = Screen();
    TexturePtr actual = Screen();
    Fill(*actual, 520, 450, 760, 540, Rgba8{220, 40, 40, 255});
    const PixelRect button = ReduceRect({520, 450, 240, 90}, REFERENCE_REDUCTION);
    EXPECT_EQ(button, (PixelRect{130, 112, 60, 23}));
    const PixelRect rects[] = {button};
    const ImageDifference d =
        CompareImages(*ReduceImage(*actual, REFERENCE_REDUCTION),
                      *ReduceImage(*expected, REFERENCE_REDUCTION), 32, rects);
    EXPECT_TRUE(d.Within({})) << d.differing;
    EXPECT_EQ(d.compared, 320 * 180 - 60 * 23);
    EXPECT_FALSE(Compare(*actual, *expected).Within({}));
}

TEST(ImageComparison, PicturesOfAnotherSizeNeverMatch) {
    const ImageDifference d = CompareImages(*MakeRgbaTexture(8, 8), *MakeRgbaTexture(8, 4), 255);
    EXPECT_FALSE(d.sameSize);
    EXPECT_FALSE(d.Within({255, 1.0, 255.0, {}}));
}

TEST(ImageComparison, TheDifferencePictureMarksWhatDiffers) {
    TexturePtr expected = MakeRgbaTexture(4, 1, Rgba8{90, 90, 90, 255});
    TexturePtr actual = MakeRgbaTexture(4, 1, Rgba8{90, 90, 90, 255});
    SetPixel(*actual, 1, 0, Rgba8{95, 90, 90, 255});   // within the limit: tinted
    SetPixel(*actual, 2, 0, Rgba8{255, 90, 90, 255});  // over it: magenta
    const ImageDifference d = CompareImages(*actual, *expected, 32);
    ASSERT_NE(d.picture, nullptr);
    EXPECT_EQ(d.differing, 1);
    EXPECT_EQ(d.largest, 165);
    EXPECT_EQ(GetPixel(*d.picture, 0, 0), (Rgba8{30, 30, 30, 255}));
    EXPECT_EQ(GetPixel(*d.picture, 1, 0), (Rgba8{60, 30, 30, 255}));
    EXPECT_EQ(GetPixel(*d.picture, 2, 0), (Rgba8{255, 0, 255, 255}));
}

// The committed reference of Screen(): tests/reference-images/image-comparison-screen.png.
TEST(ReferenceImage, MatchesTheCommittedReferenceAndSavesTheThreePicturesOnAMismatch) {
    EXPECT_TRUE(MatchesReference(*Screen(), "image-comparison-screen"));
    if (std::getenv("ORVELLA_UPDATE_REFERENCES") != nullptr) return;

    const std::filesystem::path failures =
        std::filesystem::path(ORVELLA_TEST_ARTIFACTS) / "reference-failures";
    std::filesystem::remove_all(failures / "image-comparison-screen.diff.png");
    TexturePtr changed = Screen();
    Fill(*changed, 520, 450, 760, 540, PANEL);
    const ::testing::AssertionResult r = MatchesReference(*changed, "image-comparison-screen");
    EXPECT_FALSE(r);
    EXPECT_NE(std::string(r.message()).find("reference-failures"), std::string::npos)
        << r.message();
    for (const char* kind : {"actual", "expected", "diff"}) {
        EXPECT_TRUE(std::filesystem::exists(
            failures / (std::string("image-comparison-screen.") + kind + ".png")))
            << kind;
    }
}

TEST(ReferenceImage, AMissingReferenceFailsAndLeavesThePicture) {
    if (std::getenv("ORVELLA_UPDATE_REFERENCES") != nullptr) GTEST_SKIP() << "updating";
    const ::testing::AssertionResult r = MatchesReference(*Screen(), "no-such-reference");
    EXPECT_FALSE(r);
    EXPECT_NE(std::string(r.message()).find("refresh-reference-images"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(ORVELLA_TEST_ARTIFACTS) /
                                        "reference-failures" / "no-such-reference.actual.png"));
}

}  // namespace
}  // namespace engine
