// The size show's arithmetic: the waits its sequences take from the planet table's timers, the
// comparison steps' sizes, and the show types; the idle view's zoom window.
#include <gtest/gtest.h>

#include "src/planet/PlanetCamManager.h"
#include "src/planet/PlanetScreen.h"
#include "src/planet/PlanetShowPlan.h"
#include "src/planet/RelativePanel.h"

namespace orvella::planet {
namespace {

TEST(PlanetShowPlanTest, TheWaitsAfterTheFirstFlyInFollowTheTimers) {
    struct Case {
        std::vector<float> timers;
        bool big;
        float bigger, smaller;
    };
    const Case cases[] = {
        {{4, 9}, false, 2.5f, 3.0f},  // T1 − T0 − 2.5; T1 − T0 − 2
        {{4, 9}, true, 2.0f, 3.0f},   // half a second less for a body over half the size
        {{2, 8}, false, 3.5f, 4.0f},  // the demo Earth's timers
        {{4}, false, 0.5f, 0.5f},     // fewer than two timers
        {{}, true, 0.5f, 0.5f},      {{4, 5}, true, 0.0f, 0.0f},  // never below zero
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(BiggerBodiesWait(c.timers, c.big), c.bigger) << c.timers.size();
        EXPECT_FLOAT_EQ(SmallerBodiesWait(c.timers), c.smaller) << c.timers.size();
    }
    EXPECT_FLOAT_EQ(FirstZoomSeconds({4, 9}, 1), 4);
    EXPECT_FLOAT_EQ(FirstZoomSeconds({}, 1), 1);
}

TEST(PlanetShowPlanTest, StepSizesComeFromTheZOfTheCameraListOrStayAsTheyAre) {
    const std::vector<glm::vec3> list = {{0, 0, 6}, {1, 2, 16}};
    EXPECT_FLOAT_EQ(StepSize(list, 0, 3), 6);
    EXPECT_FLOAT_EQ(StepSize(list, 1, 3), 16);
    EXPECT_FLOAT_EQ(StepSize(list, 2, 3), 3);
    EXPECT_FLOAT_EQ(StepSize({{0, 0, 0}}, 0, 3), 3);  // a size of 0 would collapse the view
    EXPECT_FLOAT_EQ(StepSize({{0, 0, -2}}, 0, 3), 3);
}

TEST(PlanetShowPlanTest, ShowTypesAndFlightsFollowTheTable) {
    EXPECT_EQ(ShowTypeOf("0"), ShowType::SmallerBodies);
    EXPECT_EQ(ShowTypeOf("1"), ShowType::BiggerBodies);
    EXPECT_EQ(ShowTypeOf("2"), ShowType::Markers);
    for (const char* other : {"", "3", "1 ", "x"}) EXPECT_EQ(ShowTypeOf(other), ShowType::Unknown);
    const auto first = FirstFlight(glm::vec3(1, 2, 3));
    EXPECT_EQ(first[0], glm::vec3(300, 50, 75));
    EXPECT_EQ(first[1], glm::vec3(1, 2, 3));
    EXPECT_EQ(SecondEntryPoint(), glm::vec3(1800, 200, 600));
    EXPECT_EQ(SecondFlight(glm::vec3(0))[0], glm::vec3(600, 100, 150));
}

TEST(PlanetShowPlanTest, TheIdleZoomStaysWithinATenthOfTheIdleSize) {
    struct Case {
        float current, offset, idle, expected;
    };
    const Case cases[] =
        {
            {10, 5, 10, 11},    {10, -5, 10, 9},         {10, 0.5f, 10, 10.5f},
            {10.9f, 1, 10, 11}, {9.5f, -0.2f, 10, 9.3f}, {3.5f, 0, 3.5f, 3.5f},
            {4, 1, 0, 4},  // no idle size yet: the size stays
        };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(PlanetCamManager::ZoomedSize(c.current, c.offset, c.idle), c.expected)
            << c.current << " " << c.offset;
    }
}

TEST(PlanetShowPlanTest, DragsTurnTheOrbitsPitchShortOfThePoles) {
    struct Case {
        float pitch, dragY, expected;
    };
    const Case cases[] = {
        {19.6f, 0, 19.6f}, {19.6f, 100, -0.4f},  // up by 100 px: 20 degrees down
        {340, 0, -20},     {340, -100, 0},       // the camera's Euler angles read 0..360
        {80, -100, 85},    {-80, 100, -85},      // not over the poles
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(RelativePanel::NextGoalPitch(c.pitch, c.dragY), c.expected, 1e-4f)
            << c.pitch << " " << c.dragY;
    }
}

TEST(PlanetShowPlanTest, TableFloatsAreReadStrictly) {
    EXPECT_FLOAT_EQ(ParseTableFloat("3.5", 1), 3.5f);
    EXPECT_FLOAT_EQ(ParseTableFloat(" 160 ", 1), 160);
    for (const char* bad : {"", "abc", "3.5x", "nan", "inf"}) {
        EXPECT_FLOAT_EQ(ParseTableFloat(bad, 7), 7) << bad;
    }
}

}  // namespace
}  // namespace orvella::planet
