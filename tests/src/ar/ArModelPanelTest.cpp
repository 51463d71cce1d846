// The AR model screen on the shell, with the real tracker finding and losing printed cards: a
// card brings its model onto it with its name and narration, losing it leaves the model in the
// fixed view (a model that follows the camera is made anew there, once it stood on its card for
// 0.2 s), where one finger turns it, a pinch sizes it within half and twice its table size and
// two fingers move it but never off the screen; taps play the animations in turn, never over
// one that plays; turning the phone moves the name and the canvas match; back closes the
// screen, its camera and its timers. On a colouring page the intro button follows the painting's
// reading of the page.
#include <gtest/gtest.h>

#include "ArModelShellFixture.h"
#include "engine/anim/Animator.h"
#include "engine/ar/ImageTargetNode.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Sprite.h"
#include "engine/core/Application.h"
#include "engine/core/SceneObject.h"
#include "engine/scene3d/Camera.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/app/MainPanel.h"
#include "src/app/Timing.h"
#include "src/ar/ARCoursePanel.h"
#include "src/ar/ARTrackingManager.h"
#include "src/ar/MagicPainting.h"

namespace orvella {
namespace {

class ArModelPanelTest : public testing::ArModelShellFixture {
protected:
    engine::SceneObject* Model() { return panel != nullptr ? panel->GetCurModel() : nullptr; }
    engine::SceneObject* Node(const std::string& card) {
        auto* node = ARTrackingManager::Instance().Target(card);
        return node != nullptr ? &node->GetSceneObject() : nullptr;
    }
    // Card `card` in view until its model stands on it.
    bool OnCard(const std::string& card) {
        return ShowCard(card) && harness.RunUntilDone([&] {
            return Model() != nullptr && panel->IsFound() && panel->CurrentModelId() == card;
        });
    }
    // The model shown by its column button, in the fixed view.
    bool Column(const std::string& id) {
        panel->found(id, nullptr);
        return harness.RunUntilDone(
            [&] { return Model() != nullptr && panel->CurrentModelId() == id; });
    }
    float Scale() { return Model()->GetTransform().LocalScale().x; }
    glm::vec3 ScreenPoint() {
        return engine::Camera::Main()->WorldToScreenPoint(Model()->GetTransform().Position());
    }
    // Two fingers from a and b, each moved by `by` in `steps` frames.
    void TwoFingers(glm::vec2 a, glm::vec2 b, glm::vec2 moveA, glm::vec2 moveB, int steps = 5) {
        harness.TouchBegin(0, a);
        harness.TouchBegin(1, b);
        harness.Step();
        for (int i = 1; i <= steps; ++i) {
            const float f = static_cast<float>(i) / static_cast<float>(steps);
            harness.TouchMove(0, a + moveA * f);
            harness.TouchMove(1, b + moveB * f);
            harness.Step();
        }
        harness.TouchEnd(0, a + moveA);
        harness.TouchEnd(1, b + moveB);
        harness.Step();
    }
};

TEST_F(ArModelPanelTest, ACardBringsItsModelOntoItAndLosingItLeavesTheModelInTheFixedView) {
    ASSERT_NE(Open(), nullptr);
    EXPECT_TRUE(Find("ARModelPanel/CenterPanel/scan")->ActiveInHierarchy());
    ASSERT_TRUE(OnCard("1")) << harness.Log().Text();

    // On its card at its start pose and table size, named, reading its name and introduction.
    engine::SceneObject* model = Model();
    EXPECT_EQ(model->Parent(), Node("1"));
    EXPECT_FLOAT_EQ(Scale(), 2.0f);
    EXPECT_NEAR(model->GetTransform().LocalPosition().y, 0.1f, 1e-5f);
    EXPECT_FALSE(Find("ARModelPanel/CenterPanel/scan")->ActiveInHierarchy());
    EXPECT_EQ(Find("ARModelPanel/CenterPanel/Text")->GetComponent<engine::Text>()->GetText(),
              "熊猫");
    EXPECT_TRUE(harness.RunUntilDone([&] { return panel->IsPlayingIntro(); }));
    EXPECT_TRUE(harness.RunUntilDone(
        [] { return AudioManager::Instance().GetSoundName().find("_1") != std::string::npos; }));

    // Lost: the same model stays, under the targets root at its fixed pose, the camera at its
    // place for it; the column slides back.
    ASSERT_TRUE(HideCard());
    EXPECT_TRUE(harness.RunUntilDone([&] { return !panel->IsFound(); }));
    EXPECT_EQ(Model(), model);
    EXPECT_EQ(model->Parent(), ARTrackingManager::Instance().GoTargets());
    EXPECT_NEAR(model->GetTransform().LocalEulerAngles().y, 180.0f, 0.01f);
    EXPECT_NEAR(engine::Camera::Main()->GetTransform().LocalPosition().z, -10.0f, 1e-4f);

    // The card again: the model goes back onto it, not made anew.
    ASSERT_TRUE(OnCard("1"));
    EXPECT_EQ(Model(), model);
    EXPECT_EQ(model->Parent(), Node("1"));
}

// The dinosaur follows the camera on its card and so is not in the column; losing its card
// makes it anew for the fixed view only once it stood there for 0.2 s after it was loaded.
TEST_F(ArModelPanelTest, AModelFollowingTheCameraIsMadeAnewWhenItsCardIsLostAfterAFifthOfASecond) {
    ASSERT_NE(Open(), nullptr);
    engine::SceneObject* buttons = Find("ARModelPanel/RightPanel/Scroll View/Viewport/buttons");
    ASSERT_TRUE(harness.RunUntilDone([&] { return buttons->Find("1") != nullptr; }));
    EXPECT_NE(buttons->Find("3"), nullptr);
    EXPECT_EQ(buttons->Find("2"), nullptr);

    for (const bool afterTimer : {false, true}) {
        SCOPED_TRACE(afterTimer ? "lost after 0.2 s" : "lost at once");
        ASSERT_TRUE(OnCard("2"));
        engine::SceneObject* onCard = Model();
        if (afterTimer) {
            ASSERT_TRUE(harness.RunUntilDone([&] { return panel->CanLost(); }));
        } else {
            ASSERT_FALSE(panel->CanLost());
        }
        panel->lost("2");  // as the tracker reports it
        ASSERT_TRUE(harness.RunUntilDone(
                        [&] {
                            return Model() != nullptr && Model() != onCard &&
                                   Model()->Parent() == ARTrackingManager::Instance().GoTargets();
                        },
                        afterTimer ? 10.0 : 0.5) == afterTimer);
        EXPECT_FALSE(panel->IsFound());
        EXPECT_EQ(Model()->Parent(), ARTrackingManager::Instance().GoTargets());
        harness.Step(2);
        EXPECT_EQ(Model() == onCard, !afterTimer);
        // The next round loads the dinosaur afresh, its card out of view until then.
        ASSERT_TRUE(HideCard());
        ASSERT_TRUE(Column("3"));
    }
}

TEST_F(ArModelPanelTest, InTheFixedViewAPinchSizesTheModelWithinHalfAndTwiceItsTableSize) {
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(Column("1"));  // table size 2
    // Pixels the fingers come closer (negative: apart), in order, and the size after each.
    struct Pinch {
        float closer;
        float scale;
    };
    for (const Pinch& p : {Pinch{10, 1.8f},    // 1.8 = 2 − 0.01 × 10 × 2
                           Pinch{100, 1.0f},   // asks −0.2: the lower bound, half of 2
                           Pinch{-50, 2.0f},   // 1 + 0.01 × 50 × 2
                           Pinch{-300, 4.0f},  // asks 8: the upper bound, twice 2
                           Pinch{5, 3.9f}}) {
        TwoFingers({500, 360}, {780, 360}, {p.closer / 2, 0}, {-p.closer / 2, 0});
        EXPECT_NEAR(Scale(), p.scale, 1e-3f) << p.closer;
    }

    // On its card the size is the card's business.
    ASSERT_TRUE(OnCard("1"));
    const float onCard = Scale();
    TwoFingers({500, 360}, {780, 360}, {50, 0}, {-50, 0});
    EXPECT_FLOAT_EQ(Scale(), onCard);
}

TEST_F(ArModelPanelTest, InTheFixedViewOneFingerTurnsAndTwoMoveTheModelButNeverOffTheScreen) {
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(Column("3"));
    const glm::vec3 cameraBefore = engine::Camera::Main()->GetTransform().Position();
    harness.Drag({400, 300}, {600, 300});
    EXPECT_GT(glm::distance(engine::Camera::Main()->GetTransform().Position(), cameraBefore), 0.1f);

    // Both fingers 100 pixels to the right: the model follows on screen.
    const glm::vec3 before = ScreenPoint();
    TwoFingers({600, 300}, {700, 300}, {100, 0}, {100, 0});
    EXPECT_NEAR(ScreenPoint().x - before.x, 100.0f, 2.0f);
    EXPECT_NEAR(ScreenPoint().y, before.y, 2.0f);

    // A drag that would take its centre off the right edge leaves it at its last place on screen.
    const glm::vec3 kept = Model()->GetTransform().Position();
    TwoFingers({700, 300}, {800, 300}, {900, 0}, {900, 0}, 1);
    EXPECT_LT(glm::distance(Model()->GetTransform().Position(), kept), 1e-4f);
}

TEST_F(ArModelPanelTest, TapsPlayTheAnimationsInTurnButNeverOverOneThatPlays) {
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(Column("1"));  // three animations
    auto* anim = Model()->GetComponentInChildren<engine::Animator>(true);
    ASSERT_NE(anim, nullptr);
    auto playing = [&] {
        const auto clips = anim->CurrentClips(0);
        return clips.empty() || !clips.front() ? std::string() : clips.front()->name;
    };
    std::vector<std::string> played;
    for (int tap = 0; tap < 4; ++tap) {
        ASSERT_TRUE(harness.RunUntilDone([&] { return panel->IsAnimIdle(); })) << tap;
        panel->PlayAnim();
        harness.Step();
        played.push_back(playing());
        panel->PlayAnim();  // while it plays: nothing
        harness.Step();
        EXPECT_EQ(playing(), played.back());
    }
    EXPECT_EQ(played, (std::vector<std::string>{"a1", "a2", "a3", "a1"}));
    EXPECT_EQ(panel->NextAnimIndex(), 2);
}

TEST_F(ArModelPanelTest, TurningThePhoneMovesTheNameAndTheCanvasMatch) {
    ASSERT_NE(Open(), nullptr);
    auto* name = engine::AsRectTransform(Find("ARModelPanel/CenterPanel/Text")->GetTransform());
    engine::CanvasScaler* scaler = GameManager::Instance().GetMainPanel()->CanvasScaler();
    struct Turn {
        engine::ScreenOrientation to;
        float nameY;
        float match;
    };
    using engine::ScreenOrientation;
    for (const Turn& t : {Turn{ScreenOrientation::Portrait, -80.0f, 0.5f},
                          Turn{ScreenOrientation::LandscapeLeft, -20.0f, 0.0f},
                          Turn{ScreenOrientation::LandscapeRight, -80.0f, 0.5f},
                          Turn{ScreenOrientation::LandscapeLeft, -20.0f, 0.0f}}) {
        engine::Screen::SetOrientation(t.to);
        harness.Step();
        EXPECT_FLOAT_EQ(name->AnchoredPosition().y, t.nameY) << static_cast<int>(t.to);
        EXPECT_FLOAT_EQ(scaler->MatchWidthOrHeight(), t.match) << static_cast<int>(t.to);
    }
}

// Back right after a model came in: the card list opens, the screen, camera and tracking go,
// the phone returns to landscape and the screen's 0.2 s timer goes with it.
TEST_F(ArModelPanelTest, BackClosesTheScreenItsCameraAndItsTimer) {
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(OnCard("1"));
    ASSERT_FALSE(panel->CanLost());
    panel->Back();
    EXPECT_NE(Find("ARCoursePanel"), nullptr);
    harness.Step(2);
    EXPECT_EQ(GameManager::Instance().GetARModelPanel(), nullptr);
    EXPECT_EQ(Find("ARModelPanel"), nullptr);
    EXPECT_EQ(ARTrackingManager::Instance().Session(), nullptr);
    EXPECT_EQ(engine::Screen::Orientation(), engine::ScreenOrientation::LandscapeLeft);
    EXPECT_FALSE(Timing::Instance().HasTimingEvent(ARModelPanel::CAN_LOST_TIMER));
    panel = nullptr;
    harness.StepSeconds(0.5);  // nothing fires into the closed screen
}

// The animal cards as colouring pages: the painting puts a page's model on it and reads its name
// and introduction.
class ColouringPageTest : public ArModelPanelTest {
protected:
    ColouringPageTest() { entryType = 2; }
    std::string IntroButtonSprite() {
        engine::SceneObject* button = Find("ARModelPanel/LeftPanel/intro_bt");
        auto* image = button != nullptr ? button->GetComponent<engine::Image>() : nullptr;
        return image != nullptr && image->sprite ? image->sprite->name : std::string();
    }
};

// The intro button shows what the painting reads: pause while the page's name and introduction
// are read, play once they have ended; a tap reads them again and a second tap stops them.
TEST_F(ColouringPageTest, TheIntroButtonFollowsThePagesNarration) {
    ASSERT_NE(Open(), nullptr);
    ASSERT_NE(panel->Painting(), nullptr);
    ASSERT_TRUE(ShowCard("1"));
    ASSERT_TRUE(harness.RunUntilDone([&] { return panel->IsPlayingIntro(); }))
        << harness.Log().Text();
    EXPECT_NE(panel->Painting()->Model(), nullptr);
    EXPECT_EQ(IntroButtonSprite(), engine::Resources::Load<engine::Sprite>("atlas/pause_bt")->name);
    ASSERT_TRUE(harness.RunUntilDone([&] { return !panel->IsPlayingIntro(); }));
    EXPECT_EQ(IntroButtonSprite(), engine::Resources::Load<engine::Sprite>("atlas/play_bt")->name);

    panel->PlayIntro(false);
    EXPECT_TRUE(panel->IsPlayingIntro());
    EXPECT_EQ(AudioManager::Instance().GetSoundName(), "name_1");
    panel->PlayIntro(false);
    EXPECT_FALSE(panel->IsPlayingIntro());
    EXPECT_FALSE(AudioManager::Instance().IsSoundPlaying());
    EXPECT_EQ(IntroButtonSprite(), engine::Resources::Load<engine::Sprite>("atlas/play_bt")->name);
}

}  // namespace
}  // namespace orvella
