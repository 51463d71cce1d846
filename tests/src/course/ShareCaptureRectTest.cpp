// The share card's screen rectangle from its screen point, size, pivot and scale.
#include <gtest/gtest.h>

#include "src/course/SharePanel.h"

namespace orvella {
namespace {

TEST(ShareCaptureRectTest, TheRectangleSitsOnThePivotScaledToScreenPixels) {
    struct Case {
        glm::vec2 at, size, pivot;
        float scale;
        engine::IntRect rect;
    };
    for (const Case c : {
             // A centred pivot: centred on the card's screen point.
             Case{{640, 360}, {400, 300}, {0.5f, 0.5f}, 1.5f, {340, 135, 600, 450}},
             Case{{640, 360}, {900, 460}, {0.5f, 0.5f}, 1.0f, {190, 130, 900, 460}},
             // Pivot at the bottom left, and at the top right.
             Case{{100, 50}, {200, 100}, {0.0f, 0.0f}, 2.0f, {100, 50, 400, 200}},
             Case{{100, 50}, {200, 100}, {1.0f, 1.0f}, 0.5f, {0, 0, 100, 50}},
             // Fractions round to whole pixels.
             Case{{10.4f, 10.6f}, {3.3f, 3.3f}, {0.0f, 0.0f}, 1.0f, {10, 11, 3, 3}},
         }) {
        EXPECT_EQ(ShareCaptureRect(c.at, c.size, c.pivot, c.scale), c.rect)
            << c.at.x << "," << c.at.y;
    }
}

}  // namespace
}  // namespace orvella
