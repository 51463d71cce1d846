// The AR screens' arithmetic: the pinch's size bounds, the animation cycle, a drag leaving the
// screen, the camera and centre-mode cycles, the photo's size and a colouring page's corners.
#include <gtest/gtest.h>

#include "src/ar/ArModelRules.h"

namespace orvella {
namespace {

using engine::ar::CenterMode;

TEST(ArRules, APinchKeepsTheModelBetweenHalfAndTwiceItsTableSize) {
    struct Case {
        float current, offset, base, expected;
    };
    // A model of Scale 2 at 2, fingers 100 px closer (offset 0.01 × 100): 2 − 1 × 2 = 0 → 1.
    for (const Case c : {Case{2, 1.0f, 2, 1}, Case{2, -5.0f, 2, 4}, Case{2, 0.25f, 2, 1.5f},
                         Case{1.5f, -0.25f, 2, 2}, Case{4, -0.5f, 2, 4}, Case{1, 0.5f, 1, 0.5f},
                         Case{1, 0, 1, 1}}) {
        EXPECT_FLOAT_EQ(PinchedScale(c.current, c.offset, c.base), c.expected)
            << c.current << " " << c.offset << " " << c.base;
    }
}

TEST(ArRules, TapsPlayTheAnimationsInTurnAndWrapToTheFirst) {
    struct Case {
        int animCount;
        std::vector<std::string> clips;
    };
    for (const Case& c : {Case{3, {"a1", "a2", "a3", "a1", "a2"}}, Case{1, {"a1", "a1", "a1"}},
                          Case{0, {"a1", "a1"}}}) {
        int index = 1;
        std::vector<std::string> played;
        for (std::size_t i = 0; i < c.clips.size(); ++i)
            played.push_back(NextAnimClip(index, c.animCount));
        EXPECT_EQ(played, c.clips) << c.animCount;
    }
    // The index is kept across models: a model with fewer animations starts over at a1.
    int index = 3;
    EXPECT_EQ(NextAnimClip(index, 2), "a1");
    EXPECT_EQ(index, 2);
}

TEST(ArRules, ADragThatWouldTakeTheModelOffScreenIsRefused) {
    const glm::vec2 screen(1280, 720);
    struct Case {
        glm::vec3 point;
        bool on;
    };
    for (const Case c :
         {Case{{640, 360, 5}, true}, Case{{0, 0, 5}, true}, Case{{1280, 720, 5}, true},
          Case{{-1, 360, 5}, false}, Case{{640, 721, 5}, false}, Case{{1281, 10, 5}, false},
          Case{{640, 360, -2}, false}}) {
        EXPECT_EQ(OnScreen(c.point, screen), c.on)
            << c.point.x << "," << c.point.y << "," << c.point.z;
    }
}

TEST(ArRules, NextCameraWrapsOverTheDevicesAndHasNoneWithoutCameras) {
    struct Case {
        int current, count, next;
    };
    for (const Case c : {Case{0, 1, 0}, Case{0, 2, 1}, Case{1, 2, 0}, Case{2, 3, 0}, Case{-1, 2, 1},
                         Case{0, 0, -1}}) {
        EXPECT_EQ(NextCameraIndex(c.current, c.count), c.next) << c.current << "/" << c.count;
    }
}

TEST(ArRules, TheCentreModeCyclesThroughTheThreeModesThatKeepContentOnItsCard) {
    struct Case {
        CenterMode from, to;
    };
    for (const Case c : {Case{CenterMode::FirstTarget, CenterMode::Camera},
                         Case{CenterMode::Camera, CenterMode::SpecificTarget},
                         Case{CenterMode::SpecificTarget, CenterMode::FirstTarget},
                         Case{CenterMode::WorldRoot, CenterMode::FirstTarget},
                         Case{CenterMode::External, CenterMode::FirstTarget}}) {
        EXPECT_EQ(NextCenterMode(c.from), c.to) << static_cast<int>(c.from);
    }
}

TEST(ArRules, ThePhotoFitsTheCanvasAndLeavesRoomInLandscape) {
    struct Case {
        glm::vec2 screen;
        glm::vec2 size;
    };
    // A 1280 × 720 canvas: a screen of its shape fills it (× 0.6 in landscape); a 2560 × 1440
    // screen is scaled down by half; a portrait screen is fitted to the canvas height.
    for (const Case c : {Case{{1280, 720}, {768, 432}}, Case{{2560, 1440}, {768, 432}},
                         Case{{720, 1280}, {405, 720}}, Case{{0, 720}, {0, 0}}}) {
        const glm::vec2 got = PhotoPictureSize({1280, 720}, c.screen, 1.0f);
        EXPECT_NEAR(got.x, c.size.x, 0.01f) << c.screen.x;
        EXPECT_NEAR(got.y, c.size.y, 0.01f) << c.screen.x;
    }
}

TEST(ArRules, APageOfPointTwoByPointThreeHasItsCornersAtATenthAndFifteenHundredths) {
    const auto corners = PageCorners({0.2f, 0.3f});
    const glm::vec3 expected[4] = {
        {-0.1f, 0, 0.15f}, {-0.1f, 0, -0.15f}, {0.1f, 0, 0.15f}, {0.1f, 0, -0.15f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(corners[i].x, expected[i].x, 1e-6f) << i;
        EXPECT_FLOAT_EQ(corners[i].y, 0.0f) << i;
        EXPECT_NEAR(corners[i].z, expected[i].z, 1e-6f) << i;
    }
}

}  // namespace
}  // namespace orvella
