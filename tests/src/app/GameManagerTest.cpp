// The application controller on the app's root scene: start-up, the low-layer screens, the
// direct launch, voice commands and the rest reminder. The screens of other modules are stand-ins
// registered under their class names; course tables are real bundles in the data folder.
#include "src/app/GameManager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/sdk/CrashReporter.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/CanvasScaler.h"
#include "src/app/MainPanel.h"
#include "src/app/Timing.h"
#include "src/app/VoiceCommand.h"
#include "src/app/WindowManager.h"
#include "src/config/AppConfig.h"
#include "src/content/ConfigManager.h"
#include "src/content/ResourceManager.h"
#include "src/net/Constant.h"
#include "src/net/UserInfoManager.h"
#include "src/settings/ParentsPanel.h"
#include "tools/bundle-writer/BundleWriter.h"

namespace orvella {
namespace {

// What the stand-in screens were asked to do, in order.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// One class stands in for five screens. It records the name of the scene object it sits on, which
// gives entries such as "CoursePanel.OnClickCourse 5". The two methods are registered by name so
// that the controller's calls reach the list.
class FakeScreen : public Window {
    ORVELLA_COMPONENT(FakeScreen)

public:
    void Awake() override {
        RegisterMethod("OnClickCourse", [this](std::string_view id) {
            Calls().push_back(GetSceneObject().Name() + ".OnClickCourse " + std::string(id));
        });
        RegisterMethod("InitData", [this](std::string_view id) {
            Calls().push_back(GetSceneObject().Name() + ".InitData " + std::string(id));
        });
    }
    void Init() override {
        Window::Init();
        Calls().push_back(GetSceneObject().Name() + " shown");
    }
};

// Stands in for the model screen and keeps the ready callback instead of calling it, so a test
// decides when, or whether, the screen reports that it is ready.
class FakeModelPanel : public ModelPanelBase {
    ORVELLA_COMPONENT(FakeModelPanel)

public:
    void Init(const std::string& modelId, std::function<void()> ready) override {
        Calls().push_back("ModelPanel.Init " + modelId);
        Ready = std::move(ready);
    }
    void CloseAllFunctions() override { Calls().push_back("ModelPanel.CloseAllFunctions"); }
    std::function<void()> Ready;
};

// One course, id 5. Its name Animal shows up unchanged in the course path "course/Animal/", but in
// lower case in the package folders "course/animal" and "test/animal".
const char* COURSES =
    "Id,Name,Chinese,Intro,Books,Functions,Putaway,Version\n"
    "5,Animal,动物,i,,1;2;4,1,1.0.0\n";
// One model, id 3, in the bundle of course 5. Together they make the launch message
// "ModelPanel_5_3" one that can be opened.
const char* MODELS =
    "Id,Chinese,English,Intro,AnimCount,KP,ISBN,CamPos,CamRo,Pos,Ro,Follow,Effect,Scale\n"
    "3,熊猫,xiong2|mao1,i,2,,,0|0|0,0|0|0,0|0|0,0|0|0,0,0\n";

class GameManagerTest : public testing::ShellFixture {
protected:
    void SetUp() override {
        auto& r = engine::ComponentRegistry::Default();
        for (const char* name :
             {"CoursePanel", "ModelSelectPanel", "CourseTestPanel", "TestPanel", "SettingPanel"}) {
            r.Register<FakeScreen>(name);
        }
        r.Register<FakeModelPanel>();
        Calls().clear();
        ShellFixture::SetUp();
        for (const char* name : {"CoursePanel", "ModelSelectPanel", "CourseTestPanel", "TestPanel",
                                 "SettingPanel", "ParentsPanel"}) {
            WriteWindowTemplate(name);
        }
        WriteResource("prefabs/MenuPanel.json", R"({"name": "MenuPanel", "rect": {}})");
        WriteResource("prefabs/ModelPanel.json",
                      R"({"name": "m", "rect": {}, "components": [{"type": "FakeModelPanel"}]})");
        WriteResource("prefabs/LoadingPanel.json", R"({"name": "LoadingPanel", "rect": {}})");

        const std::string root = harness.DataDir().string() + "/";
        Constant::RES_LOCAL_ADDRESS = root;
        ResourceManager::Instance().SetLocalRoot(root);
        ResourceManager::Instance().AttachTo(harness.GetEngine());
        WriteBundle("config/coursedata.assetbundle", "CourseData", COURSES);
        WriteBundle("course/animal/config.assetbundle", "ModelData", MODELS);
        bool loaded = false;
        ConfigManager::Instance().InitAllCourseData([&] { loaded = true; });
        // The tables arrive through a callback, so frames are run until it fires. Without them no
        // course id could be resolved, so a failure ends the set-up here.
        ASSERT_TRUE(harness.RunUntilDone([&] { return loaded; }));

        UserInfoManager::SetInstance(&user);
        game = &GameManager::Instance();
        // The first check notes the folder asked about and answers at once with `needsUpdate` as
        // it is at that moment, so a test can change the flag after SetUp. The second check
        // answers true for any argument.
        game->SetPackageChecks({[this](const std::string& dir, std::function<void(bool)> a) {
                                    checkedDirs.push_back(dir);
                                    a(needsUpdate);
                                },
                                [](const std::string&) { return true; }});
        // Counts starts instead of installing a real crash handler in the test process.
        game->StartCrashReporter = [this] { ++crashReporterStarts; };
    }
    // Puts back what outlives the fixture: the debug log switch, the loaded bundles, the pointer
    // to the member `user` and the static TestServer flag.
    void TearDown() override {
        engine::Log::SetDebugEnabled(debugLogWas);
        ResourceManager::Instance().UnloadAll();
        UserInfoManager::SetInstance(nullptr);
        GameManager::TestServer = false;
    }

    // Writes a bundle with one text asset into the harness's data folder, where the resource
    // manager's local root points. The ASSERT macros need a void function, and a failure returns
    // from this helper with the test marked as failed.
    void WriteBundle(const std::string& file, const std::string& asset, const std::string& text) {
        BundleWriter w(file);
        ASSERT_TRUE(w.AddText(asset, text, nullptr));
        std::string err;
        ASSERT_TRUE(w.WriteFile((harness.DataDir() / file).string(), &err)) << err;
    }

    // Starts the controller as a channel's build would, then runs one frame so that the scene can
    // settle before the checks.
    void Start(SignalType signal, bool remote = false) {
        ChannelProfile profile;
        profile.signal = signal;
        profile.remoteControl = remote;
        game->StartUp(profile);
        harness.Step();
    }

    // Whether a debug line written now reaches the log.
    bool DebugLineShown() {
        // Probes the switch by its effect: a line is written and then looked for in the captured
        // log.
        engine::Log::Debug("TEST: a debug line");
        return harness.Log().Contains("TEST: a debug line");
    }

    // Looks for an exact entry anywhere in the list. Tests that care about order or about extra
    // calls compare the whole list instead.
    bool Called(const std::string& call) const {
        for (const auto& c : Calls()) {
            if (c == call) return true;
        }
        return false;
    }

    engine::SettingsStore settings{harness.DataDir()};
    // Takes the address of `settings`, so it must be declared after it: members are built in order
    // and destroyed in reverse.
    UserInfoManager user{{&settings}};
    GameManager* game = nullptr;
    bool needsUpdate = false;
    std::vector<std::string> checkedDirs;
    int crashReporterStarts = 0;
    // Read while the fixture is constructed, before a test body can change the switch. TearDown
    // puts this value back.
    bool debugLogWas = engine::Log::IsDebugEnabled();
};

// Both switches are set against what is expected afterwards, so the test shows StartUp changing
// them or acting on them. The menu must hang under the main panel's low layer.
TEST_F(GameManagerTest, StartUpAppliesTheProfileStartsServicesAndOpensTheMenu) {
    game->WatchMode = true;              // a scene setting
    engine::Log::SetDebugEnabled(true);  // a build's default: outside DebugMode it goes off
    Start(SignalType::vud, /*remote=*/true);
    EXPECT_FALSE(DebugLineShown());
    EXPECT_EQ(game->Signal, SignalType::vud);
    EXPECT_EQ(user.GetSigType(), SignalType::vud);
    EXPECT_TRUE(game->RemoteControl);
    EXPECT_TRUE(harness.Log().Contains("渠道来源:vud遥控器版本:True"));
    EXPECT_EQ(crashReporterStarts, 1);
    ASSERT_NE(game->GetMenuPanelObject(), nullptr);
    EXPECT_EQ(game->GetMenuPanelObject()->Parent(), MainPanel::Find()->GetLowPanel());
    EXPECT_EQ(MainPanel::Find()->CanvasScaler()->ReferenceResolution(), glm::vec2(640, 360));
    // Start-up runs once.
    game->StartUp(ChannelProfile{});
    EXPECT_EQ(game->Signal, SignalType::vud);
}

TEST_F(GameManagerTest, TheConfiguredCrashReporterStartsWithItsHandler) {
    AppConfig config;
    config.sdk.crashReporterAndroidAppId = "0a1b2c3d4e";
    AppConfig::SetCurrent(config);
    // Removes the fixture's counter so that StartUp takes its own path and starts the real
    // reporter from the configured id.
    game->StartCrashReporter = nullptr;
    Start(SignalType::tarv);
    EXPECT_TRUE(engine::CrashReporter::IsHandlerEnabled());
    EXPECT_EQ(engine::CrashReporter::ReportFolder(), harness.DataDir() / "crashes");
    // The handler and the current configuration belong to the process, so both are undone for the
    // tests that follow.
    engine::CrashReporter::Stop();
    AppConfig::SetCurrent(AppConfig());
}

TEST_F(GameManagerTest, DebugModeStartsNoCrashReporterAndTurnsOnTheDebugLog) {
    game->DebugMode = true;
    engine::Log::SetDebugEnabled(false);  // a product build's default: DebugMode turns it on
    Start(SignalType::tarv);
    EXPECT_TRUE(DebugLineShown());
    EXPECT_EQ(crashReporterStarts, 0);
    EXPECT_TRUE(ResourceManager::Instance().DebugMode);
    // The flag sits on a singleton and TearDown does not touch it, so it is reset here.
    ResourceManager::Instance().DebugMode = false;
}

// Follows two paths of GoMenuPanel. While a menu exists, the same object is activated again and
// the model screen stays. Once the menu is gone, a new one is made and the model screen goes.
TEST_F(GameManagerTest, MenuIsShownAgainWhileItExistsAndAFreshOneRemovesTheModelScreen) {
    Start(SignalType::vud);
    engine::SceneObject* menu = game->GetMenuPanelObject();
    game->GoModelPanel("5", "3", {});
    harness.Step();
    ASSERT_NE(game->GetModelPanel(), nullptr);
    // Hidden by hand, so that ActiveSelf below proves GoMenuPanel showed it again.
    menu->SetActive(false);
    game->GoMenuPanel();
    EXPECT_EQ(game->GetMenuPanelObject(), menu);
    EXPECT_TRUE(menu->ActiveSelf());
    EXPECT_NE(game->GetModelPanel(), nullptr) << "showing the menu keeps the model screen";

    // The model screen becoming ready removes the menu; a new menu then removes the model.
    static_cast<FakeModelPanel*>(game->GetModelPanel())->Ready();
    harness.Step();
    EXPECT_EQ(game->GetMenuPanelObject(), nullptr);
    game->GoMenuPanel();
    harness.Step();
    EXPECT_NE(game->GetMenuPanelObject(), nullptr);
    EXPECT_EQ(game->GetModelPanel(), nullptr);
}

TEST_F(GameManagerTest, CourseDataLoadsOnceAndUnknownCoursesAnswerFalse) {
    std::vector<bool> answers;
    game->LoadCourseData("5", [&](bool ok) { answers.push_back(ok); });
    ASSERT_TRUE(harness.RunUntilDone([&] { return answers.size() == 1; }));
    EXPECT_EQ(game->GetCurCoursePath(), "course/Animal/");
    game->LoadCourseData("5", [&](bool ok) { answers.push_back(ok); });
    // No frame has run since the call, so the second answer must have come from inside
    // LoadCourseData.
    EXPECT_EQ(answers.size(), 2u) << "the current course answers at once";
    game->LoadCourseData("99", [&](bool ok) { answers.push_back(ok); });
    ASSERT_TRUE(harness.RunUntilDone([&] { return answers.size() == 3; }));
    EXPECT_EQ(answers, (std::vector<bool>{true, true, false}));
}

// InitMessage splits "ModelPanel_5_3" into screen, course 5 and model 3 and puts the loading
// screen in place of the menu. GoDirectPanel with an empty argument then opens what was
// remembered, after asking whether the package is current.
TEST_F(GameManagerTest, DirectModelLaunchWithTheCurrentPackageOpensTheModel) {
    Start(SignalType::vud);
    game->InitMessage("ModelPanel_5_3");
    EXPECT_TRUE(user.DirectlyOpen);
    EXPECT_EQ(game->DirectlyName, "ModelPanel");
    EXPECT_EQ(game->GetMenuPanelObject(), nullptr);
    EXPECT_NE(game->GetLoadingPanelObject(), nullptr);

    game->GoDirectPanel("");
    ASSERT_TRUE(harness.RunUntilDone([&] { return game->GetModelPanel() != nullptr; }));
    EXPECT_EQ(checkedDirs, std::vector<std::string>{"course/animal"});
    EXPECT_TRUE(Called("ModelPanel.Init 3"));
    EXPECT_EQ(user.SelectedCourseId, "5");
    EXPECT_EQ(user.GetSelectedModelId("5"), "3");
    harness.Step();
    EXPECT_EQ(game->GetLoadingPanelObject(), nullptr);
}

// The same message with an outdated package: the launch is turned into a click on course 5 in the
// browser. DirectlyName changes to CoursePanel, while DirectlyModelId keeps 3.
TEST_F(GameManagerTest, DirectModelLaunchNeedingAnUpdateGoesThroughTheCourseBrowser) {
    Start(SignalType::vud);
    needsUpdate = true;
    game->InitMessage("ModelPanel_5_3");
    game->GoDirectPanel("");
    harness.Step();
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"CoursePanel shown", "CoursePanel.OnClickCourse 5"}));
    EXPECT_EQ(game->DirectlyName, "CoursePanel");
    EXPECT_EQ(game->DirectlyModelId, "3");
    EXPECT_EQ(game->GetModelPanel(), nullptr);
    EXPECT_EQ(game->GetLoadingPanelObject(), nullptr);
}

TEST_F(GameManagerTest, LaunchMessagesThatOpenNothing) {
    struct Case {
        SignalType signal;
        std::vector<std::string> messages;
        const char* log;  // expected log text, or null
        bool directlyOpen;
    };
    // The first three messages are not accepted, so DirectlyOpen stays false. The last three are
    // accepted and fail on opening: no course id, an unknown course 99, and in "ModelPanel__3" an
    // empty part between the two underscores where the course id belongs.
    const std::vector<Case> cases = {
        {SignalType::tarv, {"CoursePanel_5"}, nullptr, false},  // ignored on tarv
        {SignalType::vud, {"Unknown_5"}, nullptr, false},
        {SignalType::vud, {""}, nullptr, false},
        {SignalType::vud, {"TestPanel"}, "课程ID为空", true},
        {SignalType::vud, {"ModelSelectPanel_99"}, "找不到该课程!", true},
        {SignalType::vud, {"ModelPanel__3"}, "课程ID为空！", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.messages[0]);
        Calls().clear();
        harness.Log().Clear();
        user.DirectlyOpen = false;
        // The rows share one controller and the first message wins, so the remembered one must be
        // cleared or later rows would be ignored.
        game->StrInitedMsg.clear();
        game->Signal = c.signal;
        for (const auto& m : c.messages) game->InitMessage(m);
        EXPECT_EQ(user.DirectlyOpen, c.directlyOpen);
        game->GoDirectPanel("");
        // Several frames, so that a screen opened by mistake has time to show up in the list.
        harness.Step(3);
        EXPECT_TRUE(Calls().empty());
        EXPECT_EQ(game->GetModelPanel(), nullptr);
        if (c.log != nullptr) {
            EXPECT_TRUE(harness.Log().Contains(c.log)) << harness.Log().Text();
        }
    }
}

// The second message must neither replace the remembered text nor change what opens. The 5 of the
// first one ends up as the selected test.
TEST_F(GameManagerTest, OnlyTheFirstLaunchMessageCounts) {
    game->Signal = SignalType::vud;
    game->InitMessage("CourseTestPanel_5");
    game->InitMessage("ModelPanel_5_3");
    EXPECT_EQ(game->StrInitedMsg, "CourseTestPanel_5");
    game->GoDirectPanel("");
    harness.Step();
    EXPECT_EQ(Calls(), std::vector<std::string>{"CourseTestPanel shown"});
    EXPECT_EQ(user.SelectedTestId, "5");
}

// Passes the message straight to GoDirectPanel, without InitMessage. A current package opens the
// quiz and hands it the course id. An outdated one opens the test selection instead and keeps 5 in
// DirectlyTestId.
TEST_F(GameManagerTest, DirectTestLaunchOpensTheQuizOrTheTestSelection) {
    game->Signal = SignalType::vud;
    game->GoDirectPanel("TestPanel_5");
    ASSERT_TRUE(harness.RunUntilDone([&] { return Calls().size() == 2; }));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"TestPanel shown", "TestPanel.InitData 5"}));
    // Quizzes have a package folder of their own, separate from "course/animal".
    EXPECT_EQ(checkedDirs, std::vector<std::string>{"test/animal"});

    Calls().clear();
    needsUpdate = true;
    game->GoDirectPanel("TestPanel_5");
    harness.Step();
    EXPECT_EQ(Calls(), std::vector<std::string>{"CourseTestPanel shown"});
    EXPECT_EQ(game->DirectlyTestId, "5");
}

TEST(VoiceCommand, OnlyThreePartsOfAKnownKindCount) {
    // The text is cut at "_" and must give exactly three parts: "a_/Exit" has two and
    // "a_/Exit_b_c" four, so both are None. For NluResult the third part must be a JSON object
    // whose "query" is a known string; a number, an array or broken JSON gives None and must not
    // throw.
    const std::vector<std::pair<std::string, VoiceCommand>> cases = {
        {"a_/Exit_b", VoiceCommand::Exit},
        {"a_/Exit", VoiceCommand::None},
        {"a_/Exit_b_c", VoiceCommand::None},
        {R"(a_/NluResult_{"query":"课程"})", VoiceCommand::OpenCourses},
        {R"(a_/NluResult_{"query":"挑战"})", VoiceCommand::OpenTests},
        {R"(a_/NluResult_{"query":"别的"})", VoiceCommand::None},
        {R"(a_/NluResult_{"query":5})", VoiceCommand::None},
        {R"(a_/NluResult_["query"])", VoiceCommand::None},
        {"a_/NluResult_not json", VoiceCommand::None},
        {"a_/Other_b", VoiceCommand::None},
        {"", VoiceCommand::None},
    };
    for (const auto& [msg, expected] : cases) {
        EXPECT_EQ(ParseVoiceCommand(msg), expected) << msg;
    }
}

// Sends the ignored commands first and checks that nothing opened and no quit was asked for, so
// the later effects can only come from the valid ones.
TEST_F(GameManagerTest, VoiceCommands) {
    Start(SignalType::vud);
    for (const char* ignored :
         {"a_/Exit", "a_/Exit_b_c", "a_/NluResult_not json", R"(a_/NluResult_{"query":"别的"})"}) {
        game->OnNLUResult(ignored);
    }
    harness.Step();
    EXPECT_FALSE(engine::Application::IsQuitRequested());
    EXPECT_TRUE(Calls().empty());

    game->OnNLUResult(R"(a_/NluResult_{"query":"挑战"})");
    harness.Step();
    EXPECT_EQ(Calls(), std::vector<std::string>{"CourseTestPanel shown"});
    // Opening the tests by voice hides the menu but does not remove it.
    EXPECT_FALSE(game->GetMenuPanelObject()->ActiveSelf());

    game->OnASRResult("你好");
    EXPECT_TRUE(harness.Log().Contains("OnASRResult:你好"));
    game->OnNLUResult("a_/Exit_b");
    EXPECT_TRUE(engine::Application::IsQuitRequested());
    // The quit request is application-wide and would otherwise still be set for later tests.
    engine::Application::ClearQuitRequest();
}

TEST_F(GameManagerTest, RestReminderAfterTwentyMinutesOnlyOnTouchBuildsOfAppleAndTarv) {
    struct Case {
        SignalType signal;
        bool remote;
        bool reminds;
    };
    for (const Case c :
         {Case{SignalType::tarv, false, true}, Case{SignalType::apple, false, true},
          Case{SignalType::tarv, true, false}, Case{SignalType::zodadi, false, false}}) {
        game->Signal = c.signal;
        game->RemoteControl = c.remote;
        // Drops the timer a previous row may have armed, so the check sees just this row's result.
        Timing::Instance().RemoveTimingEvent(GameManager::REST_TIMER);
        game->waitToTakeARest();
        EXPECT_EQ(Timing::Instance().HasTimingEvent(GameManager::REST_TIMER), c.reminds)
            << SignalTypeName(c.signal) << " remote " << c.remote;
    }
}

// Walks one full round of the reminder: silence before the time is up, the parents' gate, the
// right answer, and a newly armed timer.
TEST_F(GameManagerTest, RestReminderOpensTheGateAndRearmsOnceItIsPassed) {
    Start(SignalType::tarv);
    game->GoModelPanel("5", "3", {});
    harness.Step();
    harness.StepSeconds(1199.0);
    EXPECT_EQ(WindowManager::Instance().GetCurWindowCount(), 0);
    // 1199.0 and 1.1 seconds make 1200.1, just past the twenty minutes.
    harness.StepSeconds(1.1);
    auto* gate = dynamic_cast<ParentsPanel*>(WindowManager::Instance().GetCurWinodw());
    ASSERT_NE(gate, nullptr);
    EXPECT_FALSE(Find("ParentsPanel/back")->ActiveSelf()) << "only the answer leaves";
    EXPECT_TRUE(Called("ModelPanel.CloseAllFunctions"));
    // No timer runs while the gate is open; the next wait begins after the answer.
    EXPECT_FALSE(Timing::Instance().HasTimingEvent(GameManager::REST_TIMER));
    // Walks a copy of the asked indices, so a press that changes the gate's own list cannot
    // disturb the loop.
    for (int i : std::vector<int>(gate->AskedIndices())) gate->Press(i);
    // Gives the gate time to close after the last press.
    harness.StepSeconds(0.6);
    EXPECT_EQ(WindowManager::Instance().GetCurWindowCount(), 0);
    EXPECT_TRUE(Timing::Instance().HasTimingEvent(GameManager::REST_TIMER));
}

}  // namespace
}  // namespace orvella
