// The test selection on the shell against orvella-server in process: the grid of the user's
// courses with the stars of their grades and the marks of missing test packages, with the size of
// what a tap downloads; the checks of a choice (not published, too new, a second touch while the
// first is handled); a course whose packages are current opens the quiz without a download, a
// missing test package is downloaded with the progress bar first; offline, a test package on the
// device still opens and a missing one asks to connect; a direct launch with a test id opens that
// course's quiz once.
#include <gtest/gtest.h>

#include <filesystem>

#include "QuizFixture.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "src/app/GameManager.h"
#include "src/app/WindowManager.h"
#include "src/course/CourseTestPanel.h"
#include "src/course/TestPanel.h"
#include "src/net/UserInfoManager.h"
#include "src/update/PackageSizes.h"

namespace orvella {
namespace {

class CourseTestPanelTest : public testing::QuizFixture {
protected:
    CourseTestPanel* Open() {
        CourseTestPanel* panel = WindowManager::Instance().Show<CourseTestPanel>();
        if (panel == nullptr) {
            ADD_FAILURE() << harness.Log().Text();
            return nullptr;
        }
        EXPECT_TRUE(Until([&] { return !panel->Courses().empty(); }));
        harness.Step(2);  // the grid's layout
        return panel;
    }
    void TapCard(CourseTestPanel* p, const std::string& id) {
        engine::SceneObject* card = p->Card(id);
        ASSERT_NE(card, nullptr) << id;
        TapObject(card->Find("Image"));
    }
    TestPanel* Quiz() {
        for (Window* w : WindowManager::Instance().Windows()) {
            if (auto* quiz = dynamic_cast<TestPanel*>(w)) return quiz;
        }
        return nullptr;
    }
    // Full stars of a card: images of "starPanel" drawn opaque.
    int FullStars(engine::SceneObject* card) {
        engine::SceneObject* panel = card->Find("starPanel");
        if (panel == nullptr || !panel->ActiveSelf()) return 0;
        int full = 0;
        for (engine::SceneObject* star : panel->Children()) {
            full += star->GetComponent<engine::Image>()->Color().a > 0.99f;
        }
        return full;
    }
};

TEST_F(CourseTestPanelTest, TheGridShowsTheCoursesWithTheStarsOfTheirGradesAndMissingPackages) {
    services->User().GetUserInfo().TestScoreDc = {{"1", "90"}, {"4", "100"}, {"3", "junk"}};
    CourseTestPanel* p = Open();
    ASSERT_NE(p, nullptr);
    // Course 77 is not in the course table.
    EXPECT_EQ(p->Courses(), (std::vector<std::string>{"1", "2", "3", "4"}));
    struct Case {
        const char* id;
        int stars;
        bool starsShown;
        bool downloadMark;
    };
    for (const Case c : {Case{"1", 4, true, false}, Case{"2", 0, false, true},
                         Case{"3", 0, true, true}, Case{"4", 5, true, true}}) {
        engine::SceneObject* card = p->Card(c.id);
        ASSERT_NE(card, nullptr) << c.id;
        EXPECT_EQ(FullStars(card), c.stars) << c.id;
        EXPECT_EQ(card->Find("starPanel")->ActiveSelf(), c.starsShown) << c.id;
        EXPECT_EQ(card->Find("Image/download")->ActiveSelf(), c.downloadMark) << c.id;
        EXPECT_TRUE(card->Find("Image/Text")->ActiveSelf()) << c.id;  // the name, by touch
    }
}

// The pill on the download mark tells what a tap downloads: Insect's test package (2300 KB), with
// its course package (700 KB) when that is missing too. Courses 2 (not published) and 3 (needs a
// newer app) download nothing: their marks show no size.
TEST_F(CourseTestPanelTest, ADownloadMarkShowsTheSizeOfWhatATapDownloads) {
    struct Case {
        bool coursePackageOnDevice;
        const char* insectSize;
    };
    for (const Case c : {Case{true, "2.2 MB"}, Case{false, "2.9 MB"}}) {
        SCOPED_TRACE(c.insectSize);
        if (!c.coursePackageOnDevice) std::filesystem::remove_all(root + "course/insect");
        CourseTestPanel* p = Open();
        ASSERT_NE(p, nullptr);
        engine::SceneObject* pill = p->Card("4")->Find("Image/download/size");
        ASSERT_NE(pill, nullptr);
        ASSERT_TRUE(Until([&] { return pill->ActiveSelf(); }));
        EXPECT_EQ(pill->Find("Text")->GetComponent<engine::Text>()->GetText(), c.insectSize);
        EXPECT_FALSE(p->Card("1")->Find("Image/download")->ActiveSelf());
        for (const char* id : {"2", "3"}) {
            EXPECT_TRUE(p->Card(id)->Find("Image/download")->ActiveSelf()) << id;
            EXPECT_FALSE(p->Card(id)->Find("Image/download/size")->ActiveSelf()) << id;
        }
        // Space's packages are on the server (for newer apps) but were never asked about.
        EXPECT_FALSE(services->Sizes().Known("test/space"));
        p->Back();
        harness.Step(2);
    }
}

TEST_F(CourseTestPanelTest, ChoicesThatCannotOpenSayWhyAndASecondTouchWaitsForTheFirst) {
    CourseTestPanel* p = Open();
    ASSERT_NE(p, nullptr);
    TapCard(p, "2");
    harness.Step(2);
    EXPECT_TRUE(Toasted("我们即将上线，再等等吧~"));
    TapCard(p, "3");
    harness.Step(2);
    EXPECT_TRUE(Toasted("请更新至软件最新版本，即可开启！"));
    EXPECT_FALSE(p->IsHandlingChoice());

    // Course 1: its name is read, then its test package is compared with the server's (the
    // same version: nothing is downloaded) and the quiz opens on it.
    TapCard(p, "1");
    harness.Step(2);
    EXPECT_TRUE(p->IsHandlingChoice());
    EXPECT_TRUE(p->Card("1")->Find("select")->ActiveSelf());
    TapCard(p, "4");  // ignored: course 1 is being handled
    ASSERT_TRUE(Until([&] { return Quiz() != nullptr && !Quiz()->Questions().empty(); }));
    EXPECT_EQ(Quiz()->Questions().size(), 10u);
    EXPECT_EQ(services->User().SelectedTestId, "1");
    EXPECT_FALSE(std::filesystem::exists(root + "test/animal/animal.zip"));
    EXPECT_FALSE(std::filesystem::exists(root + "test/insect"));
    EXPECT_EQ(Find("CourseTestPanel"), nullptr);  // closed once the quiz was shown
}

TEST_F(CourseTestPanelTest, AMissingTestPackageIsDownloadedWithTheProgressBarBeforeTheQuiz) {
    CourseTestPanel* p = Open();
    ASSERT_NE(p, nullptr);
    engine::SceneObject* bar = Find("CourseTestPanel/progress");
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->ActiveSelf());
    // The selection closes once the quiz is shown and is destroyed a frame later: it and its bar
    // are asked through references.
    const engine::Ref<CourseTestPanel> ref(p);
    const engine::Ref<engine::SceneObject> barRef(bar);
    auto closed = [&] { return ref.Get() == nullptr || ref.Get()->IsClosed(); };
    TapCard(p, "4");
    ASSERT_TRUE(Until([&] { return closed() || barRef.Get()->ActiveSelf(); }));
    if (!closed()) {
        EXPECT_TRUE(p->IsDownloading());
        // A touch on another course during the download only reminds of it.
        TapCard(p, "1");
        harness.Step(2);
    }
    ASSERT_TRUE(Until([&] { return Quiz() != nullptr && !Quiz()->Questions().empty(); }));
    EXPECT_EQ(Quiz()->Questions().size(), 4u);  // a course of four questions asks four
    EXPECT_TRUE(std::filesystem::exists(root + "test/insect/config.assetbundle"));
}

TEST_F(CourseTestPanelTest, OfflineATestPackageOnTheDeviceOpensAndAMissingOneAsksToConnect) {
    SetOnline(false);
    CourseTestPanel* p = Open();
    ASSERT_NE(p, nullptr);
    TapCard(p, "4");
    ASSERT_TRUE(Until([&] { return Find("ConfirmPanel") != nullptr; }));
    EXPECT_TRUE(harness.Log().Contains("无网络——环境"));
    EXPECT_TRUE(p->IsHandlingChoice());
    Press("ConfirmPanel/bg/normal/sure");
    ASSERT_TRUE(Until([&] { return !p->IsHandlingChoice(); }));
    EXPECT_EQ(Quiz(), nullptr);
    harness.Step(5);

    TapCard(p, "1");
    ASSERT_TRUE(Until([&] { return Quiz() != nullptr && !Quiz()->Questions().empty(); }))
        << harness.Log().Text();
}

TEST_F(CourseTestPanelTest, ADirectLaunchWithATestIdOpensThatQuizOnceAndNamesIt) {
    GameManager& game = GameManager::Instance();
    services->User().DirectlyOpen = true;
    game.DirectlyTestId = "1";
    CourseTestPanel* p = Open();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(Until([&] { return Quiz() != nullptr && !Quiz()->Questions().empty(); }));
    EXPECT_EQ(game.DirectlyName, "TestPanel");
    EXPECT_TRUE(game.DirectlyTestId.empty());  // used up: the selection reopened later stays
    game.DirectlyName.clear();
    services->User().DirectlyOpen = false;
}

TEST_F(CourseTestPanelTest, BackWithNothingChosenReturnsToTheMenu) {
    CourseTestPanel* p = Open();
    ASSERT_NE(p, nullptr);
    const engine::Ref<CourseTestPanel> ref(p);
    Press("CourseTestPanel/back");
    harness.Step(2);
    EXPECT_TRUE(ref.Get() == nullptr || ref.Get()->IsClosed());
    EXPECT_NE(Find("MenuPanel"), nullptr);
}

}  // namespace
}  // namespace orvella
