// The model screen on the shell with real bundles: background scene, a glTF model with idle and
// three animations, name and intro clips. Opening (name with pinyin line, the course's function
// buttons, narration name then intro), taps on the body cycling the animations and ignored during
// one, the next-model cool-down and wrap-around, the idle turn after 20 s, and back. With the
// remote: its layout (no back button, no body tap, the key tip), the focus on the column and the
// spoken button names, held arrows turning the camera, knowledge pages by keys, up/down/back
// closing functions before back leaves, the next-model button by OK, and a direct launch's back.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "ModelShellFixture.h"
#include "engine/anim/Animator.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Template.h"
#include "engine/core/Application.h"
#include "engine/scene3d/Camera.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/app/WindowManager.h"
#include "src/content/ConfigCatalog.h"
#include "src/content/ConfigManager.h"
#include "src/content/ContentDecoders.h"
#include "src/content/ResourceManager.h"
#include "src/model/CameraController.h"
#include "src/model/KnowPointPanel.h"
#include "src/model/ModelComponents.h"
#include "src/model/ModelPanel.h"
#include "src/net/Constant.h"
#include "src/net/UserInfoManager.h"
#include "tools/bundle-writer/BundleWriter.h"

namespace orvella {
namespace {

std::string TextOf(engine::SceneObject* o) {
    auto* t = o != nullptr ? o->GetComponent<engine::Text>() : nullptr;
    return t != nullptr ? t->GetText() : "<none>";
}

class ModelPanelTest : public testing::ModelShellFixture {
protected:
    std::string State(ModelPanel* p) {
        auto* a = engine::Animator::FindInHierarchy(*p->GetCurModel());
        return a != nullptr ? a->CurrentStateName() : "<none>";
    }
};

TEST_F(ModelPanelTest, OpensWithSceneModelPinyinNameButtonsAndNarration) {
    ModelPanel* p = Open("1");
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->GetScenes(), nullptr);
    EXPECT_EQ(p->GetCurModel()->Parent(), p->GetScenes());
    EXPECT_TRUE(Active("ModelPanel/NamePanel/pinyin"));
    EXPECT_FALSE(Active("ModelPanel/NamePanel/Text"));
    EXPECT_EQ(Find("ModelPanel/NamePanel/pinyin/Text")->GetComponent<engine::Text>()->GetText(),
              "熊猫");
    // Codes 4 and 1: anim and food besides intro and knowledge; the column fits two more.
    const std::string buttons = "ModelPanel/RightPanel/functionBts/buttons/";
    for (const char* on : {"intro_bt", "know_bt", "anim_bt", "food_bt"}) {
        EXPECT_TRUE(Active(buttons + on)) << on;
    }
    for (const char* off : {"size_bt", "change_bt", "story_bt", "structure_bt"}) {
        EXPECT_FALSE(Active(buttons + off)) << off;
    }
    auto* bg =
        engine::AsRectTransform(Find("ModelPanel/RightPanel/functionBts/bg")->GetTransform());
    EXPECT_FLOAT_EQ(bg->SizeDelta().y, 440.0f);
    // The name, then the introduction.
    ASSERT_TRUE(harness.RunUntilDone([&] { return p->IsPlayingIntro(); }));
    EXPECT_EQ(AudioManager::Instance().GetSoundName(), "name_1");
    ASSERT_TRUE(
        harness.RunUntilDone([&] { return AudioManager::Instance().GetSoundName() == "intro_1"; }));
}

TEST_F(ModelPanelTest, BodyTapsCycleTheAnimationsAndATapDuringOneIsIgnored) {
    ModelPanel* p = Open("1");
    ASSERT_NE(p, nullptr);
    const glm::vec2 centre(640, 360);
    std::vector<std::string> played;
    for (int i = 0; i < 4; ++i) {
        harness.Tap(centre);
        harness.Step();
        played.push_back(State(p));
        harness.Tap(centre);  // during the animation: ignored
        harness.Step();
        EXPECT_EQ(State(p), played.back());
        ASSERT_TRUE(harness.RunUntilDone([&] { return p->IsAnimIdle(); }));
    }
    EXPECT_EQ(played, (std::vector<std::string>{"a1", "a2", "a3", "a1"}));
}

TEST_F(ModelPanelTest, NextModelWrapsAroundAndCoolsDown) {
    ModelPanel* p = Open("1");
    ASSERT_NE(p, nullptr);
    Press("ModelPanel/CenterPanel/nextAnim");
    harness.Step();
    EXPECT_EQ(p->GetCurModelInfo()->Id, "2");
    Press("ModelPanel/CenterPanel/nextAnim");  // within 0.5 s
    harness.Step();
    EXPECT_TRUE(harness.Log().Contains("TOAST: 哎呀，你按得的太快啦，让我喘口气吧~"));
    EXPECT_EQ(p->GetCurModelInfo()->Id, "2");
    ASSERT_TRUE(harness.RunUntilDone([&] { return p->GetCurModel() != nullptr; }));
    EXPECT_FALSE(Active("ModelPanel/NamePanel/pinyin"));
    EXPECT_EQ(Find("ModelPanel/NamePanel/Text")->GetComponent<engine::Text>()->GetText(),
              "Elephant\n大象");
    harness.StepSeconds(0.6);
    Press("ModelPanel/CenterPanel/nextAnim");
    ASSERT_TRUE(harness.RunUntilDone([&] { return p->GetCurModel() != nullptr; }));
    EXPECT_EQ(p->GetCurModelInfo()->Id, "1");  // after the last, the first
    ASSERT_TRUE(
        harness.RunUntilDone([&] { return AudioManager::Instance().GetSoundName() == "name_1"; }));
}

TEST_F(ModelPanelTest, TheCameraTurnsAfterTwentyIdleSecondsAndBackLeavesToTheSelection) {
    ModelPanel* p = Open("1");
    ASSERT_NE(p, nullptr);
    engine::Transform& cam = engine::Camera::Main()->GetTransform();
    p->NoOperaTimer = 0.0f;
    const float yaw0 = cam.LocalEulerAngles().y;
    harness.StepSeconds(19.5);
    EXPECT_NEAR(cam.LocalEulerAngles().y, yaw0, 1e-3);
    harness.StepSeconds(1.0);
    EXPECT_GT(std::fmod(cam.LocalEulerAngles().y - yaw0 + 360.0f, 360.0f), 5.0f);

    p->Back();
    harness.Step(2);
    EXPECT_EQ(Find("ModelPanel"), nullptr);
    EXPECT_EQ(Find("BgScenes"), nullptr);
    EXPECT_NE(Find("ModelSelectPanel"), nullptr);
}

TEST_F(ModelPanelTest, KnowledgePagesOpenOnPageOneAndStepSwipeAndClamp) {
    ModelPanel* p = Open("1");
    ASSERT_NE(p, nullptr);
    // The pages read nothing until their sounds are in, and the model's narration starts when
    // its clips are in: wait for both, as a child would.
    ASSERT_TRUE(harness.RunUntilDone([&] {
        return p->IsPlayingIntro() &&
               ResourceManager::Instance().IsOpen("course/animal/sounds/knowpoint/1");
    }));
    harness.Step();
    Press("ModelPanel/RightPanel/functionBts/buttons/know_bt");
    harness.Step();
    auto* know = Find("ModelPanel/CenterPanel/KnowPointPanel")->GetComponent<KnowPointPanel>();
    ASSERT_NE(know, nullptr);
    ASSERT_TRUE(know->GetSceneObject().ActiveSelf());
    EXPECT_TRUE(p->IsFunctionOpen("know"));
    EXPECT_EQ(know->PageCount(), 3);
    EXPECT_EQ(know->CurrentPage(), 1);
    EXPECT_EQ(AudioManager::Instance().GetSoundName(), "1");
    const std::string base = "ModelPanel/CenterPanel/KnowPointPanel/";
    auto grid = [&] {
        return engine::AsRectTransform(Find(base + "Scroll View/Viewport/content")->GetTransform())
            ->AnchoredPosition()
            .x;
    };
    auto interactable = [&](const char* arrow) {
        return Find(base + "arrow/" + arrow)->GetComponent<engine::Button>()->interactable;
    };
    EXPECT_FALSE(interactable("arrowLeft"));
    EXPECT_EQ(TextOf(Find(base + "Scroll View/Viewport/content/2/Text")), "熊猫会爬树");

    // Page 1 to page 3 takes 2 × 1280 / 4000 = 0.64 s.
    know->center(3, false);
    harness.StepSeconds(0.55);
    EXPECT_EQ(know->CurrentPage(), 1);
    harness.StepSeconds(0.15);
    EXPECT_EQ(know->CurrentPage(), 3);
    EXPECT_FLOAT_EQ(grid(), -2560.0f);
    EXPECT_EQ(AudioManager::Instance().GetSoundName(), "3");
    EXPECT_FALSE(interactable("arrowRight"));
    know->SetChooseTarget(false);  // past the last page: only clamps
    harness.StepSeconds(0.5);
    EXPECT_EQ(know->CurrentPage(), 3);
    EXPECT_FLOAT_EQ(grid(), -2560.0f);

    // A short swipe snaps back; a longer one to the right goes one page back.
    know->OnDragBegin({600, 300});
    know->OnDragEnd({650, 300});
    harness.StepSeconds(0.3);
    EXPECT_EQ(know->CurrentPage(), 3);
    know->OnDragBegin({600, 300});
    know->OnDragEnd({800, 300});
    harness.StepSeconds(0.5);
    EXPECT_EQ(know->CurrentPage(), 2);

    p->CloseAllFunctions();
    EXPECT_FALSE(know->GetSceneObject().ActiveSelf());
    EXPECT_FALSE(p->IsFunctionOpen("know"));

    // The next model has one point: one page and one dot are left.
    p->NextModels();
    harness.Step(2);
    auto count = [&](const std::string& path) {
        int n = 0;
        for (auto* c : Find(path)->Children()) n += c->ActiveSelf() ? 1 : 0;
        return n;
    };
    EXPECT_EQ(count(base + "Scroll View/Viewport/content"), 1);
    EXPECT_EQ(count(base + "dot"), 1);
}

// ---- Remote control ----

class ModelPanelRemoteTest : public ModelPanelTest {
protected:
    void SetUp() override {
        ModelPanelTest::SetUp();
        GameManager::Instance().RemoteControl = true;
        for (const char* name : {"intro_bt", "know_bt", "anim_bt", "food_bt", "tooQuick"}) {
            WriteWav(std::string("sounds/game/") + name + ".wav", 0.3);
        }
    }
    void TearDown() override {
        GameManager& game = GameManager::Instance();
        game.RemoteControl = false;
        game.Signal = SignalType::tarv;
        game.DirectlyName.clear();
        user.DirectlyOpen = false;
        ModelPanelTest::TearDown();
    }
    // The screen with its key listeners in (they come 0.5 s after opening) and its narration
    // (name and intro clip, 0.6 s) begun. The clips' bundles load on workers, so the narration
    // is waited for on the wall clock, not a count of frames.
    ModelPanel* OpenWithKeys(const std::string& modelId) {
        ModelPanel* p = Open(modelId);
        if (p == nullptr) return nullptr;
        EXPECT_TRUE(harness.RunUntilDone([&] { return p->IsPlayingIntro(); }));
        harness.StepSeconds(0.6);
        return p;
    }
    engine::SceneObject* Focused() {
        return engine::EventSystem::Current()->CurrentSelectedSceneObject();
    }
    std::string FocusedName() {
        engine::SceneObject* f = Focused();
        return f != nullptr ? f->Name() : "<none>";
    }
    float Yaw() { return engine::Camera::Main()->GetTransform().LocalEulerAngles().y; }
    static constexpr const char* BUTTONS = "ModelPanel/RightPanel/functionBts/buttons/";
};

TEST_F(ModelPanelRemoteTest, TheRemoteLayoutHasNoBackButtonNoBodyTapAndShowsTheKeyTip) {
    ModelPanel* p = OpenWithKeys("1");
    ASSERT_NE(p, nullptr);
    auto* name = engine::AsRectTransform(Find("ModelPanel/NamePanel")->GetTransform());
    EXPECT_EQ(name->AnchoredPosition(), glm::vec2(30, -130));
    EXPECT_FALSE(Active("ModelPanel/back"));
    EXPECT_TRUE(Active("ModelPanel/BottomPanel/tipPanel"));
    EXPECT_TRUE(Active("ModelPanel/CenterPanel/nextAnim"));
    harness.Tap(glm::vec2(640, 360));  // on the body
    harness.Step();
    EXPECT_TRUE(p->IsAnimIdle());
    EXPECT_EQ(p->CurAnimIndex(), 1);

    // The tip hides while a function is open.
    Press(std::string(BUTTONS) + "know_bt");
    harness.Step();
    EXPECT_FALSE(Active("ModelPanel/BottomPanel/tipPanel"));
    p->CloseAllFunctions();
    EXPECT_TRUE(Active("ModelPanel/BottomPanel/tipPanel"));
}

TEST_F(ModelPanelRemoteTest, OnVovozazezTheRemoteHasNoNextModelButton) {
    GameManager::Instance().Signal = SignalType::vovozazez;
    ASSERT_NE(Open("1"), nullptr);
    EXPECT_FALSE(Active("ModelPanel/CenterPanel/nextAnim"));
}

TEST_F(ModelPanelRemoteTest, TheFocusStartsOnTheFirstButtonAndSpeaksNamesOnlyWithoutNarration) {
    ModelPanel* p = OpenWithKeys("1");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(FocusedName(), "intro_bt");
    EXPECT_FLOAT_EQ(Focused()->GetTransform().LocalScale().x, 1.1f);
    ASSERT_TRUE(p->IsPlayingIntro());

    harness.TapKey(engine::KeyCode::Down);
    EXPECT_EQ(FocusedName(), "know_bt");
    EXPECT_NE(AudioManager::Instance().GetSoundName(), "know_bt");  // the narration goes on
    harness.TapKey(engine::KeyCode::Up);
    ASSERT_EQ(FocusedName(), "intro_bt");
    harness.TapKey(engine::KeyCode::Return);  // presses the intro button: stops the narration
    EXPECT_FALSE(p->IsPlayingIntro());
    harness.TapKey(engine::KeyCode::Down);
    EXPECT_EQ(FocusedName(), "know_bt");
    EXPECT_EQ(AudioManager::Instance().GetSoundName(), "know_bt");
    EXPECT_FLOAT_EQ(Find(std::string(BUTTONS) + "intro_bt")->GetTransform().LocalScale().x, 1.0f);
}

TEST_F(ModelPanelRemoteTest, HeldArrowsTurnTheCameraThreeDegreesAFrameUnlessAFunctionIsOpen) {
    ModelPanel* p = OpenWithKeys("1");
    ASSERT_NE(p, nullptr);
    auto turnWhileHeld = [&](engine::KeyCode key) {
        const float before = Yaw();
        harness.KeyDown(key);
        harness.Step(10);
        harness.KeyUp(key);
        harness.Step();
        return std::remainder(Yaw() - before, 360.0f);
    };
    p->NoOperaTimer = 5.0f;
    EXPECT_NEAR(turnWhileHeld(engine::KeyCode::Left), -30.0f, 0.1f);
    EXPECT_LT(p->NoOperaTimer, 0.1f);  // a key is an action
    EXPECT_NEAR(turnWhileHeld(engine::KeyCode::Right), 30.0f, 0.1f);
    EXPECT_EQ(FocusedName(), "intro_bt");  // turning does not carry the focus off the column

    Press(std::string(BUTTONS) + "know_bt");
    harness.Step();
    ASSERT_TRUE(p->IsInFunctions());
    EXPECT_NEAR(turnWhileHeld(engine::KeyCode::Right), 0.0f, 1e-3);
}

TEST_F(ModelPanelRemoteTest, ClosingGrowthChangesRefocusesItsButtonAndAStoryLetsTheCameraTurn) {
    ModelPanel* p = Open("1", "7");
    ASSERT_NE(p, nullptr);
    harness.StepSeconds(0.6);
    Press(std::string(BUTTONS) + "change_bt");
    harness.Step();
    ASSERT_TRUE(p->IsFunctionOpen("3"));
    ASSERT_NE(FocusedName(), "change_bt");
    harness.TapKey(engine::KeyCode::Up);  // closes the function
    EXPECT_FALSE(p->IsFunctionOpen("3"));
    EXPECT_EQ(FocusedName(), "change_bt");
    EXPECT_FLOAT_EQ(Focused()->GetTransform().LocalScale().x, 1.1f);

    // A story is a function, but the camera still turns while it plays.
    Press(std::string(BUTTONS) + "story_bt");
    harness.Step();
    ASSERT_TRUE(p->IsFunctionOpen("5"));
    const float before = Yaw();
    harness.KeyDown(engine::KeyCode::Right);
    harness.Step(5);
    harness.KeyUp(engine::KeyCode::Right);
    harness.Step();
    EXPECT_NEAR(std::remainder(Yaw() - before, 360.0f), 15.0f, 0.1f);
}

TEST_F(ModelPanelRemoteTest, KnowledgePagesStepWithLeftAndRightAndOkReadsThePageAgain) {
    ModelPanel* p = OpenWithKeys("1");
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(harness.RunUntilDone(
        [&] { return ResourceManager::Instance().IsOpen("course/animal/sounds/knowpoint/1"); }));
    auto* know = Find("ModelPanel/CenterPanel/KnowPointPanel")->GetComponent<KnowPointPanel>();
    harness.TapKey(engine::KeyCode::Down);
    ASSERT_EQ(FocusedName(), "know_bt");
    harness.TapKey(engine::KeyCode::Return);
    ASSERT_TRUE(p->IsFunctionOpen("know"));
    EXPECT_EQ(know->CurrentPage(), 1);
    EXPECT_EQ(AudioManager::Instance().GetSoundName(), "1");
    // Under the remote the pages have no close button and the arrow buttons do nothing.
    const std::string panel = "ModelPanel/CenterPanel/KnowPointPanel/";
    EXPECT_FALSE(Active(panel + "Scroll View/Viewport/content/1/back"));
    Press(panel + "arrow/arrowRight");
    harness.StepSeconds(0.4);
    EXPECT_EQ(know->CurrentPage(), 1);

    // Three pages: right, right, right (refused at the last page: nothing is read), left.
    struct Step {
        engine::KeyCode key;
        int page;
        bool reads;
    };
    for (const Step s :
         {Step{engine::KeyCode::Right, 2, true}, Step{engine::KeyCode::Right, 3, true},
          Step{engine::KeyCode::Right, 3, false}, Step{engine::KeyCode::Left, 2, true}}) {
        AudioManager::Instance().StopAllSound();
        harness.TapKey(s.key);
        harness.StepSeconds(0.4);
        EXPECT_EQ(know->CurrentPage(), s.page);
        if (s.reads) {
            EXPECT_EQ(AudioManager::Instance().GetSoundName(), std::to_string(s.page));
        } else {
            EXPECT_FALSE(AudioManager::Instance().IsSoundPlaying());
        }
    }
    AudioManager::Instance().StopAllSound();
    harness.TapKey(engine::KeyCode::Return);
    EXPECT_TRUE(AudioManager::Instance().IsSoundPlaying());
    EXPECT_EQ(AudioManager::Instance().GetSoundName(), "2");

    // Back closes the pages first, then leaves the screen.
    harness.TapKey(engine::KeyCode::Escape);
    EXPECT_FALSE(p->IsFunctionOpen("know"));
    EXPECT_FALSE(know->GetSceneObject().ActiveSelf());
    EXPECT_NE(Find("ModelPanel"), nullptr);
    harness.TapKey(engine::KeyCode::Escape);
    harness.Step();
    EXPECT_EQ(Find("ModelPanel"), nullptr);
    EXPECT_NE(Find("ModelSelectPanel"), nullptr);
}

TEST_F(ModelPanelRemoteTest, UpAndDownCloseAnOpenFunction) {
    ModelPanel* p = OpenWithKeys("1");
    ASSERT_NE(p, nullptr);
    for (const engine::KeyCode key : {engine::KeyCode::Up, engine::KeyCode::Down}) {
        Press(std::string(BUTTONS) + "food_bt");
        harness.Step();
        ASSERT_TRUE(p->IsFunctionOpen("1"));
        harness.TapKey(key);
        EXPECT_FALSE(p->IsFunctionOpen("1")) << static_cast<int>(key);
        EXPECT_NE(Find("ModelPanel"), nullptr);
    }
}

TEST_F(ModelPanelRemoteTest, OkOnTheNextButtonMovesOnWithItsCoolDown) {
    // Model 2 has no bundle: the screen stays without a model, and the focus stays on the
    // button, so the second press is surely within the cool-down.
    std::filesystem::remove(root + "course/animal/models/2.assetbundle");
    ModelPanel* p = OpenWithKeys("1");
    ASSERT_NE(p, nullptr);
    // Down the column and past its last button.
    for (int i = 0; i < 6 && FocusedName() != "nextAnim"; ++i)
        harness.TapKey(engine::KeyCode::Down);
    ASSERT_EQ(FocusedName(), "nextAnim");
    harness.TapKey(engine::KeyCode::Up);  // back to the last shown button, and down again
    EXPECT_EQ(FocusedName(), "food_bt");
    harness.TapKey(engine::KeyCode::Down);
    ASSERT_EQ(FocusedName(), "nextAnim");
    harness.TapKey(engine::KeyCode::Return);
    EXPECT_EQ(p->GetCurModelInfo()->Id, "2");
    harness.TapKey(engine::KeyCode::Return);
    EXPECT_TRUE(harness.Log().Contains("TOAST: 哎呀，你按得的太快啦，让我喘口气吧~"));
    EXPECT_EQ(AudioManager::Instance().GetOtherSoundName(), "tooQuick");
    EXPECT_EQ(p->GetCurModelInfo()->Id, "2");

    harness.StepSeconds(0.6);
    ASSERT_EQ(FocusedName(), "nextAnim");
    harness.TapKey(engine::KeyCode::Return);
    EXPECT_EQ(p->GetCurModelInfo()->Id, "1");
    ASSERT_TRUE(harness.RunUntilDone([&] { return p->GetCurModel() != nullptr; }));
    harness.Step();
    EXPECT_EQ(FocusedName(), "intro_bt");  // a new model puts the focus back on the column
}

TEST_F(ModelPanelRemoteTest, BackOnADirectlyLaunchedScreenAsksBeforeQuitting) {
    user.DirectlyOpen = true;
    GameManager::Instance().DirectlyName = "ModelPanel";
    ASSERT_NE(OpenWithKeys("1"), nullptr);
    harness.TapKey(engine::KeyCode::Escape);
    harness.Step();
    ASSERT_NE(Find("ConfirmPanel"), nullptr);
    EXPECT_EQ(TextOf(Find("ConfirmPanel/bg/Text")), "小朋友确定要退出吗？");
    Press("ConfirmPanel/bg/normal/cancel");
    harness.Step(2);
    EXPECT_NE(Find("ModelPanel"), nullptr);
    EXPECT_FALSE(engine::Application::IsQuitRequested());
}

// ---- Watch layout ----

class ModelPanelWatchTest : public ModelPanelTest {
protected:
    void SetUp() override {
        ModelPanelTest::SetUp();
        GameManager::Instance().WatchMode = true;
    }
    void TearDown() override {
        GameManager::Instance().WatchMode = false;
        ModelPanelTest::TearDown();
    }
    float ColumnX() {
        return engine::AsRectTransform(Find(COLUMN)->GetTransform())->AnchoredPosition().x;
    }
    static constexpr const char* COLUMN = "ModelPanel/RightPanel/functionBts";
};

TEST_F(ModelPanelWatchTest, TheColumnStartsHiddenAndTheDragTabSlidesItClosingTheFeeding) {
    ModelPanel* p = Open("1");
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(Active("ModelPanel/CenterPanel/nextAnim"));
    EXPECT_TRUE(Active("ModelPanel/back"));
    // 1.4 times the template's own scale.
    auto tpl = engine::Template::Load("prefabs/ModelPanel");
    ASSERT_NE(tpl, nullptr);
    const float own =
        tpl->Instantiate()->Find("RightPanel/functionBts")->GetTransform().LocalScale().x;
    EXPECT_FLOAT_EQ(Find(COLUMN)->GetTransform().LocalScale().x, 1.4f * own);
    harness.StepSeconds(0.6);
    const std::string drag = std::string(COLUMN) + "/drag";
    struct Look {
        float x;
        bool left;
        bool right;
    };
    auto expectLook = [&](Look want, const char* when) {
        EXPECT_FLOAT_EQ(ColumnX(), want.x) << when;
        EXPECT_TRUE(Active(drag)) << when;
        EXPECT_EQ(Active(drag + "/left"), want.left) << when;
        EXPECT_EQ(Active(drag + "/right"), want.right) << when;
    };
    const Look hidden{76.0f, true, false};
    const Look shown{-53.0f, false, true};
    expectLook(hidden, "opened");
    Press(drag);
    harness.StepSeconds(0.6);
    expectLook(shown, "dragged in");

    // Feeding slides the column out; the tab closes the feeding before sliding it back in.
    Press(std::string(COLUMN) + "/buttons/food_bt");
    harness.StepSeconds(0.6);
    EXPECT_TRUE(p->IsFunctionOpen("1"));
    expectLook(hidden, "feeding");
    Press(drag);
    harness.StepSeconds(0.6);
    EXPECT_FALSE(p->IsFunctionOpen("1"));
    expectLook(shown, "feeding closed");
    Press(drag);
    harness.StepSeconds(0.6);
    expectLook(hidden, "dragged out");
}

TEST_F(ModelPanelWatchTest, KnowledgePagesAreSquarePicturesWithoutTextOnePageWidthApart) {
    ModelPanel* p = Open("1");
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(harness.RunUntilDone([&] {
        return Find("ModelPanel/CenterPanel/KnowPointPanel/Scroll View/Viewport/content/3");
    }));
    Press("ModelPanel/RightPanel/functionBts/buttons/know_bt");
    harness.Step();
    auto* know = Find("ModelPanel/CenterPanel/KnowPointPanel")->GetComponent<KnowPointPanel>();
    ASSERT_TRUE(know->GetSceneObject().ActiveSelf());
    const std::string pages = "ModelPanel/CenterPanel/KnowPointPanel/Scroll View/Viewport/content/";
    for (int i = 1; i <= 3; ++i) {
        const std::string page = pages + std::to_string(i);
        auto* rt = engine::AsRectTransform(Find(page)->GetTransform());
        EXPECT_EQ(rt->Rect().width, 560.0f) << i;
        EXPECT_EQ(rt->Rect().height, 560.0f) << i;
        EXPECT_FALSE(Active(page + "/Text")) << i;
        EXPECT_EQ(Find(page + "/replay")->GetTransform().LocalPosition(), glm::vec3(152, -225, 0));
        EXPECT_EQ(Find(page + "/back")->GetTransform().LocalPosition(), glm::vec3(267, 273, 0));
        EXPECT_TRUE(Active(page + "/back")) << i;  // a watch is touched
        // The picture keeps its proportions inside the page, centred.
        auto* picture = engine::AsRectTransform(Find(page + "/RawImage")->GetTransform());
        EXPECT_NEAR(picture->Rect().width, 520.0f, 0.01f) << i;
        EXPECT_NEAR(picture->Rect().height, 520.0f * 400.0f / 840.0f, 0.01f) << i;
        EXPECT_EQ(picture->LocalPosition(), glm::vec3(0.0f));
    }
    // Each page comes to the middle of the screen when it is the current one.
    for (int i : {1, 2, 3}) {
        know->center(i, true);
        harness.Step();
        auto* rt = engine::AsRectTransform(Find(pages + std::to_string(i))->GetTransform());
        EXPECT_NEAR(rt->WorldCenter().x, 640.0f, 0.5f) << i;
    }
}

}  // namespace
}  // namespace orvella
