/*
 * Checks the headless harness that other tests build on: how frames and simulated time advance,
 * when injected input and host messages reach components, how waits end, and what the captured log
 * can answer. Small components defined here record what they see, and the tests compare those
 * records after stepping. The last case compares text dumps of a small hierarchy.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/testing/HeadlessHarness.h"
#include "engine/testing/SceneDump.h"

namespace {

using engine::HeadlessHarness;
using engine::KeyCode;

// Records what the input looked like in each Update.
struct InputProbe : engine::Component {
    ORVELLA_COMPONENT(InputProbe)
public:
    // One entry per Update, so the index counts the probe's frames; a frame without input adds an
    // empty string.
    std::vector<std::string> seen;

protected:
    void Update() override {
        // The words are added in a fixed order, each with a trailing space, so the expected
        // strings must match both.
        std::string s;
        if (engine::Input::GetKeyDown(KeyCode::Return)) s += "down ";
        if (engine::Input::GetKey(KeyCode::Return)) s += "held ";
        if (engine::Input::GetKeyUp(KeyCode::Return)) s += "up ";
        if (engine::Input::TouchCount() > 0) s += "touch ";
        seen.push_back(s);
    }
};

TEST(Harness, InjectedKeysAndTouchesReachUpdateOneFrameLater) {
    HeadlessHarness h;
    auto* probe = h.CreateWith<InputProbe>("probe");
    h.Step();  // start
    h.TapKey(KeyCode::Return);
    h.Tap({10, 10});
    // One frame from Step, two from TapKey (press, release) and two from Tap (touch, lift) make
    // five entries.
    ASSERT_EQ(probe->seen.size(), 5u);
    EXPECT_EQ(probe->seen[1], "down held ");
    EXPECT_EQ(probe->seen[2], "up ");
    EXPECT_EQ(probe->seen[3], "touch ");
    EXPECT_EQ(probe->seen[4], "touch ");  // the lifted finger is still there, Ended
}

struct Receiver : engine::Component {
    ORVELLA_COMPONENT(Receiver)
public:
    std::vector<std::string> got;

protected:
    void Awake() override {
        // The text arrives as a view, so it is copied into a string to outlast the call.
        RegisterMethod("InitMessage", [this](std::string_view text) { got.emplace_back(text); });
    }
};

TEST(Harness, HostMessagesArriveAtNextFrameAndMissingTargetsAreLogged) {
    HeadlessHarness h;
    auto* r = h.CreateWith<Receiver>("GameManager");
    h.SendHostMessage("GameManager", "InitMessage", "model_1_2");
    h.SendHostMessage("Nobody", "InitMessage", "x");
    // Sending only queues the message; the receiver sees it when the next frame runs.
    EXPECT_TRUE(r->got.empty());
    h.Step();
    EXPECT_EQ(r->got, std::vector<std::string>{"model_1_2"});
    EXPECT_TRUE(h.Log().Contains("no active object 'Nobody'"));
}

TEST(Harness, RunUntilStopsAtTheLimitAndStepSecondsCountsFrames) {
    HeadlessHarness h;
    EXPECT_TRUE(h.RunUntil([&] { return h.GetTime().FrameCount() == 5; }, 10));
    EXPECT_EQ(h.FramesRun(), 5);
    EXPECT_FALSE(h.RunUntil([] { return false; }, 7));
    // The condition is never true, so the whole limit is used: 5 + 7 = 12 frames.
    EXPECT_EQ(h.FramesRun(), 12);
    h.StepSeconds(1.0);
    // At 60 frames a second, 1.0 s adds 60 frames: 12 + 60 = 72, and 72 / 60 gives the 1.2 s
    // checked next.
    EXPECT_EQ(h.FramesRun(), 72);
    EXPECT_NEAR(h.GetTime().TimeSinceStartPrecise(), 1.2, 1e-9);
}

// A wait on another thread lasts as long as that thread needs, however few frames that is.
TEST(Harness, RunUntilDoneWaitsForOtherThreadsOnTheWallClock) {
    HeadlessHarness h;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        done = true;
    });
    // EXPECT and not ASSERT: returning early would destroy a thread that is not joined, which
    // calls std::terminate.
    EXPECT_TRUE(h.RunUntilDone([&] { return done.load(); }, 10.0));
    worker.join();
    EXPECT_GT(h.FramesRun(), 0);
    // Taken before the call, so the measured span covers the whole 0.05 s wait; the steady clock
    // does not jump when the system time is set.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(h.RunUntilDone([] { return false; }, 0.05));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

TEST(Harness, CapturesLogLinesWithLevels) {
    HeadlessHarness h;
    engine::Log::Warn("TEST: {} apples", 3);
    engine::Log::Error("TEST: broken");
    // The "TEST:" prefix keeps the count to the two lines written here, whatever else the harness
    // logs.
    EXPECT_EQ(h.Log().Count("TEST:"), 2u);
    EXPECT_EQ(h.Log().CountAtLevel("error"), 1u);
    EXPECT_NE(h.Log().Text().find("warning: TEST: 3 apples"), std::string::npos);
    h.Log().Clear();
    EXPECT_FALSE(h.Log().Contains("TEST:"));
}

}  // namespace

namespace {

// Has no behaviour; it is there so that a component name shows up in the dump.
struct Tagged : engine::Component {
    ORVELLA_COMPONENT(Tagged)
};

TEST(SceneDump, ListsTheHierarchyWithFlagsPositionsAndComponents) {
    HeadlessHarness h;
    auto* root = h.CreateObject("MainPanel");
    root->AddComponent<Tagged>();
    auto* low = h.CreateObject("low", root);
    low->GetTransform().SetLocalPosition({1, 2, 3});
    auto* menu = h.CreateObject("MenuPanel", low);
    menu->SetActive(false);
    menu->SetTag("ModelBody");
    menu->SetLayer(5);
    // Positions are in world space: MenuPanel was not moved itself but shows the (1, 2, 3) of its
    // parent. Depth is two spaces per level, and the flags, tag and layer appear just on the
    // object where they were set.
    EXPECT_EQ(engine::DumpScene(h.GetScene()),
              "MainPanel pos=(0.00, 0.00, 0.00) components: Tagged\n"
              "  low pos=(1.00, 2.00, 3.00)\n"
              "    MenuPanel [inactive] tag=ModelBody layer=5 pos=(1.00, 2.00, 3.00)\n");
    // Without inactive objects MenuPanel drops out, and without positions a line shrinks to name
    // and components.
    EXPECT_EQ(engine::DumpObject(*root, {.positions = false, .includeInactive = false}),
              "MainPanel components: Tagged\n  low\n");
}

}  // namespace
