// The course carousel and the model selection drawn by the GL backend on the offscreen driver;
// the pictures are left in the build's artifacts folder for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>

#include "ContentShellFixture.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Application.h"
#include "engine/render/ImageEncoding.h"
#include "engine/render/Pixels.h"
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
constexpr int W = 1280;
constexpr int H = 720;

const char* COURSES =
    "Id,Name,Chinese,Intro,Books,Functions,Putaway,Version\n"
    "1,Animal,动物,i,,1;2;4,1,1.0.0\n"
    "2,Dino,恐龙,i,,4,0,1.0.0\n"
    "3,Space,太空,i,,4,1,1.0.0\n";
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
    void Save(const engine::TexturePtr& picture, const char* name) {
        ASSERT_NE(picture, nullptr);
        ASSERT_TRUE(SaveArtifact(picture, name));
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
    Save(picture, "course-carousel.png");
    // The centred card (cream on the sky) covers the middle; the sky shows above the cards
    // (pixels from the top-left corner; the background's hills fill the bottom).
    auto sky = [](Rgba8 c) { return c.b > 200 && c.r < 160; };
    EXPECT_TRUE(sky(engine::GetPixel(*picture, 300, 160)));
    EXPECT_FALSE(sky(engine::GetPixel(*picture, 640, 380)));
}

TEST_F(CourseScreenshotTest, ModelSelectionGrid) {
    bool ok = false;
    GameManager::Instance().LoadCourseData("1", [&](bool done) { ok = done; });
    ASSERT_TRUE(harness.RunUntilDone([&] { return ok; }));
    ASSERT_NE(WindowManager::Instance().Show<ModelSelectPanel>(), nullptr);
    harness.StepSeconds(1.0);
    Save(gl.Render(harness.GetScene(), W, H), "model-selection.png");
}

TEST_F(CourseScreenshotTest, ModelSelectionOnAWatch) {
    GameManager& game = GameManager::Instance();
    game.WatchMode = true;
    bool ok = false;
    game.LoadCourseData("1", [&](bool done) { ok = done; });
    ASSERT_TRUE(harness.RunUntilDone([&] { return ok; }));
    ASSERT_NE(WindowManager::Instance().Show<ModelSelectPanel>(), nullptr);
    harness.StepSeconds(1.0);
    Save(gl.Render(harness.GetScene(), W, H), "model-selection-watch.png");
    game.WatchMode = false;
}

}  // namespace
}  // namespace orvella::testing
