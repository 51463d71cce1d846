// Field-of-view and orthographic-size tweens of the 3D camera.
#include <gtest/gtest.h>

#include "engine/testing/HeadlessHarness.h"
#include "engine/tween/CameraTweens.h"
#include "engine/tween/TweenShortcuts.h"

namespace engine {
namespace {

TEST(CameraTweens, FieldOfViewAndOrthographicSize) {
    HeadlessHarness h;
    auto* camera = h.CreateWith<Camera>("Main Camera");
    camera->fieldOfView = 60.0f;
    camera->orthographicSize = 5.0f;
    bool done = false;
    DoFieldOfView(*camera, 30.0f, 0.5f).SetEase(Ease::Linear).OnComplete([&] { done = true; });
    DoOrthoSize(*camera, 2.0f, 1.0f).SetEase(Ease::Linear);
    h.StepSeconds(0.25);
    // Halfway through 0.5 s, 60 has come down to 45. The tolerance of 1 is one frame's progress:
    // 30 degrees over 30 frames.
    EXPECT_NEAR(camera->fieldOfView, 45.0f, 1.0f);
    h.StepSeconds(0.3);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 30.0f);
    // In total 0.55 s of the 1 s have run: 5 - 3 × 0.55 = 3.35.
    EXPECT_NEAR(camera->orthographicSize, 5.0f - 3.0f * 0.55f, 0.1f);
    // Just the size tween is left to kill, as the finished field-of-view tween no longer counts.
    EXPECT_EQ(KillTweens(camera), 1);
    camera->GetSceneObject().Destroy();
    h.Step(2);
    EXPECT_EQ(TweenManager::Instance().ActiveCount(), 0u);
}

}  // namespace
}  // namespace engine
