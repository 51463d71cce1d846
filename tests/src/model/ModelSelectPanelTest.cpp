// The model selection on the shell: the cards of the current course in table order, choosing a
// model (remembered per course; the window closes once the model screen is up), back to the
// course browser, and the back button that quits on the didaduvari channel.
#include <gtest/gtest.h>

#include "ContentShellFixture.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Application.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Text.h"
#include "src/app/GameManager.h"
#include "src/app/GameManagerScreens.h"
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
        static bool registered = false;
        if (!registered) {
            registered = true;
            auto& r = engine::ComponentRegistry::Default();
            RegisterModelComponents(r);
            r.Register<ReadyModelPanel>();
        }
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
        ASSERT_TRUE(harness.RunUntil([&] { return ok; }));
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
        harness.Step(3);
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

}  // namespace
}  // namespace orvella
