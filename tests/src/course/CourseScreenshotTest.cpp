// The course carousel and the model selection drawn by the GL backend on the offscreen driver;
// the pictures are left in the build's artifacts folder for a person to look at and compared with
// their references. The cards come from bundles read on the loader's workers: each screen is
// drawn once they are in and its animations have settled.
#include <gtest/gtest.h>

#include <filesystem>

#include "ContentShellFixture.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Application.h"
#include "engine/render/ImageEncoding.h"
#include "engine/render/Pixels.h"
#include "engine/testing/ReferenceImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RecyclingListView.h"
#include "src/app/AppComponents.h"
#include "src/app/GameManager.h"
#include "src/app/WindowManager.h"
#include "src/content/ContentDecoders.h"
#include "src/course/CoursePanel.h"
#include "src/model/ModelComponents.h"
#include "src/model/ModelSelectPanel.h"
#include "tests/src/app/OffscreenUi.h"

namespace orvella::testing {
namespace {

using engine::Rgba8;
// The render size is also the frame for the fixed pixel probes of the carousel test, so a change
// here moves what those probes hit.
constexpr int W = 1280;
constexpr int H = 720;

// Lists inside a cell are split by semicolons (1;2;4), which leaves the comma as the column
// separator. Two commas in a row make an empty cell, as Books is in these rows.
const char* COURSES =
    "Id,Name,Chinese,Intro,Books,Functions,Putaway,Version\n"
    "1,Animal,动物,i,,1;2;4,1,1.0.0\n"
    "2,Dino,恐龙,i,,4,0,1.0.0\n"
    "3,Space,太空,i,,4,1,1.0.0\n";
// Vectors and pinyin syllables are split by a bar inside their cell: 0|0|0 is one column, not
// three.
const char* MODELS =
    "Id,Chinese,English,Intro,AnimCount,KP,ISBN,CamPos,CamRo,Pos,Ro,Follow,Effect,Scale\n"
    "1,熊猫,xiong2|mao1,i,2,,,0|0|0,0|0|0,0|0|0,0|0|0,0,0,1\n"
    "2,大象,da4|xiang4,i,2,,,0|0|0,0|0|0,0|0|0,0|0|0,0,0,1\n"
    "3,老虎,lao3|hu3,i,2,,,0|0|0,0|0|0,0|0|0,0|0|0,0,0,1\n"
    "4,长颈鹿,chang2|jing3|lu4,i,2,,,0|0|0,0|0|0,0|0|0,0|0|0,0,0,1\n"
    "5,狮子,shi1|zi,i,2,,,0|0|0,0|0|0,0|0|0,0|0|0,0,0,1\n";

class CourseScreenshotTest : public ContentShellFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.Create()) << "no GL context on the offscreen driver";
        RegisterAppComponentsOnce();
        RegisterModelComponents(engine::ComponentRegistry::Default());
        RegisterContentDecoders();
        ContentShellFixture::SetUp();
        WriteTextBundle("config/coursedata.assetbundle", "CourseData", COURSES);
        WriteTextBundle("course/animal/config.assetbundle", "ModelData", MODELS);
        WriteTextBundle("atlas/coursepanel.assetbundle", "readme", "cards");
        WriteTextBundle("course/animal/atlas/selectmodels.assetbundle", "readme", "cards");
        LoadCourseTables();
        user.GetUserInfo().AppList = {"1", "2", "3"};
        user.SelectedCourseId = "1";
    }
    void Save(const engine::TexturePtr& picture, const std::string& name) {
        ASSERT_NE(picture, nullptr);
        ASSERT_TRUE(SaveArtifact(picture, name + ".png"));
        EXPECT_TRUE(engine::MatchesReference(*picture, name));
    }
    // The selection of course "1" with its five cards in and centred.
    ModelSelectPanel* OpenSelection() {
        bool ok = false;
        GameManager::Instance().LoadCourseData("1", [&](bool done) { ok = done; });
        EXPECT_TRUE(harness.RunUntilDone([&] { return ok; }));
        ModelSelectPanel* panel = WindowManager::Instance().Show<ModelSelectPanel>();
        if (panel == nullptr) {
            ADD_FAILURE() << harness.Log().Text();
            return nullptr;
        }
        EXPECT_TRUE(harness.RunUntilDone([&] { return panel->Card("5") != nullptr; }));
        harness.StepSeconds(1.0);  // the list glides to the last model's card
        return panel;
    }
    // Whether the card of `modelId` is drawn: its name in brown glyphs on it.
    static bool CardNameDrawn(ModelSelectPanel& panel, const engine::Texture& picture,
                              const std::string& modelId) {
        engine::SceneObject* card = panel.Card(modelId);
        engine::SceneObject* name = card != nullptr ? card->Find("bg/Text") : nullptr;
        if (name == nullptr) return false;
        const engine::UiRect r = engine::AsRectTransform(name->GetTransform())->WorldRect();
        int brown = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y) {
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
                const Rgba8 c = engine::GetPixel(picture, x, H - 1 - y);
                brown += c.r < 140 && c.g < 110 && c.b < 90 ? 1 : 0;
            }
        }
        return brown > 100;
    }
    OffscreenUi gl;
};

TEST_F(CourseScreenshotTest, CarouselWithTheCentredCardLargest) {
    CoursePanel* panel = WindowManager::Instance().Show<CoursePanel>();
    ASSERT_NE(panel, nullptr);
    // The cards come once the atlas bundle has loaded on a worker: waited for on the wall clock.
    ASSERT_TRUE(harness.RunUntilDone([&] { return !panel->Courses().empty(); }));
    harness.StepSeconds(1.5);
    engine::TexturePtr picture = gl.Render(harness.GetScene(), W, H);
    Save(picture, "course-carousel");
    // The centred card (cream on the sky) covers the middle; the sky shows above the cards
    // (pixels from the top-left corner; the background's hills fill the bottom).
    auto sky = [](Rgba8 c) { return c.b > 200 && c.r < 160; };
    EXPECT_TRUE(sky(engine::GetPixel(*picture, 300, 160)));
    EXPECT_FALSE(sky(engine::GetPixel(*picture, 640, 380)));
}

TEST_F(CourseScreenshotTest, ModelSelectionGrid) {
    ModelSelectPanel* panel = OpenSelection();
    ASSERT_NE(panel, nullptr);
    engine::TexturePtr picture = gl.Render(harness.GetScene(), W, H);
    Save(picture, "model-selection");
    // Four cards a row: the first row shows its names; the fifth card's is below the screen.
    for (const char* id : {"1", "2", "3", "4"}) {
        EXPECT_TRUE(CardNameDrawn(*panel, *picture, id)) << id;
    }
}

TEST_F(CourseScreenshotTest, ModelSelectionOnAWatch) {
    GameManager& game = GameManager::Instance();
    game.WatchMode = true;
    ModelSelectPanel* panel = OpenSelection();
    game.WatchMode = false;
    ASSERT_NE(panel, nullptr);
    engine::TexturePtr picture = gl.Render(harness.GetScene(), W, H);
    Save(picture, "model-selection-watch");
    // One column of larger cards: the first one's name shows.
    EXPECT_TRUE(CardNameDrawn(*panel, *picture, "1"));
}

}  // namespace
}  // namespace orvella::testing
