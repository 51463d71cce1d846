// The course browser on the shell: the carousel of the user's courses from the real window
// template, the centred card and its name reading, choosing (side cards only centre; choosing
// during the reading enters when it ends; unpublished, too-new and offline courses), entering
// the model selection and closing back to the menu; the same with the remote's keys (the focus
// moves with the centred card, OK chooses it, Back closes), and the back button by mode.
#include <gtest/gtest.h>

#include <fstream>

#include "ContentShellFixture.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Application.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RecyclingListView.h"
#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/app/Timing.h"
#include "src/app/WindowManager.h"
#include "src/content/ConfigCatalog.h"
#include "src/content/ConfigManager.h"
#include "src/content/ContentDecoders.h"
#include "src/content/ContentRecords.h"
#include "src/content/ResourceManager.h"
#include "src/course/CourseComponents.h"
#include "src/course/CourseItem.h"
#include "src/course/CoursePanel.h"
#include "src/net/Constant.h"
#include "src/net/UserInfoManager.h"
#include "tools/bundle-writer/BundleWriter.h"

namespace orvella {
namespace {

// The model selection as far as this window needs it: a window that opens.
class StandInModelSelect : public Window {
    ORVELLA_COMPONENT(StandInModelSelect)
};

const char* COURSES =
    "Id,Name,Chinese,Intro,Books,Functions,Putaway,Version\n"
    "1,Animal,动物,i,,1;2;4,1,1.0.0\n"
    "2,Dino,恐龙,i,,4,0,1.0.0\n"
    "3,Space,太空,i,,4,1,9.0.0\n";
const char* MODELS =
    "Id,Chinese,English,Intro,AnimCount,KP,ISBN,CamPos,CamRo,Pos,Ro,Follow,Effect,Scale\n"
    "1,熊猫,xiong2|mao1,i,2,,,0|0|0,0|0|0,0|0|0,0|0|0,0,0\n";

class CoursePanelTest : public testing::ContentShellFixture {
protected:
    void SetUp() override {
        auto& r = engine::ComponentRegistry::Default();
        RegisterCourseComponents(r);
        r.Register<StandInModelSelect>("ModelSelectPanel");
        RegisterContentDecoders();
        ContentShellFixture::SetUp();
        WriteWindowTemplate("ModelSelectPanel");
        SetCurrentAppVersion("2.3.0");
        engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
        WriteTextBundle("config/coursedata.assetbundle", "CourseData", COURSES);
        WriteTextBundle("course/animal/config.assetbundle", "ModelData", MODELS);
        WriteTextBundle("atlas/coursepanel.assetbundle", "readme", "cards");
        LoadCourseTables();
        user.GetUserInfo().AppList = {"1", "2", "3", "77"};  // 77: not in the course table
        user.SelectedCourseId = "1";
    }
    void TearDown() override {
        ContentShellFixture::TearDown();
        engine::Application::SetInternetReachability(
            engine::NetworkReachability::ViaLocalAreaNetwork);
    }
    // The name clips: a WAVE of `seconds` per course id.
    void WriteNameClips(double seconds) {
        WriteAssetBundle("sounds/course.assetbundle", {"1", "2", "3", "nextTime"},
                         engine::AssetKind::Audio, WavBytes(seconds), ".wav");
    }

    CoursePanel* Open() {
        CoursePanel* panel = WindowManager::Instance().Show<CoursePanel>();
        if (panel == nullptr) {
            ADD_FAILURE() << harness.Log().Text();
            return nullptr;
        }
        EXPECT_TRUE(harness.RunUntilDone([&] { return panel->List() != nullptr; }));
        harness.StepSeconds(1.0);  // the snap to the last course settles
        if (panel->List() == nullptr) ADD_FAILURE() << harness.Log().Text();
        return panel;
    }
    engine::RecyclingListItem* Shown(CoursePanel* p, int itemIndex) {
        return p->List()->GetShownItemByItemIndex(itemIndex);
    }
    bool Toasted(const std::string& text) { return harness.Log().Contains("TOAST: " + text); }
    // Taps the card picture of list index `itemIndex` (it must be shown).
    void TapCard(CoursePanel* p, int itemIndex) {
        engine::RecyclingListItem* item = Shown(p, itemIndex);
        ASSERT_NE(item, nullptr) << itemIndex;
        auto& rt = static_cast<engine::RectTransform&>(
            item->GetSceneObject().Find("Button")->GetTransform());
        harness.Tap(glm::vec2(rt.WorldCenter()));
    }
    bool Settle(CoursePanel* p, int index) {
        return harness.RunUntil([&] { return p->SelectedIndex() == index; }, 120);
    }
};

TEST_F(CoursePanelTest, TheCarouselShowsTheUsersCoursesEndlesslyCentredOnTheLastChosen) {
    user.SelectedCourseId = "2";
    CoursePanel* p = Open();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Courses(), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(p->SelectedCourse(), "2");
    EXPECT_EQ(p->SelectedIndex(), 1);
    struct Case {
        int index;
        const char* course;
    };
    for (const Case c : {Case{-1, "3"}, Case{0, "1"}, Case{1, "2"}, Case{2, "3"}, Case{3, "1"}}) {
        engine::RecyclingListItem* item = Shown(p, c.index);
        ASSERT_NE(item, nullptr) << c.index;
        EXPECT_EQ(item->GetSceneObject().Name(), c.course) << c.index;
        EXPECT_EQ(item->GetSceneObject().GetComponent<CourseItem>()->CourseId, c.course);
    }
    // The centred card is drawn largest and selected; its neighbours smaller and not.
    auto* centre = Shown(p, 1);
    EXPECT_NEAR(centre->GetTransform().LocalScale().x, 1.1f, 1e-3);
    EXPECT_TRUE(centre->GetSceneObject().GetComponent<CourseItem>()->IsSelected());
    EXPECT_LT(Shown(p, 2)->GetTransform().LocalScale().x, 1.1f);
    EXPECT_FALSE(Shown(p, 2)->GetSceneObject().GetComponent<CourseItem>()->IsSelected());
}

TEST_F(CoursePanelTest, ASideCardIsOnlyCentredAndTheChecksRefuseWhatCannotOpen) {
    CoursePanel* p = Open();
    ASSERT_NE(p, nullptr);
    // Every shown card of the last course is snapped to in turn: the list rests on one of them.
    const int base = p->SelectedIndex();
    ASSERT_EQ(p->SelectedCourse(), "1");
    TapCard(p, base + 1);
    ASSERT_TRUE(Settle(p, base + 1));
    EXPECT_FALSE(Toasted("我们即将上线，再等等吧~"));  // the first touch only centred it
    harness.StepSeconds(1.0);
    TapCard(p, base + 1);
    harness.Step();
    EXPECT_TRUE(Toasted("我们即将上线，再等等吧~"));

    TapCard(p, base + 2);
    ASSERT_TRUE(Settle(p, base + 2));
    harness.StepSeconds(1.0);
    TapCard(p, base + 2);
    harness.Step();
    EXPECT_TRUE(Toasted("请更新至软件最新版本，即可开启！"));

    // Offline without the package: the dialog, and the window stays.
    p->OnClickCourse("1");
    harness.Step(2);
    EXPECT_NE(Find("ConfirmPanel"), nullptr);
    EXPECT_FALSE(p->IsClosed());
    EXPECT_EQ(Find("ModelSelectPanel"), nullptr);
}

TEST_F(CoursePanelTest, ChoosingDuringTheNameReadingEntersWhenItEndsUnlessTheCardChanges) {
    WriteNameClips(1.0);
    CoursePanel* p = Open();
    ASSERT_NE(p, nullptr);
    // The first reading asked for the name clips; they are read on the loader's workers.
    ASSERT_TRUE(harness.RunUntilDone(
        [&] { return ResourceManager::Instance().IsOpen(CoursePanel::SOUND_BUNDLE); }));
    ResourceManager::Instance().DebugMode = true;  // no package checks

    // A new snap starts a reading; moving on before it ends cancels the choice.
    const int base = p->SelectedIndex();
    p->List()->SetSnapTargetItemIndex(base + 3);  // course "1" again
    ASSERT_TRUE(Settle(p, base + 3));
    ASSERT_TRUE(p->IsNameReading());
    p->OnClickCourse("1");
    EXPECT_TRUE(p->CanEnterCourse());
    p->List()->SetSnapTargetItemIndex(base + 4);
    ASSERT_TRUE(Settle(p, base + 4));
    EXPECT_FALSE(p->CanEnterCourse());
    harness.StepSeconds(3.0);
    EXPECT_EQ(Find("ModelSelectPanel"), nullptr);

    p->List()->SetSnapTargetItemIndex(base + 6);
    ASSERT_TRUE(Settle(p, base + 6));
    p->OnClickCourse("1");
    harness.StepSeconds(0.9);  // the 0.5 s delay, then the 1 s clip (+0.5 s) is read
    EXPECT_EQ(Find("ModelSelectPanel"), nullptr);
    EXPECT_EQ(AudioManager::Instance().GetSoundName(), "1");
    ASSERT_TRUE(harness.RunUntilDone([&] { return Find("ModelSelectPanel") != nullptr; }));
    harness.Step(2);  // the window closed itself once the selection was shown
    EXPECT_EQ(user.SelectedCourseId, "1");
    EXPECT_EQ(Find("CoursePanel"), nullptr);
    EXPECT_EQ(GameManager::Instance().GetMenuPanelObject(), nullptr);  // entered: no menu
}

TEST_F(CoursePanelTest, ClosingAloneReturnsToTheMenu) {
    CoursePanel* p = Open();
    ASSERT_NE(p, nullptr);
    p->Back();
    harness.Step(2);
    EXPECT_EQ(Find("CoursePanel"), nullptr);
    EXPECT_NE(GameManager::Instance().GetMenuPanelObject(), nullptr);
    EXPECT_FALSE(Timing::Instance().HasTimingEvent(CoursePanel::READ_TIMER));
}

// ---- Remote control and the watch layout ----

class CoursePanelRemoteTest : public CoursePanelTest {
protected:
    void SetUp() override {
        CoursePanelTest::SetUp();
        GameManager::Instance().RemoteControl = true;
    }
    void TearDown() override {
        GameManager::Instance().RemoteControl = false;
        CoursePanelTest::TearDown();
    }
    // The card whose "Button" has the remote focus, or none.
    CourseItem* FocusedCard() {
        engine::SceneObject* f = engine::EventSystem::Current()->CurrentSelectedSceneObject();
        return f != nullptr && f->Name() == "Button" && f->Parent() != nullptr
                   ? f->Parent()->GetComponent<CourseItem>()
                   : nullptr;
    }
};

TEST_F(CoursePanelRemoteTest, ArrowsMoveTheCentredCardEndlesslyWithTheFocusAndOkRunsTheChecks) {
    CoursePanel* p = Open();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(Find("CoursePanel/back")->ActiveSelf());
    const int base = p->SelectedIndex();
    ASSERT_NE(FocusedCard(), nullptr);
    EXPECT_EQ(FocusedCard()->Index, base);

    // Courses 1, 2, 3 round and round: right past the last shows the first, left past the first
    // the last. The focus moves with the centred card, so OK presses the card in the middle.
    struct Move {
        engine::KeyCode key;
        int offset;
        const char* course;
    };
    using engine::KeyCode;
    for (const Move m :
         {Move{KeyCode::Right, 1, "2"}, Move{KeyCode::Right, 2, "3"}, Move{KeyCode::Right, 3, "1"},
          Move{KeyCode::Left, 2, "3"}, Move{KeyCode::Left, 1, "2"}, Move{KeyCode::Left, 0, "1"},
          Move{KeyCode::Left, -1, "3"}}) {
        harness.TapKey(m.key);
        ASSERT_NE(FocusedCard(), nullptr) << m.offset;  // at once, before the carousel settles
        EXPECT_EQ(FocusedCard()->Index, base + m.offset);
        EXPECT_EQ(FocusedCard()->CourseId, m.course);
        ASSERT_TRUE(Settle(p, base + m.offset)) << m.offset;
        EXPECT_EQ(p->SelectedCourse(), m.course) << m.offset;
    }

    // OK (Return, or button 0 of any game pad) chooses the centred card with the checks a tap
    // runs: course 3 is too new, course 2 is not published, course 1 has no package and there is
    // no network.
    harness.TapKey(KeyCode::Return);
    EXPECT_TRUE(Toasted("请更新至软件最新版本，即可开启！"));
    harness.TapKey(KeyCode::Left);
    ASSERT_TRUE(Settle(p, base - 2));
    harness.TapKey(engine::JoystickButtonCode(1, 0));
    EXPECT_TRUE(Toasted("我们即将上线，再等等吧~"));
    harness.TapKey(KeyCode::Left);
    ASSERT_TRUE(Settle(p, base - 3));
    harness.TapKey(engine::JoystickButtonCode(5, 0));
    harness.Step(2);
    EXPECT_NE(Find("ConfirmPanel"), nullptr);
    EXPECT_EQ(Find("ModelSelectPanel"), nullptr);
}

TEST_F(CoursePanelRemoteTest, AHeldArrowMovesOneCardAndTheFocusStaysOnTheCentredCard) {
    CoursePanel* p = Open();
    ASSERT_NE(p, nullptr);
    const int base = p->SelectedIndex();
    harness.KeyDown(engine::KeyCode::Right);
    harness.StepSeconds(1.5);  // long enough for the key to repeat
    harness.KeyUp(engine::KeyCode::Right);
    harness.StepSeconds(1.0);
    EXPECT_EQ(p->SelectedIndex(), base + 1);
    ASSERT_NE(FocusedCard(), nullptr);
    EXPECT_EQ(FocusedCard()->Index, base + 1);
}

TEST_F(CoursePanelRemoteTest, BackClosesTheWindowToTheMenu) {
    ASSERT_NE(Open(), nullptr);
    harness.TapKey(engine::KeyCode::Escape);
    harness.Step(2);
    EXPECT_EQ(Find("CoursePanel"), nullptr);
    EXPECT_NE(GameManager::Instance().GetMenuPanelObject(), nullptr);
}

TEST_F(CoursePanelRemoteTest, AFirstVisitFocusesTheCentredCardSoOkEntersIt) {
    user.SelectedCourseId.clear();  // no course chosen before
    CoursePanel* p = Open();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(FocusedCard(), nullptr);
    EXPECT_EQ(FocusedCard()->Index, p->SelectedIndex());

    ResourceManager::Instance().DebugMode = true;  // no package checks
    for (int i = 0; i < 3 && p->SelectedCourse() != "1"; ++i) {
        const int from = p->SelectedIndex();
        harness.TapKey(engine::KeyCode::Right);
        ASSERT_TRUE(Settle(p, from + 1));
    }
    ASSERT_EQ(p->SelectedCourse(), "1");
    harness.TapKey(engine::KeyCode::Return);
    ASSERT_TRUE(harness.RunUntilDone([&] { return Find("ModelSelectPanel") != nullptr; }));
    EXPECT_EQ(user.SelectedCourseId, "1");
}

TEST_F(CoursePanelTest, TheBackButtonIsHiddenOnTheRemoteAndOnAWatch) {
    struct Case {
        bool remote;
        bool watch;
        bool shown;
    };
    GameManager& game = GameManager::Instance();
    for (const Case c :
         {Case{false, false, true}, Case{true, false, false}, Case{false, true, false}}) {
        game.RemoteControl = c.remote;
        game.WatchMode = c.watch;
        CoursePanel* p = Open();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Find("CoursePanel/back")->ActiveSelf(), c.shown) << c.remote << c.watch;
        WindowManager::Instance().CloseAllWindow();
        harness.Step(2);
    }
    game.RemoteControl = false;
    game.WatchMode = false;
}

}  // namespace
}  // namespace orvella
