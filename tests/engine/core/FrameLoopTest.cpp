/*
 * Drives the engine frame by frame with chosen time steps and checks the order of work inside a
 * frame, the fixed-step accumulator, time values, hooks, the main-thread queue and the ways a run
 * ends. Components, phase hooks and a recording platform append to one shared log, so a frame can
 * be compared as a single list of events. Times are passed to Frame directly or come from a
 * simulated clock, so no test depends on real elapsed time. The last test covers which engine and
 * scene count as active when engines are nested.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"

namespace {

using engine::Engine;
using engine::FramePhase;

// Shared by the component, the platform, the hooks and the queued tasks, since their relative
// order is what is tested. It outlives a test, so it must be cleared before use.
std::vector<std::string> gLog;

struct Recorder : engine::Component {
    ORVELLA_COMPONENT(Recorder)
public:
    bool destroyOnSecondUpdate = true;
    int updates = 0;

protected:
    void Awake() override {
        gLog.push_back("awake");
        // Makes the method reachable for host messages, which address it by object name and method
        // name: the message posted to "R" and "Hello" with "hi" logs "host hi".
        RegisterMethod("Hello",
                       [](std::string_view text) { gLog.push_back(fmt::format("host {}", text)); });
    }
    void OnEnable() override { gLog.push_back("enable"); }
    void Start() override {
        gLog.push_back("start");
        // Start runs in the first frame, so the coroutine's two log entries belong to the second.
        StartCoroutine(Routine());
    }
    void FixedUpdate() override { gLog.push_back("fixed"); }
    void Update() override {
        gLog.push_back("update");
        // The object is destroyed in the middle of its second update on purpose: the rest of that
        // frame must still reach it, and the teardown callbacks come at the very end.
        if (++updates == 2 && destroyOnSecondUpdate) {
            GetSceneObject().Destroy();
        }
    }
    void LateUpdate() override { gLog.push_back("late"); }
    void OnDisable() override { gLog.push_back("disable"); }
    void OnDestroy() override { gLog.push_back("destroy"); }

private:
    engine::Coroutine Routine() {
        co_await engine::NextFrame();
        gLog.push_back("co-next");
        co_await engine::EndOfFrame();
        gLog.push_back("co-eof");
    }
};

struct RecordingPlatform : engine::PlatformHooks {
    void PollEvents(Engine&) override { gLog.push_back("poll"); }
    void Render(Engine&) override { gLog.push_back("present"); }
};

TEST(FrameLoop, CallbacksRunInTheDocumentedPhaseOrder) {
    gLog.clear();
    // The step equals the frame time used below, so exactly one fixed step is due in each of the
    // two frames.
    Engine engine({.fixedStep = 0.02});
    RecordingPlatform platform;
    engine.SetPlatform(&platform);
    const std::pair<FramePhase, const char*> hooks[] = {
        {FramePhase::Input, "input"},   {FramePhase::FixedStep, "fixed-hook"},
        {FramePhase::PreUpdate, "pre"}, {FramePhase::Tweens, "tweens"},
        {FramePhase::Layout, "layout"}, {FramePhase::Render, "render"},
        {FramePhase::EndOfFrame, "eof"}};
    for (auto [phase, name] : hooks) {
        // The hook stores its own copy of the name, so it does not depend on the loop variable.
        engine.AddPhaseHook(phase, [n = std::string(name)] { gLog.push_back(n); });
    }
    // Awake and OnEnable run inside AddComponent, before any frame, which is why they are the only
    // entries in the first check. The task and the message posted next wait for the frame.
    engine.GetScene().CreateObject("R")->AddComponent<Recorder>();
    engine.GetMainThreadQueue().Post([] { gLog.push_back("task"); });
    engine.GetHostMessages().Post("R", "Hello", "hi");
    EXPECT_EQ(gLog, (std::vector<std::string>{"awake", "enable"}));
    gLog.clear();

    engine.Frame(0.02);
    // A fixed step is due, so the new component starts before it.
    EXPECT_EQ(gLog, (std::vector<std::string>{"poll", "input", "task", "host hi", "start", "fixed",
                                              "fixed-hook", "pre", "update", "tweens", "late",
                                              "layout", "render", "present", "eof"}));
    gLog.clear();

    // The one-time entries are gone: no start, task or host message. The coroutine resumes between
    // Update and the tween hook, and again just before the end-of-frame hook. The object destroyed
    // in Update still gets LateUpdate, and OnDisable and OnDestroy follow after the last hook.
    engine.Frame(0.02);
    EXPECT_EQ(gLog,
              (std::vector<std::string>{"poll", "input", "fixed", "fixed-hook", "pre", "update",
                                        "co-next", "tweens", "late", "layout", "render", "present",
                                        "co-eof", "eof", "disable", "destroy"}));
    EXPECT_EQ(engine.GetScene().RootCount(), 0u);
}

// The first hook removes the second before its turn in the same phase, so the second must not run
// even in the first frame. In frames 2 and 3 the id is already gone, and removing it again has no
// effect.
TEST(FrameLoop, HooksCanBeRemovedFromInsideAHook) {
    Engine engine;
    int a = 0, b = 0;
    Engine::HookId idB = 0;
    engine.AddPhaseHook(FramePhase::Tweens, [&] {
        ++a;
        engine.RemovePhaseHook(idB);
    });
    // The first hook reads idB by reference, so assigning it here, before any frame runs, is early
    // enough.
    idB = engine.AddPhaseHook(FramePhase::Tweens, [&] { ++b; });
    engine.StepFrames(3);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 0);
}

// Fixed steps over uneven frame times: the count per frame follows the accumulated game time,
// and the rest carries over.
TEST(FrameLoop, FixedStepsAccumulateOverUnevenFrames) {
    struct Case {
        std::vector<double> frames;
        std::vector<int> stepsPerFrame;
    };
    // With a step of 0.02 s, the second case goes: 0.05 gives 2 steps and leaves 0.01, adding 0.01
    // gives 1 step and leaves nothing, and 0.03 gives 1 step and leaves 0.01. In the last case 1/3
    // s holds 16 whole steps, which is 0.32 s.
    const Case cases[] = {
        {{0.01, 0.01, 0.01, 0.01}, {0, 1, 0, 1}},
        {{0.05, 0.01, 0.03}, {2, 1, 1}},
        {{1.0 / 60, 1.0 / 60, 1.0 / 60, 1.0 / 60, 1.0 / 60, 1.0 / 60}, {0, 1, 1, 1, 1, 1}},
        {{0.0, 0.02, 0.0}, {0, 1, 0}},
        // A 2 s stall is clamped to the maximum frame time (1/3 s): 16 steps, not 100.
        {{2.0}, {16}},
    };
    struct Stepper : engine::Component {
        int steps = 0;
        void FixedUpdate() override { ++steps; }
    };
    for (const Case& c : cases) {
        // A fresh engine for each case, so no remainder is carried over from the one before.
        Engine engine;
        auto* s = engine.GetScene().CreateObject("s")->AddComponent<Stepper>();
        // A frame of zero length lets the component start without adding time to the accumulator,
        // so the counts below begin from a clean state.
        engine.Frame(0.0);  // start it
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            const int before = s->steps;
            engine.Frame(c.frames[i]);
            EXPECT_EQ(s->steps - before, c.stepsPerFrame[i]) << "frame " << i;
        }
    }
}

TEST(FrameLoop, TimeValuesInAndOutsideFixedSteps) {
    Engine engine;
    struct Probe : engine::Component {
        std::vector<float> fixedDeltas, fixedTimes;
        // Inside a fixed step the clock reads differently: the delta is the step length and the
        // time is that of the step, not of the frame.
        void FixedUpdate() override {
            fixedDeltas.push_back(GetTime().DeltaTime());
            fixedTimes.push_back(GetTime().TimeSinceStart());
        }
    };
    auto* p = engine.GetScene().CreateObject("p")->AddComponent<Probe>();
    engine.Frame(0.0);
    engine.Frame(0.05);
    const engine::Time& t = engine.GetTime();
    EXPECT_FLOAT_EQ(t.DeltaTime(), 0.05f);
    EXPECT_EQ(t.FrameCount(), 2u);
    // The 0.05 s frame holds two steps, at 0.02 and 0.04. Outside them the delta reads 0.05 again,
    // as checked above.
    EXPECT_EQ(p->fixedDeltas, (std::vector<float>{0.02f, 0.02f}));
    EXPECT_EQ(p->fixedTimes, (std::vector<float>{0.02f, 0.04f}));
    EXPECT_EQ(t.TimeText(), "0.05");
    // The text form drops trailing zeros, and the decimal point too when nothing follows it.
    EXPECT_EQ(engine::Time::FormatSeconds(0.0), "0");
    EXPECT_EQ(engine::Time::FormatSeconds(123.5), "123.5");

    // At half speed, 0.1 s of real time becomes 0.05 s of game time. The unscaled delta and the
    // real time ignore the scale, so the latter is 0.05 + 0.1 = 0.15.
    engine.GetTime().SetTimeScale(0.5f);
    engine.Frame(0.1);
    EXPECT_FLOAT_EQ(t.DeltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(t.UnscaledDeltaTime(), 0.1f);
    EXPECT_NEAR(t.RealtimeSinceStart(), 0.15, 1e-9);
}

TEST(FrameLoop, WorkerResultsArriveOnTheMainThreadInPostOrder) {
    Engine engine;
    std::vector<int> order;
    const auto mainId = std::this_thread::get_id();
    bool allOnMain = true;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) {
            // The index is captured by value because the loop has moved on by the time the task
            // runs. The other captures are references to locals that outlive the frame below.
            engine.GetMainThreadQueue().Post([&, i] {
                order.push_back(i);
                allOnMain = allOnMain && std::this_thread::get_id() == mainId;
            });
        }
    });
    worker.join();
    // Posting alone runs nothing, even after the worker has finished; the tasks wait for a frame.
    EXPECT_TRUE(order.empty());
    engine.Frame(0.016);
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(order[i], i);
    }
    EXPECT_TRUE(allOnMain);
    // A task posted while draining waits for the next frame.
    int later = 0;
    engine.GetMainThreadQueue().Post([&] { engine.GetMainThreadQueue().Post([&] { ++later; }); });
    engine.Frame(0.016);
    EXPECT_EQ(later, 0);
    engine.Frame(0.016);
    EXPECT_EQ(later, 1);
}

TEST(FrameLoop, QuitStopsTheDrivers) {
    Engine engine;
    int frames = 0;
    engine.AddPhaseHook(FramePhase::Input, [&] {
        if (++frames == 3) {
            engine.RequestQuit();
        }
    });
    // Asks for 10 frames, but the quit request in the third ends the run early.
    engine.StepFrames(10);
    EXPECT_EQ(frames, 3);
    engine::SimulatedClock clock;
    engine.Run(clock);  // returns at once: quit was requested
    EXPECT_EQ(frames, 3);
}

}  // namespace

namespace {

// The windowed driver reads the clock between frames; this platform moves a simulated clock in
// its event pump, as a real one would pass time while waiting for vsync.
struct SteppingPlatform : engine::PlatformHooks {
    // Has to be set before the platform is given to a running engine, because the event pump uses
    // it without a check.
    engine::SimulatedClock* clock = nullptr;
    int frames = 0;
    void PollEvents(Engine&) override { clock->Advance(0.025); }
    void Render(Engine&) override { ++frames; }
    // Counts rendered frames, so the run ends after the fourth one has been presented.
    bool ShouldQuit() override { return frames == 4; }
};

TEST(FrameLoop, WindowedDriverRunsFramesOnTheClockUntilThePlatformQuits) {
    Engine engine;
    engine::SimulatedClock clock;
    SteppingPlatform platform;
    platform.clock = &clock;
    engine.SetPlatform(&platform);
    std::vector<float> deltas;
    engine.AddPhaseHook(FramePhase::PreUpdate,
                        [&] { deltas.push_back(engine.GetTime().DeltaTime()); });
    engine.Run(clock);
    EXPECT_EQ(platform.frames, 4);
    // The first frame saw no time pass; each later one the time the previous frame took.
    EXPECT_EQ(deltas, (std::vector<float>{0.0f, 0.025f, 0.025f, 0.025f}));
}

TEST(FrameLoop, ActiveSceneAndNonPersistentDrop) {
    {
        Engine engine;
        EXPECT_EQ(engine::Scene::Active(), &engine.GetScene());
        EXPECT_EQ(Engine::Active(), &engine);
        auto& s = engine.GetScene();
        // Marks the object to survive DestroyNonPersistent. The second object keeps the default
        // and is dropped.
        s.CreateObject("kept")->SetPersistent(true);
        s.CreateObject("dropped");
        s.DestroyNonPersistent();
        EXPECT_EQ(s.RootCount(), 2u);  // deferred like any destroy
        engine.Frame(0.016);
        ASSERT_EQ(s.RootCount(), 1u);
        EXPECT_EQ(s.Root(0)->Name(), "kept");
        {
            // Creating an engine makes it the active one, and destroying it hands the role back to
            // the engine that was active before, together with that engine's scene.
            Engine inner;
            EXPECT_EQ(Engine::Active(), &inner);
        }
        EXPECT_EQ(Engine::Active(), &engine);
        EXPECT_EQ(engine::Scene::Active(), &engine.GetScene());
    }
    // The outer engine was destroyed at the end of the block, so no stale pointer to it or its
    // scene may remain.
    EXPECT_EQ(engine::Scene::Active(), nullptr);
    EXPECT_EQ(Engine::Active(), nullptr);
}

}  // namespace
