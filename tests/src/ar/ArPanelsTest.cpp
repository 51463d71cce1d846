// The AR entry grid and intro window on the shell: only enabled, supported entries with a
// picture are listed; a touch reads the name and then opens the intro window (a second touch
// during the reading does nothing); the intro window offers "download" without the package and
// "enter" with it (debug mode); the bar's fill; back from the intro returns to the grid, back from
// the grid to the menu.
#include <gtest/gtest.h>

#include "ContentShellFixture.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Texture.h"
#include "engine/core/SceneObject.h"
#include "engine/render/ImageEncoding.h"
#include "engine/ui/Text.h"
#include "src/app/GameManager.h"
#include "src/app/WindowManager.h"
#include "src/ar/ARCoursePanel.h"
#include "src/ar/ARIntroPanel.h"
#include "src/ar/ArComponents.h"
#include "src/content/ContentDecoders.h"
#include "src/content/ContentRecords.h"
#include "tools/bundle-writer/BundleWriter.h"

namespace orvella {
namespace {

const char* COURSES =
    "Id,Name,Chinese,Intro,Books,Functions,Putaway,Version\n"
    "1,Animal,动物,i,,4,1,1.0.0\n";
// 3 is switched off, 4 needs a newer app, 5 has no picture.
const char* ARS =
    "ID,Name,Chinese,Type,Enable,SupportVersion\n"
    "1,Painting,神奇画画,2,1,1.0.0\n"
    "2,AnimalCards,动物卡片,1,1,1.0.0\n"
    "3,Off,关闭,1,0,1.0.0\n"
    "4,Newer,新版,1,1,9.0.0\n"
    "5,Bare,无图,1,1,1.0.0\n";

class ArPanelsTest : public testing::ContentShellFixture {
protected:
    void SetUp() override {
        RegisterArComponents(engine::ComponentRegistry::Default());
        RegisterContentDecoders();
        ContentShellFixture::SetUp();
        SetCurrentAppVersion("2.3.0");
        WriteTextBundle("config/coursedata.assetbundle", "CourseData", COURSES);
        WriteTextBundle("config/ardata.assetbundle", "ARData", ARS);
        BundleWriter w("atlas/arcoursepanel");
        engine::Texture picture(16, 16);
        for (const char* id : {"1", "2", "3", "4"}) {
            ASSERT_TRUE(w.AddAsset(id, engine::AssetKind::Sprite, engine::EncodePng(picture),
                                   ".png", nullptr));
        }
        std::string err;
        ASSERT_TRUE(w.WriteFile(root + "atlas/arcoursepanel.assetbundle", &err)) << err;
        LoadCourseTables();
    }
    void TearDown() override {
        GameManager::Instance().DebugMode = false;
        ContentShellFixture::TearDown();
    }
    void WriteNameClips(double seconds) {
        WriteAssetBundle("sounds/ar.assetbundle", {"1", "2"}, engine::AssetKind::Audio,
                         WavBytes(seconds), ".wav");
    }
    ARCoursePanel* OpenGrid() {
        ARCoursePanel* grid = WindowManager::Instance().Show<ARCoursePanel>();
        if (grid == nullptr) {
            ADD_FAILURE() << harness.Log().Text();
            return nullptr;
        }
        EXPECT_TRUE(harness.RunUntilDone([&] { return !grid->ListedEntries().empty(); }))
            << harness.Log().Text();
        return grid;
    }
    ARIntroPanel* Intro() {
        engine::SceneObject* o = Find("ARIntroPanel");
        return o != nullptr ? o->GetComponent<ARIntroPanel>() : nullptr;
    }
    bool Active(const std::string& path) {
        engine::SceneObject* o = Find(path);
        return o != nullptr && o->ActiveInHierarchy();
    }
};

TEST_F(ArPanelsTest, TheGridListsEnabledSupportedEntriesWithAPictureAndTheirNames) {
    ARCoursePanel* grid = OpenGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->ListedEntries(), (std::vector<std::string>{"1", "2"}));
    ASSERT_NE(grid->Card("2"), nullptr);
    auto* name = grid->Card("2")->Find("bg/text_bg/Text")->GetComponent<engine::Text>();
    EXPECT_EQ(name->GetText(), "动物卡片");
    EXPECT_FALSE(grid->Progress().IsShown());
}

TEST_F(ArPanelsTest, ATouchReadsTheNameThenOpensTheIntroAndASecondTouchMeanwhileDoesNothing) {
    WriteNameClips(0.5);
    ARCoursePanel* grid = OpenGrid();
    ASSERT_NE(grid, nullptr);
    Press("ARCoursePanel/Scroll View/Viewport/Content/2/bg/Image");
    ASSERT_TRUE(harness.RunUntilDone([&] { return grid->IsNameReading(); }));
    Press("ARCoursePanel/Scroll View/Viewport/Content/1/bg/text_bg/bg");  // ignored
    harness.StepSeconds(0.3);
    EXPECT_EQ(Intro(), nullptr);  // still reading
    ASSERT_TRUE(harness.RunUntil([&] { return Intro() != nullptr; }, 300));
    EXPECT_EQ(Intro()->ClickARId(), "2");
    EXPECT_EQ(UserInfoManager::Instance()->SelectedARCourseId, "2");
    ASSERT_TRUE(harness.RunUntil([&] { return Find("ARCoursePanel") == nullptr; }, 60));
    // Not on the device: the intro offers the download.
    EXPECT_TRUE(Active("ARIntroPanel/download"));
    EXPECT_FALSE(Active("ARIntroPanel/enter"));
    auto* title = Find("ARIntroPanel/title")->GetComponent<engine::Text>();
    EXPECT_EQ(title->GetText(), "动物卡片");
}

TEST_F(ArPanelsTest, BackFromTheIntroReturnsToTheGridAndFromTheGridToTheMenu) {
    ARCoursePanel* grid = OpenGrid();
    ASSERT_NE(grid, nullptr);
    grid->enterAr("1");  // no name clips: the entry opens at once
    ASSERT_TRUE(harness.RunUntil([&] { return Intro() != nullptr; }, 60));
    ASSERT_TRUE(harness.RunUntil([&] { return Find("ARCoursePanel") == nullptr; }, 60));
    Press("ARIntroPanel/back");
    ASSERT_TRUE(harness.RunUntil([&] { return Find("ARCoursePanel") != nullptr; }, 60));
    EXPECT_TRUE(harness.RunUntil([&] { return Intro() == nullptr; }, 10));
    ARCoursePanel* again = Find("ARCoursePanel")->GetComponent<ARCoursePanel>();
    ASSERT_TRUE(harness.RunUntilDone([&] { return !again->ListedEntries().empty(); }));
    Press("ARCoursePanel/back");
    ASSERT_TRUE(harness.RunUntil([&] { return Find("ARCoursePanel") == nullptr; }, 60));
    EXPECT_NE(Find("MenuPanel"), nullptr);  // the only window closed: the menu comes back
}

TEST_F(ArPanelsTest, WithThePackageAtHandTheIntroOffersEnterAndTheFailedDownloadToasts) {
    GameManager::Instance().DebugMode = true;  // packages count as present, nothing is compared
    ARCoursePanel* grid = OpenGrid();
    ASSERT_NE(grid, nullptr);
    grid->enterAr("2");
    ASSERT_TRUE(harness.RunUntil([&] { return Intro() != nullptr; }, 60));
    EXPECT_TRUE(Active("ARIntroPanel/enter"));
    EXPECT_FALSE(Active("ARIntroPanel/download"));
    EXPECT_FALSE(grid->IsDownloading());

    // Without the debug flag and without an update service a download cannot start: a toast,
    // and the button stays hidden (the child goes back to try again).
    GameManager::Instance().DebugMode = false;
    ARIntroPanel* intro = Intro();
    intro->Download("2");
    EXPECT_TRUE(harness.Log().Contains("TOAST: 下载《动物卡片》失败！"));
    EXPECT_FALSE(intro->IsDownloading());
    intro->Download("");
    EXPECT_TRUE(harness.Log().Contains("输入的AR ID为空"));
}

TEST_F(ArPanelsTest, TheBarsFillIsAtLeastOnePercentOfItsLengthLessFive) {
    ARCoursePanel* grid = OpenGrid();
    ASSERT_NE(grid, nullptr);
    const float length = static_cast<float>(grid->Progress().Length());
    ASSERT_GT(length, 5.0f);
    struct Case {
        int percent;
        float fill;
    };
    for (const Case c : {Case{0, (length - 5) / 100}, Case{1, (length - 5) / 100},
                         Case{50, (length - 5) / 2}, Case{100, length - 5}}) {
        grid->goProgress(c.percent, false);
        EXPECT_TRUE(grid->Progress().IsShown());
        EXPECT_NEAR(grid->Progress().FillWidth(), c.fill, 0.01f) << c.percent;
    }
}

}  // namespace
}  // namespace orvella
