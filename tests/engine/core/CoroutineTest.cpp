/*
 * Steps a headless engine frame by frame and checks when waiting coroutines resume and what ends
 * them early. StartCoroutine runs a body at once up to its first real wait; later Step() calls
 * carry it on, and the tests compare the recorded resumptions or counters with exact frames. Most
 * bodies are lambdas that use the test's locals by reference, and the harness is declared first,
 * so those locals are destroyed before the engine is. A coroutine that could still run must
 * therefore be finished or stopped by the end of its test.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/testing/HeadlessHarness.h"

namespace {

using engine::Coroutine;
using engine::FramePhase;
using engine::HeadlessHarness;

// Counts how many are alive, so a test can see a coroutine's frame (and its locals) go away.
struct Tracker {
    // Made as a local in a coroutine body, it raises the count when the body reaches it and lowers
    // it when the frame is destroyed, even if the body never runs to its end. The int must outlive
    // that frame.
    explicit Tracker(int* alive) : _alive(alive) { ++*_alive; }
    ~Tracker() { --*_alive; }
    int* _alive;
};

// Adds no behaviour; it only gives the coroutines an owner.
struct Runner : engine::Component {};

// "what@frame:phase" for every resumption, so the tests read as a timeline.
struct Timeline {
    explicit Timeline(engine::Engine* e) : engine(e) {}
    engine::Engine* engine;
    std::vector<std::string> events;
    void Mark(const std::string& what) {
        events.push_back(
            fmt::format("{}@{}:{}", what, engine->GetTime().FrameCount(), engine->CurrentPhase()));
    }
};

TEST(Coroutines, ResumeAtTheirFramePhases) {
    HeadlessHarness h;  // 1/60 s frames
    Timeline t(&h.GetEngine());
    auto* r = h.CreateWith<Runner>("r");
    // The closure stays in a named variable because the body reaches its captures through the
    // closure object after every suspension. A temporary lambda would be gone before the first
    // resumption.
    auto routine = [&]() -> Coroutine {
        t.Mark("begin");
        co_await engine::NextFrame();
        t.Mark("next");
        co_await engine::EndOfFrame();
        t.Mark("eof");
        co_await engine::EndOfFrame();
        t.Mark("eof2");  // awaited in phase 7: the next frame's phase 7
        co_await engine::Seconds(0.05f);
        t.Mark("secs");
        int n = 0;
        // The first check comes in the frame after the await, not at once: awaited in frame 6, the
        // predicate counts 1, 2, 3 in frames 7, 8 and 9. Its reference to n stays good because n
        // lives in the suspended frame.
        co_await engine::WaitUntil([&n] { return ++n == 3; });
        t.Mark("until");
    };
    h.Step();                      // frame 1
    r->StartCoroutine(routine());  // between frames: phase -1, frame 1
    h.Step(12);
    EXPECT_EQ(t.events,
              (std::vector<std::string>{"begin@1:-1", "next@2:4", "eof@2:7", "eof2@3:7",
                                        // awaited at 0.05 s (frame 3), due at 0.1 s (frame 6)
                                        "secs@6:4", "until@9:4"}));
}

TEST(Coroutines, StartedInUpdateWaitsAtLeastUntilTheNextFrame) {
    HeadlessHarness h;
    Timeline t(&h.GetEngine());
    struct Starter : engine::Component {
        Timeline* t = nullptr;
        bool started = false;
        Coroutine Go() {
            co_await engine::NextFrame();
            t->Mark("next");
            // Zero seconds still gives up the frame: awaited in frame 2, it ends in frame 3.
            co_await engine::Seconds(0.0f);
            t->Mark("zero");
        }
        void Update() override {
            if (!started) {
                started = true;
                StartCoroutine(Go());
            }
        }
    };
    h.CreateWith<Starter>("s")->t = &t;
    h.Step(4);
    EXPECT_EQ(t.events, (std::vector<std::string>{"next@2:4", "zero@3:4"}));
}

TEST(Coroutines, AwaitOperationsAndNestedCoroutines) {
    HeadlessHarness h;
    Timeline t(&h.GetEngine());
    auto* r = h.CreateWith<Runner>("r");
    engine::Operation<std::string> load;
    engine::Operation<int> ready;
    ready.Complete(7);
    auto child = [&]() -> Coroutine {
        t.Mark("child");
        co_await engine::NextFrame();
        t.Mark("child-done");
    };
    std::string got;
    int readyValue = 0;
    auto parent = [&]() -> Coroutine {
        readyValue = co_await ready;  // already done: no wait
        // The child starts inside this await and its end resumes the parent in the same phase, so
        // child-done and parent both read 2:4.
        co_await child();
        t.Mark("parent");
        got = co_await load;
        t.Mark("loaded");
    };
    h.Step();
    r->StartCoroutine(parent());
    EXPECT_EQ(readyValue, 7);
    h.Step(2);
    // Complete in the middle of a frame: the coroutine resumes at the next frame's phase 4.
    // (once: completing an operation twice is a programmer error).
    h.GetEngine().AddPhaseHook(FramePhase::Tweens, [&] {
        if (!load.IsDone()) load.Complete("bundle");
    });
    // This is frame 4, which completes the load while the parent stays suspended.
    h.Step();
    EXPECT_EQ(got, "");
    h.Step();
    EXPECT_EQ(got, "bundle");
    EXPECT_EQ(t.events, (std::vector<std::string>{"child@1:-1", "child-done@2:4", "parent@2:4",
                                                  "loaded@5:4"}));
}

TEST(Coroutines, DieWithTheirComponentObjectOrDeactivation) {
    struct Case {
        const char* name;
        std::function<void(HeadlessHarness&, engine::SceneObject*, Runner*)> end;
    };
    const Case cases[] = {
        {"object destroyed", [](auto&, auto* o, auto*) { o->Destroy(); }},
        {"component destroyed", [](auto& h, auto*, auto* r) { h.GetScene().Destroy(r); }},
        {"parent deactivated", [](auto&, auto* o, auto*) { o->Parent()->SetActive(false); }},
        {"stopped", [](auto&, auto*, auto* r) { r->StopAllCoroutines(); }},
    };
    for (const Case& c : cases) {
        HeadlessHarness h;
        int alive = 0;
        int resumed = 0;
        engine::SceneObject* o = h.CreateObject("o", h.CreateObject("parent"));
        auto* r = o->AddComponent<Runner>();
        auto loop = [&]() -> Coroutine {
            Tracker keep(&alive);
            while (true) {
                co_await engine::NextFrame();
                ++resumed;
            }
        };
        r->StartCoroutine(loop());
        h.Step(2);
        ASSERT_EQ(alive, 1) << c.name;
        const int before = resumed;
        c.end(h, o, r);
        h.Step(3);
        EXPECT_EQ(alive, 0) << c.name;  // the frame was destroyed, not left suspended
        // One more resumption is allowed because a destroy takes effect only at the end of the
        // frame, so the loop may run once more before its owner goes.
        EXPECT_LE(resumed - before, 1) << c.name;
        EXPECT_EQ(h.GetScene().Coroutines().Count(), 0u) << c.name;
    }
}

TEST(Coroutines, DisablingTheComponentKeepsThemRunning) {
    HeadlessHarness h;
    int resumed = 0;
    auto* r = h.CreateWith<Runner>("r");
    auto loop = [&]() -> Coroutine {
        while (true) {
            co_await engine::NextFrame();
            ++resumed;
        }
    };
    r->StartCoroutine(loop());
    // Unlike deactivating the object, this leaves the coroutine alive, so three steps give three
    // resumptions.
    r->SetEnabled(false);
    h.Step(3);
    EXPECT_EQ(resumed, 3);
    r->StopAllCoroutines();  // before `resumed` goes out of scope
}

TEST(Coroutines, StopFromInsideAndExceptionsEndOnlyThatCoroutine) {
    HeadlessHarness h;
    auto* r = h.CreateWith<Runner>("r");
    int alive = 0;
    int after = 0;
    engine::CoroutineId self = 0;
    auto stopsItself = [&]() -> Coroutine {
        Tracker keep(&alive);
        co_await engine::NextFrame();
        // This has to come after the first wait: the body already runs inside StartCoroutine,
        // before its id has been assigned to self, which is still 0 then. The body gets no further
        // than its next await.
        r->StopCoroutine(self);
        co_await engine::NextFrame();
        ++after;
    };
    auto throws = [&]() -> Coroutine {
        co_await engine::NextFrame();
        throw std::runtime_error("bad content");
    };
    int other = 0;
    auto survives = [&]() -> Coroutine {
        for (int i = 0; i < 3; ++i) {
            co_await engine::NextFrame();
            ++other;
        }
    };
    self = r->StartCoroutine(stopsItself());
    r->StartCoroutine(throws());
    r->StartCoroutine(survives());
    // The survivor needs three frames; the fourth leaves room to see that nothing is still
    // registered.
    h.Step(4);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(other, 3);
    EXPECT_TRUE(h.Log().Contains("bad content"));
    EXPECT_EQ(h.GetScene().Coroutines().Count(), 0u);
}

TEST(Coroutines, RefusedOnInactiveObjects) {
    HeadlessHarness h;
    auto* r = h.CreateWith<Runner>("r");
    r->GetSceneObject().SetActive(false);
    bool ran = false;
    auto body = [&]() -> Coroutine {
        ran = true;
        co_return;
    };
    // An id of 0 means refused. Calling body() only creates the coroutine, so ran stays false when
    // nothing starts it.
    EXPECT_EQ(r->StartCoroutine(body()), 0u);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(h.Log().Contains("not active"));
}

}  // namespace

namespace {

TEST(Coroutines, AWorkerCompletesAnOperationThroughTheMainThreadQueue) {
    engine::HeadlessHarness h;
    auto* r = h.CreateWith<Runner>("r");
    engine::Operation<int> decode;
    int result = 0;
    auto waits = [&]() -> Coroutine { result = co_await decode; };
    r->StartCoroutine(waits());
    // The worker holds a copy of the operation, and the copy shares its state with the original:
    // completing it wakes the coroutine that awaits decode.
    std::thread worker([&h, decode]() mutable {
        int value = 6 * 7;  // the slow part, off the main thread
        h.GetEngine().GetMainThreadQueue().Post(
            [decode, value]() mutable { decode.Complete(value); });
    });
    // Joining first makes sure the post has been queued, so the next check does not depend on
    // thread timing.
    worker.join();
    EXPECT_FALSE(decode.IsDone());  // nothing happens until the loop hands it over
    h.Step();                       // phase 1 completes it, phase 4 resumes the coroutine
    EXPECT_EQ(result, 42);
}

}  // namespace
