// The model selection on the shell: the cards of the current course in table order, choosing a
// model (remembered per course; the window closes once the model screen is up), back to the
// course browser, and the back button that quits on the didaduvari channel. With the remote: the
// focus starts on the last model (or "1"), arrows click, move the focus and centre its card, OK
// opens it, Back returns. On a watch: one column of larger cards and the quiz button.
#include <gtest/gtest.h>

#include "ContentShellFixture.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/app/GameManagerScreens.h"
#include "src/app/MainPanel.h"
#include "src/app/WindowManager.h"
#include "src/content/ConfigCatalog.h"
#include "src/content/ConfigManager.h"
#include "src/content/ResourceManager.h"
#include "src/model/ModelComponents.h"
#include "src/model/ModelSelectPanel.h"
#include "src/net/Constant.h"
#include "src/net/UserInfoManager.h"
#include "tools/bundle-writer/BundleWriter.h"

namespace orvella {
namespace {

// The model screen as far as the selection needs it: ready at once.
class ReadyModelPanel : public ModelPanelBase {
    ORVELLA_COMPONENT(ReadyModelPanel)

public:
    void Init(const std::string& modelId, std::function<void()> ready) override {
        OpenedModel() = modelId;
        if (ready) ready();
    }
    static std::string& OpenedModel() {
        static std::string id;
        return id;
    }
};

const char* COURSES =
    "Id,Name,Chinese,Intro,Books,Functions,Putaway,Version\n"
    "5,Animal,动物,i,,1;2;4,1,1.0.0\n";
const char* MODELS =
    "Id,Chinese,English,Intro,AnimCount,KP,ISBN,CamPos,CamRo,Pos,Ro,Follow,Effect,Scale\n"
    "1,熊猫,xiong2|mao1,i,2,,,0|0|0,0|0|0,0|0|0,0|0|0,0,0\n"
    "3,老虎,lao3|hu3,i,2,,,0|0|0,0|0|0,0|0|0,0|0|0,0,0\n"
    "2,大象,da4|xiang4,i,2,,,0|0|0,0|0|0,0|0|0,0|0|0,0,0\n";

class ModelSelectPanelTest : public testing::ContentShellFixture {
protected:
    void SetUp() override {
        auto& r = engine::ComponentRegistry::Default();
        RegisterModelComponents(r);
        r.Register<ReadyModelPanel>();
        ContentShellFixture::SetUp();
        WriteResource("prefabs/ModelPanel.json",
                      R"({"name": "m", "rect": {}, "components": [{"type": "ReadyModelPanel"}]})");
        WriteTextBundle("config/coursedata.assetbundle", "CourseData", COURSES);
        WriteTextBundle("course/animal/config.assetbundle", "ModelData", MODELS);
        WriteTextBundle("course/animal/atlas/selectmodels.assetbundle", "readme", "cards");
        WriteTextBundle("atlas/coursepanel.assetbundle", "readme", "cards");
        LoadCourseTables();
        bool ok = false;
        GameManager::Instance().LoadCourseData("5", [&](bool done) { ok = done; });
        ASSERT_TRUE(harness.RunUntilDone([&] { return ok; }));
    }
    void TearDown() override {
        ContentShellFixture::TearDown();
        GameManager::Instance().Signal = SignalType::tarv;
        engine::Application::ClearQuitRequest();
    }
    ModelSelectPanel* Open() {
        auto* p = WindowManager::Instance().Show<ModelSelectPanel>();
        if (p == nullptr) {
            ADD_FAILURE() << harness.Log().Text();
            return nullptr;
        }
        // The cards come with their bundle; the remote focus follows a frame later.
        EXPECT_TRUE(harness.RunUntilDone([&] { return p->Card("1") != nullptr; }));
        harness.Step(2);
        return p;
    }
};

std::string TextOf(engine::SceneObject* o) {
    auto* t = o != nullptr ? o->GetComponent<engine::Text>() : nullptr;
    return t != nullptr ? t->GetText() : "<none>";
}

TEST_F(ModelSelectPanelTest, CardsFollowTheTableAndChoosingOpensTheModelAndRemembersIt) {
    EXPECT_EQ(user.GetSelectedModelId("5"), "1");  // never visited
    ModelSelectPanel* p = Open();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(TextOf(Find("ModelSelectPanel/Title")), "动物");
    engine::SceneObject* grid =
        Find("ModelSelectPanel/" + std::string(ModelSelectPanel::GRID_PATH));
    ASSERT_NE(grid, nullptr);
    std::vector<std::string> cards;
    for (engine::SceneObject* c : grid->Children()) {
        if (c->ActiveSelf()) cards.push_back(c->Name() + ":" + TextOf(c->Find("bg/Text")));
    }
    EXPECT_EQ(cards, (std::vector<std::string>{"1:熊猫", "3:老虎", "2:大象"}));

    Press("ModelSelectPanel/" + std::string(ModelSelectPanel::GRID_PATH) + "/2/bg");
    harness.Step(3);
    EXPECT_EQ(ReadyModelPanel::OpenedModel(), "2");
    EXPECT_EQ(user.GetSelectedModelId("5"), "2");
    EXPECT_EQ(Find("ModelSelectPanel"), nullptr);
    EXPECT_EQ(Find("CoursePanel"), nullptr);  // a chosen model does not return to the courses
}

TEST_F(ModelSelectPanelTest, BackReturnsToTheCourseBrowserOrQuitsOnItsChannel) {
    ASSERT_NE(Open(), nullptr);
    Press("ModelSelectPanel/back");
    harness.Step();
    EXPECT_EQ(Find("ModelSelectPanel"), nullptr);
    EXPECT_NE(Find("CoursePanel"), nullptr);

    WindowManager::Instance().CloseAllWindow();
    harness.Step(2);
    GameManager::Instance().Signal = SignalType::didaduvari;
    ASSERT_NE(Open(), nullptr);
    Press("ModelSelectPanel/back");
    harness.Step();
    EXPECT_TRUE(engine::Application::IsQuitRequested());
}

// ---- Remote control and the watch layout ----

// A course of ten models: three rows of cards, more than the list shows at once.
const char* ZOO_COURSES =
    "Id,Name,Chinese,Intro,Books,Functions,Putaway,Version\n"
    "5,Animal,动物,i,,1;2;4,1,1.0.0\n"
    "6,Zoo,动物园,i,,4,1,1.0.0\n";

class ModelSelectPanelRemoteTest : public ModelSelectPanelTest {
protected:
    void SetUp() override {
        ModelSelectPanelTest::SetUp();
        std::string models =
            "Id,Chinese,English,Intro,AnimCount,KP,ISBN,CamPos,CamRo,Pos,Ro,Follow,Effect,Scale\n";
        for (int i = 1; i <= 10; ++i) {
            models += std::to_string(i) + ",m" + std::to_string(i) +
                      ",m,i,1,,,0|0|0,0|0|0,0|0|0,0|0|0,0,0,1\n";
        }
        WriteTextBundle("config/coursedata.assetbundle", "CourseData", ZOO_COURSES);
        WriteTextBundle("course/zoo/config.assetbundle", "ModelData", models);
        WriteTextBundle("course/zoo/atlas/selectmodels.assetbundle", "readme", "cards");
        WriteWav("sounds/other/animChangeBt.wav", 0.2);
        ResourceManager::Instance().UnloadAll();
        LoadCourseTables();
        bool ok = false;
        GameManager::Instance().LoadCourseData("6", [&](bool done) { ok = done; });
        ASSERT_TRUE(harness.RunUntilDone([&] { return ok; }));
        GameManager::Instance().RemoteControl = true;
    }
    void TearDown() override {
        GameManager::Instance().RemoteControl = false;
        ModelSelectPanelTest::TearDown();
    }
    engine::SceneObject* Focused() {
        return engine::EventSystem::Current()->CurrentSelectedSceneObject();
    }
    // The focused card's model id ("" when no card "bg" has the focus).
    std::string FocusedModel() {
        engine::SceneObject* f = Focused();
        return f != nullptr && f->Name() == "bg" && f->Parent() != nullptr ? f->Parent()->Name()
                                                                           : "";
    }
    float ScrollY() {
        return Find("ModelSelectPanel/Scroll View")
            ->GetComponent<engine::ScrollRect>()
            ->VerticalNormalizedPosition();
    }
    bool ArrowSoundPlays() { return AudioManager::Instance().OtherSoundChannel().IsPlaying(); }
};

TEST_F(ModelSelectPanelRemoteTest, FocusStartsOnTheLastModelAndArrowsMoveAndCentreIt) {
    user.SetSelectModelId("6", "10");
    ModelSelectPanel* p = Open();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(Find("ModelSelectPanel/back")->ActiveSelf());
    ASSERT_TRUE(harness.RunUntilDone([&] { return !FocusedModel().empty(); }, 5.0));
    ASSERT_EQ(FocusedModel(), "10");
    EXPECT_FLOAT_EQ(Focused()->GetTransform().LocalScale().x, 1.1f);  // enlarged
    harness.StepSeconds(0.6);
    EXPECT_NEAR(ScrollY(), 0.0f, 1e-3);  // the bottom row cannot reach the middle

    // Up twice: a card of the middle row, then of the top row, each centred in turn; every
    // arrow press clicks.
    harness.TapKey(engine::KeyCode::Up);
    EXPECT_TRUE(ArrowSoundPlays());
    const std::string middle = FocusedModel();
    EXPECT_TRUE(middle == "5" || middle == "6" || middle == "7" || middle == "8") << middle;
    EXPECT_FLOAT_EQ(p->Card("10")->Find("bg")->GetTransform().LocalScale().x, 1.0f);
    harness.StepSeconds(0.6);
    EXPECT_NEAR(ScrollY(), 0.5f, 0.05f);
    EXPECT_FALSE(ArrowSoundPlays());
    harness.TapKey(engine::KeyCode::Up);
    EXPECT_TRUE(ArrowSoundPlays());
    harness.StepSeconds(0.6);
    EXPECT_NEAR(ScrollY(), 1.0f, 1e-3);
    for (engine::KeyCode key :
         {engine::KeyCode::Right, engine::KeyCode::Left, engine::KeyCode::Down}) {
        harness.TapKey(key);
        EXPECT_TRUE(ArrowSoundPlays()) << static_cast<int>(key);
        harness.StepSeconds(0.6);
    }

    // OK opens the focused model and remembers it.
    const std::string chosen = FocusedModel();
    ASSERT_FALSE(chosen.empty());
    harness.TapKey(engine::KeyCode::Return);
    harness.Step(2);
    EXPECT_FALSE(ArrowSoundPlays());  // OK is no arrow
    EXPECT_EQ(ReadyModelPanel::OpenedModel(), chosen);
    EXPECT_EQ(user.GetSelectedModelId("6"), chosen);
    EXPECT_EQ(Find("ModelSelectPanel"), nullptr);
}

TEST_F(ModelSelectPanelRemoteTest, WithoutACardOfTheLastModelModelOneHasTheFocus) {
    // Never visited, and a remembered model that has left the course.
    for (const char* remembered : {"", "77"}) {
        if (*remembered != '\0') user.SetSelectModelId("6", remembered);
        ASSERT_NE(Open(), nullptr);
        EXPECT_TRUE(harness.RunUntilDone([&] { return !FocusedModel().empty(); }, 5.0));
        EXPECT_EQ(FocusedModel(), "1") << remembered;
        WindowManager::Instance().CloseAllWindow();
        harness.Step(2);
    }
}

TEST_F(ModelSelectPanelRemoteTest, BackReturnsToTheCourseBrowser) {
    ASSERT_NE(Open(), nullptr);
    harness.Step();
    harness.TapKey(engine::KeyCode::Escape);
    harness.Step();
    EXPECT_EQ(Find("ModelSelectPanel"), nullptr);
    EXPECT_NE(Find("CoursePanel"), nullptr);
}

// The quiz window as far as the watch layout needs it: it records the course it was given.
class StandInTestPanel : public Window {
    ORVELLA_COMPONENT(StandInTestPanel)

public:
    static std::string& Course() {
        static std::string id;
        return id;
    }

protected:
    void Awake() override {
        RegisterMethod("InitData", [](std::string_view id) { Course() = std::string(id); });
    }
};

TEST_F(ModelSelectPanelTest, OnAWatchOneColumnOfLargerCardsAndTheQuizButton) {
    engine::ComponentRegistry::Default().Register<StandInTestPanel>("TestPanel");
    WriteWindowTemplate("TestPanel");
    GameManager& game = GameManager::Instance();
    game.WatchMode = true;
    ModelSelectPanel* p = Open();
    ASSERT_NE(p, nullptr);
    const std::string base = "ModelSelectPanel/" + std::string(ModelSelectPanel::GRID_PATH);
    engine::SceneObject* grid = Find(base);
    auto* layout = grid->GetComponent<engine::GridLayoutGroup>();
    EXPECT_EQ(layout->constraint, engine::GridLayoutGroup::Constraint::FixedColumnCount);
    EXPECT_EQ(layout->constraintCount, 1);
    auto* scroll = engine::AsRectTransform(Find("ModelSelectPanel/Scroll View")->GetTransform());
    EXPECT_FLOAT_EQ(scroll->Rect().height, 450.0f);
    const float rate = game.GetMainPanel()->GetScreenAutoSizeRate();
    EXPECT_NEAR(grid->GetTransform().LocalScale().x, rate * 1.4f, 1e-4);

    ASSERT_TRUE(Find("ModelSelectPanel/test")->ActiveSelf());
    Press("ModelSelectPanel/test");
    harness.Step(2);
    EXPECT_NE(Find("TestPanel"), nullptr);
    EXPECT_EQ(StandInTestPanel::Course(), "5");
    EXPECT_FALSE(p->GetSceneObject().ActiveSelf());  // hidden under the quiz, not closed
    EXPECT_FALSE(p->IsClosed());
    game.WatchMode = false;
}

TEST_F(ModelSelectPanelTest, WithoutAWatchTheQuizButtonStaysHiddenAndTheGridKeepsItsColumns) {
    ModelSelectPanel* p = Open();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(Find("ModelSelectPanel/test")->ActiveSelf());
    EXPECT_EQ(Find("ModelSelectPanel/" + std::string(ModelSelectPanel::GRID_PATH))
                  ->GetComponent<engine::GridLayoutGroup>()
                  ->constraintCount,
              4);
}

}  // namespace
}  // namespace orvella
