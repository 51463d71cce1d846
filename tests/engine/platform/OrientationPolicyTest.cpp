/*
 * Feeds requested orientations to OrientationPolicy and checks the window shape, the reported
 * orientation, the rotation permission and the system hint that come back. The first test makes a
 * new policy for each row. The second reuses one policy, so each Request there has to replace the
 * one before it.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/platform/OrientationPolicy.h"

namespace engine {
namespace {

using O = ScreenOrientation;

TEST(OrientationPolicy, FixedRequestsTurnTheWindowAndAreReportedOnceItHasTheirShape) {
    // The window passed in decides what is reported while its shape disagrees with the request.
    // Portrait with a 1280x720 window asks for 720x1280 and still reports LandscapeLeft; only
    // given 720x1280 does it report Portrait. A 600x600 window suits both directions, so its shape
    // is kept and the request is reported at once.
    struct Case {
        O requested;
        WindowShape window;
        WindowShape expectedShape;
        O reportedBefore;  // for the window as it is
        O reportedAfter;   // once it has the expected shape
    } cases[] = {
        {O::Portrait, {1280, 720}, {720, 1280}, O::LandscapeLeft, O::Portrait},
        {O::PortraitUpsideDown, {1280, 720}, {720, 1280}, O::LandscapeLeft, O::PortraitUpsideDown},
        {O::Portrait, {720, 1280}, {720, 1280}, O::Portrait, O::Portrait},
        {O::LandscapeLeft, {720, 1280}, {1280, 720}, O::Portrait, O::LandscapeLeft},
        {O::LandscapeRight, {1280, 720}, {1280, 720}, O::LandscapeRight, O::LandscapeRight},
        {O::LandscapeRight, {600, 600}, {600, 600}, O::LandscapeRight, O::LandscapeRight},
        {O::Portrait, {600, 600}, {600, 600}, O::Portrait, O::Portrait},
        // Free rotation keeps the window and reports what its shape shows.
        {O::AutoRotation, {1280, 720}, {1280, 720}, O::LandscapeLeft, O::LandscapeLeft},
        {O::AutoRotation, {720, 1280}, {720, 1280}, O::Portrait, O::Portrait},
        {O::Unknown, {720, 1280}, {720, 1280}, O::Portrait, O::Portrait},
    };
    for (const Case& c : cases) {
        OrientationPolicy policy;
        policy.Request(c.requested);
        const std::string label =
            fmt::format("{} {}x{}", static_cast<int>(c.requested), c.window.width, c.window.height);
        EXPECT_EQ(policy.ShapeFor(c.window), c.expectedShape) << label;
        EXPECT_EQ(policy.Reported(c.window), c.reportedBefore) << label;
        EXPECT_EQ(policy.Reported(c.expectedShape), c.reportedAfter) << label;
    }
}

TEST(OrientationPolicy, OnlyAutoRotationLetsTheUserTurnTheDevice) {
    OrientationPolicy policy;
    for (O o : {O::AutoRotation, O::Unknown}) {
        policy.Request(o);
        EXPECT_TRUE(policy.AllowsRotation());
        EXPECT_STREQ(policy.SystemHint(),
                     "LandscapeLeft LandscapeRight Portrait PortraitUpsideDown");
    }
    for (O o : {O::Portrait, O::PortraitUpsideDown, O::LandscapeLeft, O::LandscapeRight}) {
        policy.Request(o);
        EXPECT_FALSE(policy.AllowsRotation());
        // A single name has no space in it, so this checks that a fixed request does not produce a
        // list.
        EXPECT_EQ(std::string(policy.SystemHint()).find(' '), std::string::npos);
    }
}

}  // namespace
}  // namespace engine
