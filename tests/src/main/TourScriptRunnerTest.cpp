/*
 * Runs parsed tour scripts through TourScriptRunner in a headless engine and checks what reaches
 * the scene, the log and the runner's own state. Started runners advance as the harness steps
 * frames, while some tests call OnEndOfFrame directly to perform a single step. The fixture
 * replaces the wall clock and the sleep by a shared counter, so time limits can be tested without
 * real waiting. Touches, keys and messages are collected by a recorder component, and taps are
 * also counted by a real button behind the event system.
 */
#include "src/main/TourScriptRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/testing/HeadlessHarness.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace orvella {
namespace {

// What the frames saw: touches as the input phase delivered them, keys, host messages.
struct InputRecorder : engine::Component {
    ORVELLA_COMPONENT(InputRecorder)
public:
    std::vector<std::vector<engine::Touch>> frames;  // frames with touches
    std::vector<engine::KeyCode> keysDown;
    std::vector<std::string> messages;

protected:
    void Awake() override {
        // This is the receiving end of a script line such as "message Recorder.Ping=hi": the text
        // after the equals sign arrives here.
        RegisterMethod("Ping", [this](std::string_view text) { messages.emplace_back(text); });
    }
    void Update() override {
        const auto touches = engine::Input::Touches();
        // Frames without touches are left out, so the first and last entries are the start and the
        // end of the gestures.
        if (!touches.empty()) {
            frames.emplace_back(touches.begin(), touches.end());
        }
        // Only these two keys are watched; a press of another key would go unrecorded.
        for (engine::KeyCode k : {engine::KeyCode::Left, engine::KeyCode::Escape}) {
            if (engine::Input::GetKeyDown(k)) {
                keysDown.push_back(k);
            }
        }
    }
};

// A script that does not parse fails the test here and is then replaced by an empty one, so the
// caller always gets a usable object.
TourScript Parse(const char* text) {
    std::string error;
    auto script = ParseTourScript(text, &error);
    EXPECT_TRUE(script) << error;
    return script.value_or(TourScript{});
}

class TourRunnerTest : public ::testing::Test {
protected:
    TourRunnerTest() {
        recorder = harness.CreateWith<InputRecorder>("Recorder");
        // A fake wall clock that only the runner's sleeps move, unless a test moves it.
        hooks.wallClock = [this] { return wall; };
        // No real time passes: the sleep moves the clock at once. Without this advance, a runner
        // that sleeps until the wall clock catches up would never see it do so.
        hooks.sleep = [this](double s) {
            wall += s;
            slept += s;
        };
    }

    // A canvas with an OK button whose rect is (100, 100) .. (300, 180) on the 1280 × 720 screen.
    engine::Button* MakeButton(bool active) {
        engine::SceneObject* canvas = harness.CreateObject("Panel");
        canvas->ReplaceTransform<engine::RectTransform>();
        canvas->AddComponent<engine::Canvas>();
        engine::SceneObject* ok = harness.CreateObject("ok", canvas);
        engine::RectPlacement p;
        // With anchors and pivot all at zero, the anchored position is the rect's lowest corner:
        // from (100, 100), a size of 200 × 80 reaches (300, 180), with the centre at (200, 140).
        p.anchorMin = p.anchorMax = p.pivot = glm::vec2(0.0f);
        p.anchoredPosition = {100.0f, 100.0f};
        p.sizeDelta = {200.0f, 80.0f};
        ok->ReplaceTransform<engine::RectTransform>().SetPlacement(p);
        ok->AddComponent<engine::Image>();
        auto* button = ok->AddComponent<engine::Button>();
        button->onClick.AddListener([this] { ++clicks; });
        harness.CreateWith<engine::EventSystem>("EventSystem");
        // Hiding the canvas hides the button under it too, so one call on the panel later reveals
        // both.
        canvas->SetActive(active);
        return button;
    }

    // Runs frames until the runner is done or `maxFrames` ran.
    void RunTour(TourScriptRunner& runner, int maxFrames = 2000) {
        runner.Start();
        // Reaching maxFrames leaves the runner neither finished nor failed, so callers have to
        // check the outcome themselves.
        harness.RunUntil([&] { return runner.Finished() || runner.Failed(); }, maxFrames);
    }

    engine::HeadlessHarness harness;
    InputRecorder* recorder = nullptr;
    // The fixture leaves the screenshot hook unset; the test that needs one fills it in before
    // making its runner.
    TourHooks hooks;
    double wall = 0.0;
    // Counts the runner's sleeps alone, while wall may also be moved by a test. Comparing the two
    // tells waiting from slow frames.
    double slept = 0.0;
    int clicks = 0;
};

TEST_F(TourRunnerTest, WaitsForAHiddenButtonThenTapsItThroughTheEventSystem) {
    MakeButton(false);
    TourScriptRunner runner(harness.GetEngine(),
                            Parse("wait-for Panel/ok 5\ntap Panel/ok\nmessage Recorder.Ping=hi\n"
                                  "wait 0.5\nquit\nwait-for Nowhere"),
                            hooks);
    runner.Start();
    harness.StepSeconds(1.0);
    // After a second the script is still held at its first line, since the button exists but its
    // panel is inactive.
    EXPECT_EQ(runner.CurrentLine(), 1);
    // The panel is inactive at this moment, so the lookup is told to include inactive objects.
    harness.GetScene().FindObject("Panel", true)->SetActive(true);
    harness.RunUntil([&] { return runner.Finished() || runner.Failed(); }, 200);

    EXPECT_TRUE(runner.Finished()) << runner.FailureText();
    EXPECT_EQ(clicks, 1);
    ASSERT_FALSE(recorder->frames.empty());
    EXPECT_EQ(recorder->frames.front()[0].phase, engine::TouchPhase::Began);
    // A tap lands on the centre of the rect: 100 + 200 / 2 = 200 and 100 + 80 / 2 = 140.
    EXPECT_EQ(recorder->frames.front()[0].position, glm::vec2(200.0f, 140.0f));
    EXPECT_EQ(recorder->frames.back()[0].phase, engine::TouchPhase::Ended);
    EXPECT_EQ(recorder->messages, std::vector<std::string>{"hi"});
    // The quit step ended the tour: the wait after it never ran.
    EXPECT_TRUE(harness.GetEngine().IsQuitRequested());
    EXPECT_FALSE(harness.Log().Contains("TOUR: line 6"));
}

TEST_F(TourRunnerTest, OfSeveralObjectsOfOnePathATapTakesTheOneOnScreen) {
    // A carousel's cards share their names: the first "ok" lies off the screen's left edge.
    engine::Button* visible = MakeButton(true);
    engine::SceneObject* panel = harness.GetScene().FindObject("Panel");
    engine::SceneObject* offscreen = harness.CreateObject("ok", panel);
    offscreen->ReplaceTransform<engine::RectTransform>().SetPlacement(
        engine::AsRectTransform(visible->GetSceneObject().GetTransform())->Placement());
    // At x = −500 and 200 wide, this copy spans −500 to −300, wholly off the screen.
    engine::AsRectTransform(offscreen->GetTransform())->SetAnchoredPosition({-500.0f, 100.0f});
    // Placed before the visible button among its siblings, so that simply taking the first match
    // would pick the wrong one and leave clicks at 0.
    offscreen->SetSiblingIndex(0);
    TourScriptRunner runner(harness.GetEngine(), Parse("tap Panel/ok"), hooks);
    RunTour(runner, 20);
    EXPECT_TRUE(runner.Finished()) << runner.FailureText();
    EXPECT_EQ(clicks, 1);
}

TEST_F(TourRunnerTest, AWaitThatReachesItsLimitFailsNamingItsLineAndQuits) {
    TourScriptRunner runner(harness.GetEngine(), Parse("wait 0.1\n\nwait-for Panel/ok 2\nquit"),
                            hooks);
    RunTour(runner);
    ASSERT_TRUE(runner.Failed());
    EXPECT_EQ(runner.CurrentLine(), 3);
    EXPECT_NE(runner.FailureText().find("line 3 (wait-for Panel/ok 2): 'Panel/ok' did not appear"),
              std::string::npos)
        << runner.FailureText();
    EXPECT_TRUE(harness.GetEngine().IsQuitRequested());
    EXPECT_EQ(harness.Log().CountAtLevel("error"), 1u);
    // While it waited, app time never ran ahead of the wall clock: the network had 2 s too.
    EXPECT_NEAR(slept, 2.0, 0.05);
    const double app = harness.GetTime().RealtimeSinceStart();
    EXPECT_NEAR(app, 2.1, 0.05);
}

TEST_F(TourRunnerTest, AWaitGivesUpAtTwiceItsLimitOnTheWallClockWhenFramesAreSlow) {
    // Every frame takes half a second of wall time: a 1 s wait ends after 2 s of wall time.
    harness.GetEngine().AddPhaseHook(engine::FramePhase::Input, [this] { wall += 0.5; });
    TourScriptRunner runner(harness.GetEngine(), Parse("wait-for Panel/ok 1"), hooks);
    RunTour(runner);
    ASSERT_TRUE(runner.Failed());
    // At 0.5 s a frame, the 2 s are used up after about four frames; the bound of six leaves room
    // for the first and last.
    EXPECT_LE(harness.FramesRun(), 6);
    // The wall clock is already ahead of app time here, so there is nothing to sleep for.
    EXPECT_DOUBLE_EQ(slept, 0.0);
}

TEST_F(TourRunnerTest, WaitGoneAndTappingWhatIsMissingOrInactive) {
    MakeButton(true);
    {
        TourScriptRunner runner(harness.GetEngine(), Parse("wait-gone Panel/ok 1"), hooks);
        runner.Start();
        harness.Step(3);
        EXPECT_FALSE(runner.Finished());
        // Being inactive is enough to count as gone; the object still exists.
        harness.GetScene().FindObject("ok")->SetActive(false);
        harness.Step(2);
        EXPECT_TRUE(runner.Finished());
    }
    // Three different reasons to fail: the button was made inactive above, "none" does not exist,
    // and the recorder's object has no RectTransform.
    for (const char* script : {"tap Panel/ok", "tap Panel/none", "tap Recorder"}) {
        TourScriptRunner runner(harness.GetEngine(), Parse(script), hooks);
        // Called without Start or a frame: one call performs the first step, and a tap without a
        // target fails at once instead of waiting.
        runner.OnEndOfFrame();
        EXPECT_TRUE(runner.Failed()) << script;
    }
    EXPECT_TRUE(harness.Log().Contains("the object is not active"));
    EXPECT_TRUE(harness.Log().Contains("no such object"));
    EXPECT_TRUE(harness.Log().Contains("no rect to tap"));
}

TEST_F(TourRunnerTest, ExpectLogSeesLinesSinceTheTourBeganButNotItsOwnAnnouncements) {
    // Logged before the runner exists. The second script line looks for this very text and has to
    // run into its limit.
    engine::Log::Info("MENU: said before the tour");
    TourScriptRunner runner(harness.GetEngine(),
                            Parse("expect-log \"said later\" 2\nexpect-log \"before the tour\" 1"),
                            hooks);
    runner.Start();
    harness.Step(5);
    // Five frames on, the first line still waits, because its text has not been logged yet.
    EXPECT_EQ(runner.CurrentLine(), 1);
    engine::Log::Info("MENU: said later");
    harness.RunUntil([&] { return runner.Finished() || runner.Failed(); }, 300);
    ASSERT_TRUE(runner.Failed());
    EXPECT_EQ(runner.CurrentLine(), 2);

    // The step's own "TOUR: line 1: expect-log ..." line quotes the text; it does not count.
    TourScriptRunner self(harness.GetEngine(), Parse("expect-log \"nobody says this\" 0.5"), hooks);
    RunTour(self);
    EXPECT_TRUE(self.Failed());
}

TEST_F(TourRunnerTest, DragAndPinchMoveFingersFromStartToEndThenLift) {
    TourScriptRunner runner(harness.GetEngine(),
                            Parse("drag 100 100 300 200 0.2\npinch 640 360 100 300 0.2\nkey Left\n"
                                  "key Escape"),
                            hooks);
    RunTour(runner);
    ASSERT_TRUE(runner.Finished()) << runner.FailureText();

    std::vector<std::vector<engine::Touch>> drag, pinch;
    // The number of fingers tells the gestures apart: frames with one touch belong to the drag,
    // the others to the pinch.
    for (const auto& f : recorder->frames) {
        (f.size() == 1 ? drag : pinch).push_back(f);
    }
    ASSERT_GE(drag.size(), 4u);
    EXPECT_EQ(drag.front()[0].phase, engine::TouchPhase::Began);
    EXPECT_EQ(drag.front()[0].position, glm::vec2(100.0f, 100.0f));
    EXPECT_EQ(drag.back()[0].phase, engine::TouchPhase::Ended);
    EXPECT_EQ(drag.back()[0].position, glm::vec2(300.0f, 200.0f));
    for (std::size_t i = 1; i < drag.size(); ++i) {
        EXPECT_GE(drag[i][0].position.x, drag[i - 1][0].position.x);
    }

    ASSERT_GE(pinch.size(), 4u);
    // Measures along x alone, which gives the full distance because the fingers lie side by side.
    const auto spread = [](const std::vector<engine::Touch>& f) {
        return std::abs(f[1].position.x - f[0].position.x);
    };
    EXPECT_FLOAT_EQ(spread(pinch.front()), 100.0f);
    EXPECT_FLOAT_EQ(spread(pinch.back()), 300.0f);
    EXPECT_EQ(pinch.back()[0].phase, engine::TouchPhase::Ended);
    EXPECT_EQ(pinch.back()[1].phase, engine::TouchPhase::Ended);
    // A spread of 300 around 640 puts the fingers at x = 490 and 790 when they lift.
    EXPECT_FLOAT_EQ((pinch.back()[0].position.x + pinch.back()[1].position.x) / 2.0f, 640.0f);

    // Comparing the whole list also proves that each key went down exactly once, in script order.
    EXPECT_EQ(recorder->keysDown,
              (std::vector<engine::KeyCode>{engine::KeyCode::Left, engine::KeyCode::Escape}));
}

TEST_F(TourRunnerTest, ScreenshotsWaitForTheirPictureAndFailWhenItIsNotWritten) {
    std::vector<std::string> asked;
    bool write = true;
    // The value of write is copied into the posted answer when the picture is asked for, so
    // flipping the flag later changes only later requests.
    hooks.screenshot = [&](const std::string& path, std::function<void(bool)> done) {
        asked.push_back(path);
        // As the capture pass does: answered in a later frame.
        harness.GetEngine().GetMainThreadQueue().Post([done, ok = write] { done(ok); });
    };
    TourScriptRunner good(harness.GetEngine(), Parse("screenshot a.png\nscreenshot b.png"), hooks);
    RunTour(good, 50);
    EXPECT_TRUE(good.Finished()) << good.FailureText();
    EXPECT_EQ(asked, (std::vector<std::string>{"a.png", "b.png"}));

    write = false;
    TourScriptRunner bad(harness.GetEngine(), Parse("screenshot c.png\nquit"), hooks);
    RunTour(bad, 50);
    EXPECT_TRUE(bad.Failed());
    EXPECT_NE(bad.FailureText().find("could not be written"), std::string::npos);

    // With empty hooks there is nothing to take a picture with, so the step fails in its first
    // call rather than waiting for an answer.
    TourScriptRunner none(harness.GetEngine(), Parse("screenshot d.png"), {});
    none.OnEndOfFrame();
    EXPECT_TRUE(none.Failed());
}

TEST_F(TourRunnerTest, ARunThatEndsFirstIsReportedAtTheStepItStoppedIn) {
    TourScriptRunner runner(harness.GetEngine(), Parse("wait 1\nwait 100\nquit"), hooks);
    runner.Start();
    // Two seconds get past the first wait and leave the runner inside the second.
    harness.StepSeconds(2.0);
    runner.ReportUnfinished("the run's time limit came first");
    EXPECT_TRUE(runner.Failed());
    EXPECT_NE(runner.FailureText().find("line 2 (wait 100): the run's time limit came first"),
              std::string::npos);

    TourScriptRunner done(harness.GetEngine(), Parse("wait 0"), hooks);
    done.OnEndOfFrame();
    ASSERT_TRUE(done.Finished());
    // A report that comes after the end is ignored, so a finished tour stays finished.
    done.ReportUnfinished("too late");
    EXPECT_FALSE(done.Failed());
}

}  // namespace
}  // namespace orvella
