/*
 * Checks keyframe curves and clips by evaluating small hand-made curves against values worked out
 * on paper. The Curve helper builds the curves; a parameterised suite covers position sampling for
 * the three interpolations, and single tests cover rotation, malformed input, idle names and clip
 * length.
 */
#include "engine/anim/AnimationClip.h"

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {
namespace {

AnimationCurve Curve(AnimInterpolation interpolation, AnimTarget target, std::vector<float> times,
                     std::vector<glm::vec4> values) {
    AnimationCurve c;
    c.interpolation = interpolation;
    c.target = target;
    c.times = std::move(times);
    c.values = std::move(values);
    return c;
}

// One sampling case. The name becomes part of the test's name, so it has to be unique and made of
// characters gtest accepts.
struct CurveCase {
    const char* name;
    AnimInterpolation interpolation;
    float time;
    glm::vec4 expected;
};

class CurveSampleTest : public ::testing::TestWithParam<CurveCase> {};

TEST_P(CurveSampleTest, EvaluatesPositionKeys) {
    const CurveCase& k = GetParam();
    AnimationCurve c;
    // Cubic curves hold three values per key: incoming tangent, value, outgoing tangent. Two keys
    // therefore need six, with the values 0 and 10 at positions 1 and 4.
    if (k.interpolation == AnimInterpolation::CubicSpline) {
        // Flat tangents: a smooth step from 0 to 10 that passes 5 at the middle.
        c = Curve(
            k.interpolation, AnimTarget::Position, {1, 3},
            {glm::vec4(0), glm::vec4(0), glm::vec4(0), glm::vec4(0), glm::vec4(10), glm::vec4(0)});
    } else {
        c = Curve(k.interpolation, AnimTarget::Position, {1, 3}, {glm::vec4(0), glm::vec4(10)});
    }
    ASSERT_TRUE(c.IsValid());
    EXPECT_TRUE(glm::all(glm::epsilonEqual(c.Evaluate(k.time), k.expected, 1e-4f)))
        << c.Evaluate(k.time).x;
}

// The keys lie at 1 and 3, so time 2.5 is (2.5 - 1) / 2 = 0.75 of the way and gives 7.5. The
// ease-in case at 1.5 has u = 0.25, and 3u² - 2u³ gives 0.15625, so 1.5625. Times outside the keys
// hold the nearest key's value.
INSTANTIATE_TEST_SUITE_P(
    Interpolations, CurveSampleTest,
    ::testing::Values(CurveCase{"LinearBefore", AnimInterpolation::Linear, 0.0f, glm::vec4(0)},
                      CurveCase{"LinearMiddle", AnimInterpolation::Linear, 2.5f, glm::vec4(7.5f)},
                      CurveCase{"LinearAfter", AnimInterpolation::Linear, 9.0f, glm::vec4(10)},
                      CurveCase{"StepHolds", AnimInterpolation::Step, 2.99f, glm::vec4(0)},
                      CurveCase{"StepAtKey", AnimInterpolation::Step, 3.0f, glm::vec4(10)},
                      CurveCase{"CubicMiddle", AnimInterpolation::CubicSpline, 2.0f, glm::vec4(5)},
                      CurveCase{"CubicEaseIn", AnimInterpolation::CubicSpline, 1.5f,
                                glm::vec4(10 * (3 * 0.0625f - 2 * 0.015625f))}),
    [](const auto& info) { return std::string(info.param.name); });

// Halfway between 10 and 50 degrees is 30. The negated b has a negative dot product with a;
// blending without allowing for that would take the long way and end at 210.
TEST(AnimationCurveTest, RotationsSlerpTheShortWayAndStayUnit) {
    const glm::quat a = glm::angleAxis(glm::radians(10.0f), glm::vec3(0, 1, 0));
    const glm::quat b = -glm::angleAxis(glm::radians(50.0f), glm::vec3(0, 1, 0));  // same turn
    auto c = Curve(AnimInterpolation::Linear, AnimTarget::Rotation, {0, 1},
                   {{a.x, a.y, a.z, a.w}, {b.x, b.y, b.z, b.w}});
    const glm::vec4 v = c.Evaluate(0.5f);
    // Curve values are stored x, y, z, w, but this constructor takes w first.
    const glm::quat q(v.w, v.x, v.y, v.z);
    EXPECT_NEAR(glm::length(v), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::degrees(glm::angle(q)), 30.0f, 1e-2f);
}

TEST(AnimationCurveTest, MalformedCurvesAreInvalid) {
    EXPECT_FALSE(Curve(AnimInterpolation::Linear, AnimTarget::Position, {}, {}).IsValid());
    EXPECT_FALSE(
        Curve(AnimInterpolation::Linear, AnimTarget::Position, {0, 1}, {glm::vec4(0)}).IsValid());
    EXPECT_FALSE(
        Curve(AnimInterpolation::Linear, AnimTarget::Position, {1, 0}, {glm::vec4(0), glm::vec4(1)})
            .IsValid());
    // Two values for two keys would do for a linear curve; a cubic one needs six.
    EXPECT_FALSE(Curve(AnimInterpolation::CubicSpline, AnimTarget::Position, {0, 1},
                       {glm::vec4(0), glm::vec4(1)})
                     .IsValid());
}

TEST(AnimationClipTest, IdleNamesAndLength) {
    EXPECT_TRUE(IsIdleClipName("Daiji"));
    EXPECT_TRUE(IsIdleClipName("IDLE"));
    EXPECT_FALSE(IsIdleClipName("idle2"));
    AnimationClip clip("a1");
    clip.curves.push_back(
        Curve(AnimInterpolation::Linear, AnimTarget::Scale, {0, 2}, {glm::vec4(1), glm::vec4(2)}));
    // The event lies after the last key at 2, so the length has to come from the event.
    clip.events.push_back({2.5f, "late", ""});
    clip.RecalculateLength();
    EXPECT_FLOAT_EQ(clip.length, 2.5f);
}

}  // namespace
}  // namespace engine
