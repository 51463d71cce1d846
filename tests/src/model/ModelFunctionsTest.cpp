// The model screen's functions: the column as a table (every button in the template, a panel no
// module registered named in an error), and each panel on course "11" — size comparison,
// growth stages, feeding, structure and story — by touch and by the remote, opened during the
// narration, closed by the knowledge button, and the next model with a function open.
#include <gtest/gtest.h>

#include "ModelShellFixture.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RecyclingListView.h"
#include "engine/ui/Text.h"
#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/content/ResourceManager.h"
#include "src/model/ModelChangePanel.h"
#include "src/model/ModelFoodPanel.h"
#include "src/model/ModelPanel.h"
#include "src/model/ModelSizePanel.h"
#include "src/model/StoryPanel.h"
#include "src/model/StructurePanel.h"

namespace orvella {
namespace {

// Common steps for the function panels: open the screen on the course that has them all, press a
// column button by name, and read what the two sound channels and an object's animator are doing.
// The helpers report a failed lookup as null or as a marker text, so a test fails on its own check
// and does not crash inside a helper.
class ModelFunctionsTest : public testing::ModelShellFixture {
protected:
    static constexpr const char* BUTTONS = "ModelPanel/RightPanel/functionBts/buttons/";
    // GameManager is one instance shared by all tests, so a remote-control flag left on would
    // carry over into the next one.
    void TearDown() override {
        GameManager::Instance().RemoteControl = false;
        testing::ModelShellFixture::TearDown();
    }
    // The screen on course "11" (every function) with its narration begun.
    ModelPanel* OpenAll(const std::string& modelId = "1") {
        bool tables = false;
        // The course tables load in the background and must be there before the screen opens. The
        // flag is set only when the load reports success, so a failed load ends in a failed wait.
        GameManager::Instance().LoadCourseData("11", [&](bool ok) { tables = ok; });
        EXPECT_TRUE(harness.RunUntilDone([&] { return tables; }));
        // A helper that returns a value cannot use the ASSERT macros, which return nothing. It
        // therefore hands back a null pointer, and the tests assert on it.
        ModelPanel* p = Open(modelId, "11");
        if (p != nullptr) {
            EXPECT_TRUE(harness.RunUntilDone([&] { return p->IsPlayingIntro(); }));
        }
        return p;
    }
    void PressFunction(const char* button) {
        Press(std::string(BUTTONS) + button);
        harness.Step();
    }
    std::string Narration() { return AudioManager::Instance().GetSoundName(); }
    // The feeding panel speaks on this second channel, while the other panels use the narration
    // channel. A check on the wrong one would miss the sound.
    std::string Second() { return AudioManager::Instance().GetOtherSoundName(); }
    template <typename T>
    T* PanelOn(const std::string& path) {
        engine::SceneObject* o = Find(path);
        return o != nullptr ? o->GetComponent<T>() : nullptr;
    }
    std::string StateOf(engine::SceneObject* o) {
        auto* a = o != nullptr ? engine::Animator::FindInHierarchy(*o) : nullptr;
        return a != nullptr ? a->CurrentStateName() : "<none>";
    }
};

TEST_F(ModelFunctionsTest, EveryFunctionOfTheTableHasItsButtonInTheTemplate) {
    ASSERT_NE(Open("1"), nullptr);
    // The loop variable has to be a reference: FindFunction is compared by address with the
    // table's own entry, and a copy would have a different address.
    for (const ModelPanel::Function& f : ModelPanel::Functions()) {
        EXPECT_NE(Find(std::string(BUTTONS) + f.button), nullptr) << f.code;
        EXPECT_EQ(ModelPanel::FindFunction(f.code), &f);
    }
    // A code that no entry carries gives null.
    EXPECT_EQ(ModelPanel::FindFunction("9"), nullptr);
}

TEST_F(ModelFunctionsTest, AnUnregisteredPanelIsNamedInAnErrorAndItsButtonStillToggles) {
    // The planet views' panels belong to a module this test does not link.
    ModelPanel* p = Open("1", "9");
    ASSERT_NE(p, nullptr);
    // The errors are already logged when the screen opens, before a button is touched.
    EXPECT_TRUE(harness.Log().Contains("function panel type \"RelativePanel\" is not registered"));
    EXPECT_TRUE(harness.Log().Contains("function panel type \"PlanetPanel\" is not registered"));
    EXPECT_TRUE(
        harness.Log().Contains("function panel type \"PlanetCamManager\" is not registered"));
    EXPECT_TRUE(Active(std::string(BUTTONS) + "relative_bt"));
    Press(std::string(BUTTONS) + "relative_bt");
    harness.Step();
    // Open or closed is remembered by the model screen under the function's code ("6" here, "7"
    // for the planet button), so the toggle works even with no panel behind it.
    EXPECT_TRUE(p->IsFunctionOpen("6"));
    Press(std::string(BUTTONS) + "relative_bt");
    harness.Step();
    EXPECT_FALSE(p->IsFunctionOpen("6"));
    Press(std::string(BUTTONS) + "planet_bt");
    harness.Step();
    EXPECT_TRUE(p->IsFunctionOpen("7"));
    p->CloseAllFunctions();
    EXPECT_FALSE(p->IsInFunctions());
}

TEST_F(ModelFunctionsTest, TheSizeFigureStandsBesideEachModelAndTheButtonToggles) {
    ModelPanel* p = OpenAll("1");
    ASSERT_NE(p, nullptr);
    // This component sits on the model screen's own object, whereas the other function panels are
    // looked up on child objects by path.
    auto* size = p->GetSceneObject().GetComponent<ModelSizePanel>();
    ASSERT_NE(size, nullptr);
    PressFunction("size_bt");
    EXPECT_FALSE(p->IsPlayingIntro());  // the narration stops
    // The figure is created some time after the press, so its placement can be checked only once
    // it exists.
    ASSERT_TRUE(harness.RunUntilDone([&] { return size->Figure() != nullptr; }));
    engine::SceneObject* figure = size->Figure();
    EXPECT_EQ(figure->Parent(), p->GetScenes());
    EXPECT_EQ(figure->GetTransform().LocalPosition(), glm::vec3(-2, 0, 0));
    EXPECT_EQ(figure->GetTransform().LocalScale(), glm::vec3(0.5f));
    EXPECT_NEAR(figure->GetTransform().LocalEulerAngles().y, 90.0f, 1e-3);
    EXPECT_EQ(StateOf(figure), "a1");
    EXPECT_NE(figure->Find("size"), nullptr);  // the sparkle, for 2 s
    EXPECT_EQ(Narration(), "size_anim");
    // Two sounds follow each other, "size_anim" and then "sizeIntro". The second has to be reached
    // here, because hiding the figure is tested while it plays.
    ASSERT_TRUE(harness.RunUntilDone([&] { return Narration() == "sizeIntro"; }));
    harness.StepSeconds(2.1);
    EXPECT_EQ(figure->Find("size"), nullptr);
    EXPECT_FALSE(p->IsInFunctions());  // the comparison leaves the idle turn and back alone

    // Hiding while "sizeIntro" plays silences it.
    PressFunction("size_bt");
    EXPECT_FALSE(size->IsShown());
    EXPECT_FALSE(figure->ActiveSelf());
    EXPECT_FALSE(AudioManager::Instance().IsSoundPlaying());

    // The next model: the same figure at that model's place.
    harness.StepSeconds(0.6);
    Press("ModelPanel/CenterPanel/nextAnim");
    ASSERT_TRUE(harness.RunUntilDone([&] { return p->GetCurModel() != nullptr; }));
    PressFunction("size_bt");
    // Comparing pointers shows that the figure is kept and moved, not created again. Its place
    // goes from (-2, 0, 0) to (-3, 0, 1), its scale from 0.5 to 0.8 and its animation from "a1" to
    // "a2".
    EXPECT_EQ(size->Figure(), figure);
    EXPECT_TRUE(figure->ActiveSelf());
    EXPECT_EQ(figure->GetTransform().LocalPosition(), glm::vec3(-3, 0, 1));
    EXPECT_EQ(figure->GetTransform().LocalScale(), glm::vec3(0.8f));
    EXPECT_EQ(StateOf(figure), "a2");
}

TEST_F(ModelFunctionsTest, GrowthCardsReadTheirNamesAndAreRebuiltOnlyForAnotherModel) {
    // Numbers outside the known stages give an empty name.
    EXPECT_EQ(ModelChangePanel::getChangeName("2", "4"), "");
    EXPECT_EQ(ModelChangePanel::getChangeName("3", "0"), "");
    EXPECT_EQ(ModelChangePanel::getChangeName("4", "9"), "成虫");
    // The key does not simply repeat its first argument: 4 and "1" give "3_1". That is why the
    // card 3_1 below carries the name of stage 4, while 3_3 has a different one.
    EXPECT_EQ(ModelChangePanel::CardKey(4, "1"), "3_1");
    ModelPanel* p = OpenAll("1");
    ASSERT_NE(p, nullptr);
    auto* change = PanelOn<ModelChangePanel>("ModelPanel/CenterPanel/ModelChangePanel");
    ASSERT_NE(change, nullptr);
    // The cards are built as the screen opens, before the button is pressed, so showing the panel
    // adds no build.
    ASSERT_TRUE(harness.RunUntilDone([&] { return change->Builds() == 1; }));
    PressFunction("change_bt");
    EXPECT_FALSE(p->IsPlayingIntro());
    EXPECT_TRUE(Active("ModelPanel/CenterPanel/ModelChangePanel"));
    EXPECT_EQ(Narration(), "changeIntro");
    const std::string grid = "ModelPanel/CenterPanel/ModelChangePanel/Scroll View/Viewport/grid/";
    struct Card {
        const char* key;
        const char* name;
    };
    for (const Card c :
         {Card{"1_1", "卵"}, Card{"2_3", "若虫"}, Card{"3_3", "蛹"}, Card{"3_1", "成虫"}}) {
        engine::SceneObject* text = Find(grid + c.key + "/Text");
        ASSERT_NE(text, nullptr) << c.key;
        EXPECT_EQ(text->GetComponent<engine::Text>()->GetText(), c.name);
        EXPECT_NE(Find(grid + c.key + "/Image")->GetComponent<engine::Image>()->sprite, nullptr);
    }
    // A card's sound has the same name as its key.
    Press(grid + "2_3/bg");
    harness.Step();
    EXPECT_EQ(Narration(), "2_3");
    // The veil around the cards closes the functions.
    harness.Tap({40, 360});
    harness.Step(2);
    EXPECT_FALSE(p->IsFunctionOpen("3"));
    EXPECT_FALSE(Active("ModelPanel/CenterPanel/ModelChangePanel"));
    PressFunction("change_bt");
    EXPECT_EQ(change->Builds(), 1);  // the same model keeps its cards
    p->CloseAllFunctions();

    harness.StepSeconds(0.6);
    Press("ModelPanel/CenterPanel/nextAnim");
    ASSERT_TRUE(harness.RunUntilDone([&] { return p->GetCurModel() != nullptr; }));
    PressFunction("change_bt");
    // Another model brings a second build. The old cards must be gone as well: 2_2 appears and
    // 3_3, which only the first model has, is no longer found.
    ASSERT_TRUE(harness.RunUntilDone([&] { return change->Builds() == 2; }));
    harness.Step();
    EXPECT_NE(Find(grid + "2_2"), nullptr);
    EXPECT_EQ(Find(grid + "3_3"), nullptr);
}

TEST_F(ModelFunctionsTest, AFoodItLikesIsEatenAndAnotherRefusedThenTheStripIsFreeAgain) {
    ModelPanel* p = OpenAll("1");
    ASSERT_NE(p, nullptr);
    auto* food = PanelOn<ModelFoodPanel>("ModelPanel/BottomPanel/ModelFoodPanel");
    ASSERT_NE(food, nullptr);
    auto* rt = engine::AsRectTransform(food->GetSceneObject().GetTransform());
    EXPECT_FLOAT_EQ(rt->AnchoredPosition().y, ModelFoodPanel::HIDDEN_Y);
    PressFunction("food_bt");
    EXPECT_FALSE(p->IsPlayingIntro());
    food->ChooseFood("1");  // sliding in: not yet
    EXPECT_EQ(food->CurrentFood(), nullptr);
    // CanFeed turns true only when the slide has ended, so the strip must stand exactly at its
    // shown height by then.
    ASSERT_TRUE(harness.RunUntilDone([&] { return food->CanFeed(); }));
    EXPECT_FLOAT_EQ(rt->AnchoredPosition().y, ModelFoodPanel::SHOWN_Y);
    EXPECT_EQ(Second(), "feedIntro");
    ASSERT_TRUE(harness.RunUntilDone([&] { return food->List()->ShownItemCount() > 0; }));

    struct Feeding {
        const char* food;
        const char* state;
        const char* voice;
    };
    // One feeding runs in a fixed order: the strip locks, the food appears under the model's
    // "food" node, its name is spoken, then the verdict, and at the end the food is removed and
    // the strip unlocks. Going round twice shows that the strip really takes a second food.
    for (const Feeding f : {Feeding{"1", "eat", "like"}, Feeding{"2", "noteat", "idlike"}}) {
        food->ChooseFood(f.food);
        EXPECT_FALSE(food->CanFeed());
        ASSERT_TRUE(harness.RunUntilDone([&] { return food->CurrentFood() != nullptr; }));
        EXPECT_EQ(food->CurrentFood()->Parent()->Name(), "food");
        EXPECT_EQ(food->CurrentFood()->Parent()->Parent(), p->GetCurModel());
        ASSERT_TRUE(
            harness.RunUntilDone([&] { return Second() == std::string("food_") + f.food; }));
        ASSERT_TRUE(harness.RunUntilDone([&] { return Second() == f.voice; })) << f.food;
        // The state is read in the very frame in which the verdict voice is first seen, so the
        // animation must have started by then and must not have finished.
        EXPECT_EQ(StateOf(p->GetCurModel()), f.state);
        ASSERT_TRUE(harness.RunUntilDone([&] { return food->CanFeed(); }));
        EXPECT_EQ(food->CurrentFood(), nullptr);
    }
}

TEST_F(ModelFunctionsTest, TheStripIsEndlessAndCardsFadeWithTheirDistance) {
    struct Fade {
        float distance, alpha;
    };
    // The sign of the distance does not matter. Below 140 a card is opaque; from there the values
    // follow 1 - distance / 700, so 140 gives 0.8 and 210 gives 0.7, and from 350 on they stay at
    // 0.5. There is a jump at 140, from 1 to 0.8.
    for (const Fade f : {Fade{0, 1}, Fade{139, 1}, Fade{-139, 1}, Fade{140, 0.8f}, Fade{210, 0.7f},
                         Fade{350, 0.5f}, Fade{-700, 0.5f}, Fade{2000, 0.5f}}) {
        EXPECT_NEAR(ModelFoodPanel::CardAlpha(f.distance), f.alpha, 1e-5) << f.distance;
    }
    ModelPanel* p = OpenAll("1");
    ASSERT_NE(p, nullptr);
    auto* food = PanelOn<ModelFoodPanel>("ModelPanel/BottomPanel/ModelFoodPanel");
    ASSERT_NE(food, nullptr);
    // The course has two foods, and any index is folded into that range, negative ones included. A
    // plain % would leave -1 as it is.
    EXPECT_EQ(food->FoodAt(-1)->Id, "2");  // left of the first: the last
    EXPECT_EQ(food->FoodAt(2)->Id, "1");
    PressFunction("food_bt");
    ASSERT_TRUE(harness.RunUntilDone([&] { return food->CanFeed(); }));
    ASSERT_TRUE(harness.RunUntilDone([&] { return !food->SelectedFoodId().empty(); }));
    // Left from any card: the one before it, round the end of the list.
    for (int step = 0; step < 3; ++step) {
        // The target index itself is never folded: from 0, three steps would lead to -1, -2 and
        // -3, and only FoodAt maps them to foods "2", "1" and "2". The selected food is waited for
        // too, as it may follow the target later.
        const int before = food->TargetIndex();
        food->SetChooseTarget(true);
        ASSERT_TRUE(harness.RunUntilDone([&] {
            return food->TargetIndex() == before - 1 &&
                   food->SelectedFoodId() == food->FoodAt(before - 1)->Id;
        })) << step;
    }
    // Sliding out while "feedIntro" plays silences it.
    AudioManager::Instance().PlayOtherSound("sounds/game/feedIntro");
    p->CloseAllFunctions();
    EXPECT_FALSE(AudioManager::Instance().OtherSoundChannel().IsPlaying());
    EXPECT_FALSE(food->CanFeed());
}

TEST_F(ModelFunctionsTest, FeedingDuringAnAnimationOnlyAsksToWait) {
    ModelPanel* p = OpenAll("1");
    ASSERT_NE(p, nullptr);
    auto* food = PanelOn<ModelFoodPanel>("ModelPanel/BottomPanel/ModelFoodPanel");
    PressFunction("food_bt");
    ASSERT_TRUE(harness.RunUntilDone([&] { return food->CanFeed(); }));
    // The animation has to be running when the food is chosen; the same call on an idle model
    // would start a feeding.
    p->PlayAnim();
    harness.Step();
    food->ChooseFood("1");
    EXPECT_TRUE(harness.Log().Contains("TOAST: 等我停下来再喂我吃东西吧！"));
    EXPECT_EQ(Second(), "feedTip");
    // The refusal must not lock the strip, or no food could be chosen after the animation.
    EXPECT_TRUE(food->CanFeed());
    // Food appears with a delay, so its absence means something only after a pause.
    harness.StepSeconds(0.5);
    EXPECT_EQ(food->CurrentFood(), nullptr);
}

TEST_F(ModelFunctionsTest, TheNextModelWhileFeedingDropsTheFoodAndClosesTheStrip) {
    ModelPanel* p = OpenAll("1");
    ASSERT_NE(p, nullptr);
    auto* food = PanelOn<ModelFoodPanel>("ModelPanel/BottomPanel/ModelFoodPanel");
    PressFunction("food_bt");
    ASSERT_TRUE(harness.RunUntilDone([&] { return food->CanFeed(); }));
    food->ChooseFood("1");
    ASSERT_TRUE(harness.RunUntilDone([&] { return food->CurrentFood() != nullptr; }));
    // The model is changed in the middle of a feeding, while the food is attached to the old one.
    Press("ModelPanel/CenterPanel/nextAnim");
    harness.Step();
    EXPECT_FALSE(p->IsInFunctions());
    EXPECT_EQ(food->CurrentFood(), nullptr);
    ASSERT_TRUE(harness.RunUntilDone([&] { return p->GetCurModel() != nullptr; }));
    // This leaves enough time for remains of the interrupted feeding to show up. If one of its
    // later steps still ran, it could unlock the strip that has just been closed.
    harness.StepSeconds(2.5);
    EXPECT_FALSE(food->CanFeed());  // out until the strip slides in again
    EXPECT_FALSE(harness.Log().Contains("MODEL: food"));
}

TEST_F(ModelFunctionsTest, TheStructureLoadsOncePerModelAndItsCloseOnlyHidesIt) {
    ModelPanel* p = OpenAll("1");
    ASSERT_NE(p, nullptr);
    auto* structure = PanelOn<StructurePanel>("ModelPanel/CenterPanel/StructurePanel");
    ASSERT_NE(structure, nullptr);
    const std::string panel = "ModelPanel/CenterPanel/StructurePanel";
    PressFunction("structure_bt");
    EXPECT_FALSE(p->IsPlayingIntro());
    ASSERT_TRUE(harness.RunUntilDone([&] { return Active(panel); }));
    EXPECT_NE(Find(panel + "/card/RawImage")->GetComponent<engine::RawImage>()->texture, nullptr);
    EXPECT_EQ(Narration(), "structure");
    Press(panel + "/close");
    harness.Step();
    EXPECT_FALSE(Active(panel));
    EXPECT_TRUE(p->IsFunctionOpen("8"));  // until CloseAllFunctions
    // Silence first: otherwise the check after the next press could be met by the first playback
    // still running.
    AudioManager::Instance().StopAllSound();
    // The function still counts as open although its card is hidden. The press then shows the card
    // again and does not close the function, and the picture is not loaded a second time.
    PressFunction("structure_bt");
    EXPECT_TRUE(Active(panel));
    EXPECT_EQ(Narration(), "structure");
    EXPECT_EQ(structure->Loads(), 1);
    p->CloseAllFunctions();
    EXPECT_FALSE(Active(panel));
    EXPECT_FALSE(p->IsFunctionOpen("8"));
}

TEST_F(ModelFunctionsTest, TheStoryOpensWithItsLineAndASecondPressEndsIt) {
    ModelPanel* p = OpenAll("1");
    ASSERT_NE(p, nullptr);
    auto* story = PanelOn<StoryPanel>("ModelPanel/RightPanel/StoryPanel");
    ASSERT_NE(story, nullptr);
    PressFunction("story_bt");
    EXPECT_FALSE(p->IsPlayingIntro());
    EXPECT_TRUE(story->FigureOut());
    ASSERT_TRUE(harness.RunUntilDone([&] { return Narration() == "nationStory"; }));
    // Pressed during the opening line: the story starts at once.
    PressFunction("story_bt");
    EXPECT_EQ(Narration(), "story_1");
    // The pause lets the figure finish sliding out, so that the x read below is its resting place.
    // Going back, it must end FIGURE_SHIFT away from there and be inactive.
    harness.StepSeconds(0.4);
    EXPECT_TRUE(story->Figure()->ActiveSelf());
    const float out = story->Figure()->GetTransform().LocalPosition().x;
    PressFunction("story_bt");  // while it plays: it ends
    EXPECT_FALSE(AudioManager::Instance().IsSoundPlaying());
    harness.StepSeconds(0.4);
    EXPECT_FALSE(story->Figure()->ActiveSelf());
    EXPECT_NEAR(story->Figure()->GetTransform().LocalPosition().x, out + StoryPanel::FIGURE_SHIFT,
                1e-2);
    // Ending the story leaves the function open, and the next press plays it again.
    EXPECT_TRUE(p->IsFunctionOpen("5"));
    // The intro button stops a story.
    PressFunction("story_bt");
    ASSERT_TRUE(harness.RunUntilDone([&] { return Narration() == "story_1"; }));
    p->PlayIntro(false);
    EXPECT_FALSE(story->FigureOut());
}

TEST_F(ModelFunctionsTest, TheKnowledgeButtonClosesEveryOpenFunction) {
    ModelPanel* p = OpenAll("1");
    ASSERT_NE(p, nullptr);
    // Opening one function does not close another, so all five are open together here before the
    // knowledge button is pressed.
    for (const char* b : {"food_bt", "change_bt", "structure_bt", "story_bt", "size_bt"}) {
        PressFunction(b);
    }
    for (const char* code : {"1", "3", "8", "5", "2"}) EXPECT_TRUE(p->IsFunctionOpen(code));
    PressFunction("know_bt");
    for (const char* code : {"1", "3", "8", "5", "2"}) EXPECT_FALSE(p->IsFunctionOpen(code));
    EXPECT_TRUE(p->IsFunctionOpen("know"));
    EXPECT_FALSE(Active("ModelPanel/CenterPanel/ModelChangePanel"));
    EXPECT_FALSE(Active("ModelPanel/CenterPanel/StructurePanel"));
    // All panels of this course are linked into the test, so neither message may turn up in the
    // log.
    EXPECT_FALSE(harness.Log().Contains("is not registered"));
    EXPECT_FALSE(harness.Log().Contains("has no method"));
}

// The same screen driven by remote-control keys, where a focused object takes the place of the
// finger.
class ModelFunctionsRemoteTest : public ModelFunctionsTest {
protected:
    void SetUp() override {
        ModelFunctionsTest::SetUp();
        // The flag is set before a test opens the screen, so that the panels are set up for the
        // remote from the start; the base class clears it again.
        GameManager::Instance().RemoteControl = true;
    }
    ModelPanel* OpenWithKeys(const std::string& id = "1") {
        ModelPanel* p = OpenAll(id);
        harness.StepSeconds(0.6);  // the key listeners come 0.5 s after opening
        return p;
    }
    std::string FocusedName() {
        engine::SceneObject* f = engine::EventSystem::Current()->CurrentSelectedSceneObject();
        // The parent's name is needed because the focusable part of each card is called "bg"; only
        // the parent carries the key, as in "bg/1_1".
        return f != nullptr ? f->Name() + "/" + (f->Parent() ? f->Parent()->Name() : "") : "<none>";
    }
};

TEST_F(ModelFunctionsRemoteTest, LeftRightStepTheFoodsOkFeedsAndUpClosesTheStrip) {
    ModelPanel* p = OpenWithKeys();
    ASSERT_NE(p, nullptr);
    auto* food = PanelOn<ModelFoodPanel>("ModelPanel/BottomPanel/ModelFoodPanel");
    EXPECT_TRUE(Active("ModelPanel/BottomPanel/ModelFoodPanel/select"));
    PressFunction("food_bt");
    ASSERT_TRUE(harness.RunUntilDone([&] { return food->CanFeed(); }));
    // The first food must be settled in the middle before Right is pressed, so that the step from
    // "1" to "2" is certain.
    ASSERT_TRUE(harness.RunUntilDone([&] { return food->SelectedFoodId() == "1"; }));
    harness.TapKey(engine::KeyCode::Right);
    ASSERT_TRUE(harness.RunUntilDone([&] { return food->SelectedFoodId() == "2"; }));
    harness.TapKey(engine::KeyCode::Return);
    ASSERT_TRUE(harness.RunUntilDone([&] { return food->CurrentFood() != nullptr; }));
    EXPECT_TRUE(harness.RunUntilDone([&] { return Second() == "food_2"; }));
    // Up arrives while the food is still out, so closing has to work in the middle of a feeding.
    harness.TapKey(engine::KeyCode::Up);
    EXPECT_FALSE(p->IsFunctionOpen("1"));
    EXPECT_FALSE(food->CanFeed());
}

TEST_F(ModelFunctionsRemoteTest, GrowthCardsReadTheFocusedStageAndTheFocusWraps) {
    ModelPanel* p = OpenWithKeys();
    ASSERT_NE(p, nullptr);
    auto* change = PanelOn<ModelChangePanel>("ModelPanel/CenterPanel/ModelChangePanel");
    ASSERT_TRUE(harness.RunUntilDone([&] { return change->Builds() == 1; }));
    PressFunction("change_bt");
    // The first card gets the focus without a key press and is read aloud. Left from it wraps to
    // the last card, 3_1, and Right wraps back.
    ASSERT_TRUE(harness.RunUntilDone([&] { return FocusedName() == "bg/1_1"; }));
    EXPECT_TRUE(harness.RunUntilDone([&] { return Narration() == "1_1"; }));
    harness.TapKey(engine::KeyCode::Left);
    harness.Step();
    EXPECT_EQ(FocusedName(), "bg/3_1");
    EXPECT_TRUE(harness.RunUntilDone([&] { return Narration() == "3_1"; }));
    harness.TapKey(engine::KeyCode::Right);
    harness.Step();
    EXPECT_EQ(FocusedName(), "bg/1_1");
    // Escape closes only the function: the focus returns to the button that opened it, and the
    // model screen stays.
    harness.TapKey(engine::KeyCode::Escape);
    EXPECT_FALSE(p->IsFunctionOpen("3"));
    EXPECT_EQ(FocusedName(), "change_bt/buttons");
    EXPECT_NE(Find("ModelPanel"), nullptr);
}

TEST_F(ModelFunctionsRemoteTest, TheStructureHasNoCloseButtonAndDownClosesIt) {
    ModelPanel* p = OpenWithKeys();
    ASSERT_NE(p, nullptr);
    PressFunction("structure_bt");
    ASSERT_TRUE(
        harness.RunUntilDone([&] { return Active("ModelPanel/CenterPanel/StructurePanel"); }));
    EXPECT_FALSE(Active("ModelPanel/CenterPanel/StructurePanel/close"));
    // Down closes the function itself, unlike the close button in touch mode, which hides the card
    // and leaves the function open.
    harness.TapKey(engine::KeyCode::Down);
    EXPECT_FALSE(p->IsFunctionOpen("8"));
    EXPECT_FALSE(Active("ModelPanel/CenterPanel/StructurePanel"));
}

}  // namespace
}  // namespace orvella
