// Eases, Catmull-Rom paths and tweens stepped on the simulated clock: endpoints, delays, loops,
// completion callbacks, kill by target and targets that are destroyed mid-tween.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/testing/HeadlessHarness.h"
#include "engine/tween/CatmullRom.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace engine {
namespace {

// Runs one table over the eases: both ends, one inner point, a time past the end, and the way back
// from name to ease.
TEST(Ease, EndpointsAndMidpoints) {
    struct Case {
        Ease ease;
        const char* name;
        float at;
        float value;
    };
    // Constants of the "back" curves. InBack at 0.5 is c3 × 0.125 - c1 × 0.25, about -0.088, and
    // OutBack mirrors it to about 1.088.
    const float c1 = 1.70158f, c3 = c1 + 1.0f;
    // InOutQuad and InOutCubic are sampled off centre because both give 0.5 at 0.5 and could not
    // be told apart there. InOutQuad at 0.25 is 2 × 0.25² = 0.125; InOutCubic at 0.75 is 1 - 0.5³
    // / 2 = 0.9375.
    const Case cases[] = {
        {Ease::Linear, "Linear", 0.5f, 0.5f},
        {Ease::InQuad, "InQuad", 0.5f, 0.25f},
        {Ease::OutQuad, "OutQuad", 0.5f, 0.75f},
        {Ease::InOutQuad, "InOutQuad", 0.25f, 0.125f},
        {Ease::InCubic, "InCubic", 0.5f, 0.125f},
        {Ease::OutCubic, "OutCubic", 0.5f, 0.875f},
        {Ease::InOutCubic, "InOutCubic", 0.75f, 0.9375f},
        {Ease::InCirc, "InCirc", 0.5f, 1.0f - std::sqrt(0.75f)},
        {Ease::OutCirc, "OutCirc", 0.5f, std::sqrt(0.75f)},
        {Ease::InBack, "InBack", 0.5f, c3 * 0.125f - c1 * 0.25f},           // dips below 0
        {Ease::OutBack, "OutBack", 0.5f, 1.0f - c3 * 0.125f + c1 * 0.25f},  // overshoots 1
        {Ease::InSine, "InSine", 0.5f, 1.0f - std::cos(3.14159265f / 4)},
        {Ease::OutQuart, "OutQuart", 0.5f, 1.0f - 0.0625f},
        {Ease::InExpo, "InExpo", 0.5f, std::pow(2.0f, -5.0f)},
        {Ease::OutBounce, "OutBounce", 0.5f, 0.765625f},
        {Ease::InOutElastic, "InOutElastic", 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tolerance is tight enough to matter for InExpo: its power of two would give 2^-10,
        // about 0.001, at 0, so the end has to be met exactly.
        EXPECT_NEAR(Evaluate(c.ease, 0.0f), 0.0f, 1e-5);
        EXPECT_NEAR(Evaluate(c.ease, 1.0f), 1.0f, 1e-5);
        EXPECT_NEAR(Evaluate(c.ease, c.at), c.value, 1e-4);
        EXPECT_EQ(EaseFromName(c.name), c.ease);
        // Outside [0, 1] the curve holds its ends.
        EXPECT_NEAR(Evaluate(c.ease, 2.0f), 1.0f, 1e-5);
    }
    // An unknown name falls back to the default ease and does not fail.
    EXPECT_EQ(EaseFromName("nonsense"), Ease::OutQuad);
    EXPECT_EQ(DEFAULT_EASE, Ease::OutQuad);
}

TEST(CatmullRom, PassesThroughItsPoints) {
    const std::vector<glm::vec3> points = {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 1}};
    CatmullRomPath path(points, 8);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        SCOPED_TRACE(i);
        // Span i runs from point i to point i + 1, so four points make three spans and the loop
        // stops one short.
        const glm::vec3 a = path.SpanPoint(i, 0.0f), b = path.SpanPoint(i, 1.0f);
        EXPECT_NEAR(glm::distance(a, points[i]), 0.0f, 1e-5);
        EXPECT_NEAR(glm::distance(b, points[i + 1]), 0.0f, 1e-5);
    }
    EXPECT_NEAR(glm::distance(path.PointAt(0.0f), points.front()), 0.0f, 1e-5);
    EXPECT_NEAR(glm::distance(path.PointAt(1.0f), points.back()), 0.0f, 1e-5);
    // Neighbouring spans share their end sample, so 3 × 8 steps need one extra sample for the last
    // point.
    EXPECT_EQ(path.Samples().size(), 3u * 8u + 1u);  // resolution samples per span
    // Longer than the straight line through the points, as a curve must be.
    float chord = 0.0f;
    // Each of the three straight pieces is the square root of 5 long, about 6.71 together. The
    // check below allows 0.001 for rounding.
    for (std::size_t i = 1; i < points.size(); ++i)
        chord += glm::distance(points[i - 1], points[i]);
    EXPECT_GE(path.Length(), chord - 1e-3f);
    // Constant speed: halfway along the length is not the second point's parameter.
    const glm::vec3 mid = path.PointAt(0.5f);
    EXPECT_GT(glm::distance(mid, points[1]), 0.1f);
    // Degenerate paths do not fail.
    EXPECT_TRUE(CatmullRomPath({}, 10).Empty());
    const std::vector<glm::vec3> one = {{5, 5, 5}};
    // With a single point, neither a resolution of 0 nor the parameter matters: the answer is that
    // point.
    EXPECT_EQ(CatmullRomPath(one, 0).PointAt(0.7f), glm::vec3(5, 5, 5));
}

class TweenTest : public ::testing::Test {
protected:
    // The manager is a singleton that outlives the test, so leftover tweens would be stepped by
    // the next one. Their callbacks hold references to locals of a test body that has already
    // returned.
    void TearDown() override { TweenManager::Instance().KillAll(); }
    HeadlessHarness h;  // 60 frames a second
};

TEST_F(TweenTest, MovesFromWhereItIsToTheEndOnTime) {
    SceneObject* o = h.CreateObject("o");
    o->GetTransform().SetLocalPosition({2, 0, 0});
    int completed = 0;
    DoLocalMoveX(o->GetTransform(), 12.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] {
        ++completed;
    });
    h.StepSeconds(0.5);
    // Halfway from 2 to 12 is 7. One frame moves 10 / 60, about 0.17, so 0.2 allows for being a
    // frame off.
    EXPECT_NEAR(o->GetTransform().LocalPosition().x, 7.0f, 0.2f);
    EXPECT_EQ(completed, 0);
    // Goes 0.05 s past the end, so the result does not hang on how the last frame rounds.
    h.StepSeconds(0.55);
    EXPECT_FLOAT_EQ(o->GetTransform().LocalPosition().x, 12.0f);
    EXPECT_EQ(completed, 1);
    h.StepSeconds(1.0);
    EXPECT_EQ(completed, 1);  // once only

    // The default ease (out-quad) is ahead of linear halfway.
    DoLocalMoveX(o->GetTransform(), 22.0f, 1.0f);
    h.StepSeconds(0.5);
    // Out-quad at 0.5 is 0.75, so 7.5 of the 10 units are done; linear would be at 17, outside the
    // tolerance.
    EXPECT_NEAR(o->GetTransform().LocalPosition().x, 12.0f + 7.5f, 0.3f);
}

TEST_F(TweenTest, DelayLoopsAndRelative) {
    SceneObject* o = h.CreateObject("o");
    Transform& t = o->GetTransform();
    bool done = false;
    // Start values are read after the delay, so it continues from a value set meanwhile.
    DoScale(t, 3.0f, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear).OnComplete([&] { done = true; });
    // Set after the tween is created but before its delay ends, so it has to start from 2 and not
    // from the scale at creation.
    t.SetLocalScale(glm::vec3(2.0f));
    h.StepSeconds(0.45);
    EXPECT_FLOAT_EQ(t.LocalScale().x, 2.0f);
    h.StepSeconds(0.3);
    // At 0.75 s the delay has used 0.5 s and the play is halfway through its own 0.5 s: 2.5
    // between 2 and 3.
    EXPECT_NEAR(t.LocalScale().x, 2.5f, 0.1f);
    h.StepSeconds(0.3);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(t.LocalScale().x, 3.0f);

    // Restart loops: two plays of 0.5 s from the start value each time.
    t.SetLocalPosition({0, 0, 0});
    int loopsDone = 0;
    // Relative means the 1 is added to the start value. OnComplete belongs to the whole run of two
    // plays, which is why the counter ends at 1.
    DoLocalMoveY(t, 1.0f, 0.5f).SetLoops(2).SetEase(Ease::Linear).SetRelative().OnComplete([&] {
        ++loopsDone;
    });
    h.StepSeconds(0.75);
    EXPECT_NEAR(t.LocalPosition().y, 0.5f, 0.05f);  // halfway through the second play
    h.StepSeconds(0.3);
    EXPECT_EQ(loopsDone, 1);
    // A second play that carried on from the first would end at 2; restarting from 0 ends at 1.
    EXPECT_FLOAT_EQ(t.LocalPosition().y, 1.0f);

    // Endless loops never complete; killing them stops them where they are.
    bool endlessDone = false;
    DoLocalMoveZ(t, 5.0f, 0.2f).SetLoops(-1).OnComplete([&] { endlessDone = true; });
    // Ten plays of 0.2 s, enough for a completion to show if a single play could trigger it.
    h.StepSeconds(2.0);
    EXPECT_FALSE(endlessDone);
    EXPECT_TRUE(TweenManager::Instance().IsTweening(&t));
    EXPECT_EQ(KillTweens(&t), 1);
    // Read after the kill and compared half a second later, so a tween that still ran would show
    // as movement.
    const float z = t.LocalPosition().z;
    h.StepSeconds(0.5);
    EXPECT_FLOAT_EQ(t.LocalPosition().z, z);
    EXPECT_FALSE(endlessDone);
}

TEST_F(TweenTest, KillByTargetLeavesOtherTargetsRunning) {
    SceneObject* a = h.CreateObject("a");
    SceneObject* b = h.CreateObject("b");
    bool aDone = false, bDone = false, aKilledComplete = false;
    DoMoveX(a->GetTransform(), 10.0f, 1.0f).OnComplete([&] { aDone = true; });
    DoMoveY(a->GetTransform(), 10.0f, 1.0f);
    DoMoveX(b->GetTransform(), 10.0f, 1.0f).OnComplete([&] { bDone = true; });
    h.StepSeconds(0.2);
    // The return value counts the tweens removed: the X and the Y move of "a", while the one on
    // "b" goes on.
    EXPECT_EQ(KillTweens(&a->GetTransform()), 2);
    h.StepSeconds(1.0);
    EXPECT_FALSE(aDone);
    EXPECT_TRUE(bDone);
    // Stopped at 0.2 s, where out-quad has reached 1 - 0.8² = 0.36, so x stays near 3.6.
    EXPECT_LT(a->GetTransform().Position().x, 10.0f);
    // Killing with complete jumps to the end and runs the callback.
    DoMoveX(a->GetTransform(), 20.0f, 1.0f).OnComplete([&] { aKilledComplete = true; });
    // A single frame of a 1 s move, so reaching 20 below is the work of the kill and not of time.
    h.Step();
    KillTweens(&a->GetTransform(), true);
    EXPECT_TRUE(aKilledComplete);
    EXPECT_FLOAT_EQ(a->GetTransform().Position().x, 20.0f);
    // The object stands for its components.
    DoMoveX(b->GetTransform(), 30.0f, 1.0f);
    auto* group = b->AddComponent<CanvasGroup>();
    DoFade(*group, 0.0f, 1.0f);
    EXPECT_TRUE(TweenManager::Instance().IsTweening(b));
    // One tween targets the transform of "b" and the other its CanvasGroup; passing the object
    // finds both.
    EXPECT_EQ(KillTweens(b), 2);
    EXPECT_FALSE(TweenManager::Instance().IsTweening(b));
}

TEST_F(TweenTest, DestroyedTargetsTweensDieWithIt) {
    SceneObject* o = h.CreateObject("o");
    // Later tweens must use the reference returned here, because the RectTransform takes the place
    // of the plain transform.
    auto& rt = o->ReplaceTransform<RectTransform>();
    auto* group = o->AddComponent<CanvasGroup>();
    bool completed = false;
    DoAnchorPosX(rt, 100.0f, 1.0f).OnComplete([&] { completed = true; });
    DoFade(*group, 0.0f, 1.0f).OnComplete([&] { completed = true; });
    // Destroys the target midway. The 1.5 s that follow exceed the 0.7 s left, so a surviving
    // tween would finish and set the flag.
    h.StepSeconds(0.3);
    o->Destroy();
    h.StepSeconds(1.5);  // stepping a dead target would be a use-after-free under ASan
    EXPECT_FALSE(completed);
    EXPECT_EQ(TweenManager::Instance().ActiveCount(), 0u);
}

TEST_F(TweenTest, UiAndPathTweensReachTheirEnds) {
    SceneObject* o = h.CreateObject("o");
    auto& rt = o->ReplaceTransform<RectTransform>();
    auto* group = o->AddComponent<CanvasGroup>();
    DoAnchorPosY(rt, -150.0f, 0.5f).SetEase(Ease::Linear);
    DoFade(*group, 0.25f, 0.5f);
    const std::vector<glm::vec3> points = {{0, 1, 0}, {2, 1, 0}, {2, 3, 4}};
    SceneObject* mover = h.CreateObject("mover");
    DoPath(mover->GetTransform(), points, 1.0f, 12);
    float seen = 0.0f;
    // This tween has no target object; each step hands the value to the callback, and the last
    // call must deliver exactly 8.
    DoValue(0.0f, 8.0f, 0.5f, [&](float v) { seen = v; });
    // Outlasts the longest tween here, the 1 s path, so the end values can be compared closely.
    h.StepSeconds(1.1);
    EXPECT_FLOAT_EQ(rt.AnchoredPosition().y, -150.0f);
    EXPECT_FLOAT_EQ(group->alpha, 0.25f);
    EXPECT_NEAR(glm::distance(mover->GetTransform().Position(), points.back()), 0.0f, 1e-4);
    EXPECT_FLOAT_EQ(seen, 8.0f);
    bool called = false;
    DelayedCall(0.3f, [&] { called = true; });
    h.StepSeconds(0.25);
    EXPECT_FALSE(called);
    // The total is now 0.35 s, past the 0.3 s delay that 0.25 s had not reached.
    h.StepSeconds(0.1);
    EXPECT_TRUE(called);
}

}  // namespace
}  // namespace engine
