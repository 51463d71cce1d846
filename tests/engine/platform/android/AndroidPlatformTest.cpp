// The frame loop on a fake activity: a thread that posts the activity's callbacks as Android
// does, and a fake surface, so the surface's lifecycle is checked without a device.
#include "engine/platform/android/AndroidPlatform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/core/Application.h"
#include "engine/testing/HeadlessHarness.h"

namespace {

using namespace engine::android;
using K = ActivityEventKind;

// A surface that holds only a window pointer, counts the calls made to it and fails on request.
// Its counters let a test tell a real release from a call that had nothing to release.
class FakeSurface final : public RenderSurface {
public:
    // A failing attempt is counted too, but leaves the window unset, so Attached() stays false and
    // the platform has reason to try again.
    bool Attach(void* window) override {
        ++attaches;
        if (failAttaches > 0) {
            --failAttaches;
            return false;
        }
        _window = window;
        return true;
    }
    // Counts only when a window was held, so a repeated Detach does not raise the number the tests
    // compare.
    void Detach() override {
        if (_window != nullptr) ++detaches;
        _window = nullptr;
    }
    bool Attached() const override { return _window != nullptr; }
    int Width() const override { return Attached() ? 1920 : 0; }
    int Height() const override { return Attached() ? 1080 : 0; }
    // Hands out the scripted results first, one for each call in order, and reports success once
    // they are used up.
    PresentResult Present() override {
        ++presents;
        if (!nextResults.empty()) {
            const PresentResult r = nextResults.front();
            nextResults.erase(nextResults.begin());
            return r;
        }
        return PresentResult::Presented;
    }
    void* Window() const { return _window; }

    // Atomic because the activity thread reads detaches while the engine's thread runs the frames.
    std::atomic<int> attaches{0};
    std::atomic<int> detaches{0};
    int presents = 0;
    int failAttaches = 0;
    std::vector<PresentResult> nextResults;

private:
    std::atomic<void*> _window{nullptr};
};

int gWindow = 0, gNextWindow = 0;

class AndroidPlatformTest : public ::testing::Test {
protected:
    // The platform is declared after the harness, events and surface it is given, so it is built
    // after them and destroyed before them. The callbacks write to members declared after the
    // platform, which are initialised later, so none of them may run during construction.
    AndroidPlatformTest()
        : platform(harness.GetEngine(), events, surface,
                   {[this](int w, int h) {
                        ++frames;
                        lastSize = {w, h};
                    },
                    nullptr, nullptr, nullptr, [this](bool paused) { pauses.push_back(paused); },
                    nullptr, [this] { ++contextLosses; }}) {}

    void Frame() { harness.GetEngine().Frame(1.0 / 60.0); }
    // All three events are posted before a single Frame, which has to handle them all and already
    // draw: frames is 1 afterwards.
    void StartRunning() {
        events.Post({K::Start});
        events.Post({K::Resume});
        events.Post({K::WindowCreated, &gWindow, 1920, 1080});
        Frame();
    }

    engine::HeadlessHarness harness;
    ActivityEventChannel events;
    FakeSurface surface;
    AndroidPlatform platform;
    int frames = 0;
    int contextLosses = 0;
    std::pair<int, int> lastSize{0, 0};
    std::vector<bool> pauses;
};

TEST_F(AndroidPlatformTest, DrawsOnlyWhileRunningAndTellsTheAppPauseAndResumeOnce) {
    Frame();
    EXPECT_EQ(frames, 0) << "no window yet";
    StartRunning();
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(lastSize, std::make_pair(1920, 1080));
    EXPECT_EQ(engine::Screen::Width(), 1920);
    EXPECT_EQ(engine::Screen::Orientation(), engine::ScreenOrientation::LandscapeLeft);

    // Two frames follow the pause, yet neither draws and the app hears of the pause once.
    events.Post({K::Pause});
    events.Post({K::WindowDestroyed, &gWindow});
    Frame();
    Frame();
    EXPECT_EQ(frames, 1);
    EXPECT_FALSE(surface.Attached());

    events.Post({K::Resume});
    events.Post({K::WindowCreated, &gNextWindow, 1920, 1080});
    Frame();
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(surface.Window(), &gNextWindow);
    // One entry for each change: false from the first resume, true from the pause, false from the
    // second resume.
    EXPECT_EQ(pauses, (std::vector<bool>{false, true, false}));
}

// Android may take the window back as soon as its callback returns, so the waiting post must not
// return before the surface is detached. The count is taken on the activity thread right after the
// return; the initial -1 shows if that point was never reached.
TEST_F(AndroidPlatformTest, TheActivityWaitsUntilTheSurfaceIsReleased) {
    StartRunning();
    std::atomic<bool> returned{false};
    int detachesWhenReturned = -1;
    std::thread activity([&] {
        // onNativeWindowDestroyed: may return only once the engine let go of the window.
        events.PostAndWait({K::WindowDestroyed, &gWindow});
        detachesWhenReturned = surface.detaches.load();
        returned = true;
    });
    // The engine's frames go on until the activity's event is in; bounded by the wall clock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The waiting thread is released only by a frame that handles its event, so this thread must
    // keep running frames and cannot simply join.
    while (!returned && std::chrono::steady_clock::now() < deadline) {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    activity.join();
    EXPECT_TRUE(returned);
    EXPECT_EQ(detachesWhenReturned, 1) << "the surface was released before the callback returned";
}

TEST_F(AndroidPlatformTest, ALostSurfaceIsMadeAgainAndAFailedOneIsRetried) {
    StartRunning();
    // The frame that meets the lost surface drops it, and the next one attaches to the window it
    // still knows, with no new event from the activity.
    surface.nextResults = {PresentResult::SurfaceLost};
    Frame();
    EXPECT_FALSE(surface.Attached());
    Frame();
    EXPECT_TRUE(surface.Attached()) << "made again on the same window";
    EXPECT_EQ(surface.Window(), &gWindow);

    events.Post({K::WindowDestroyed, &gWindow});
    Frame();
    // The next two frames use up the two failures without drawing. The third attaches and draws,
    // hence drawn + 1.
    surface.failAttaches = 2;
    events.Post({K::WindowCreated, &gNextWindow, 1920, 1080});
    engine::LogCapture log;
    const int drawn = frames;
    Frame();
    Frame();
    EXPECT_EQ(frames, drawn) << "nothing drawn without a surface";
    Frame();
    EXPECT_TRUE(surface.Attached());
    EXPECT_EQ(frames, drawn + 1);
    EXPECT_EQ(log.Count("no drawing surface"), 1u) << "logged once, not every frame";
}

// Unlike a lost surface, a lost context is not recovered from: the app is told once and the loop
// is asked to quit. The extra Frame shows that no new attach follows, though the window is still
// there.
TEST_F(AndroidPlatformTest, ALostContextEndsTheRunAfterTellingTheApp) {
    StartRunning();
    surface.nextResults = {PresentResult::ContextLost};
    Frame();
    EXPECT_EQ(contextLosses, 1);
    EXPECT_TRUE(platform.ShouldQuit());
    Frame();
    EXPECT_FALSE(surface.Attached()) << "not made again on a lost context";
}

TEST_F(AndroidPlatformTest, RunEndsOnDestroyAndReleasesTheActivity) {
    std::thread activity([this] {
        events.Post({K::Start});
        events.Post({K::Resume});
        events.Post({K::WindowCreated, &gWindow, 1920, 1080});
        // Leaves the loop time to draw before the pause, as the test expects at least one frame.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        events.PostAndWait({K::Pause});
        events.PostAndWait({K::WindowDestroyed, &gWindow});
        events.Post({K::Stop});
        // Destroy ends Run, and the waiting post returns when it is handled. After that the
        // channel is closed, so the late post below returns false at once and does not wait for a
        // loop that no longer runs.
        events.PostAndWait({K::Destroy});
        // The engine is gone: a late callback must not hang the activity.
        EXPECT_FALSE(events.PostAndWait({K::WindowDestroyed, &gWindow}));
    });
    // Runs on the test's own thread and blocks until Destroy, so the activity's events have to
    // come from another thread.
    platform.Run();
    activity.join();
    EXPECT_TRUE(platform.Lifecycle().Destroyed());
    EXPECT_GE(frames, 1);
    EXPECT_EQ(pauses, (std::vector<bool>{false, true}));
    EXPECT_TRUE(events.IsClosed());
}

TEST(ActivityEventChannel, AWaitEndsWhenTheEngineSideCloses) {
    ActivityEventChannel events;
    // Starts as true so that the false expected below can only come from PostAndWait.
    std::atomic<bool> handled{true};
    std::thread activity([&] { handled = events.PostAndWait({K::Destroy}); });
    // Makes sure the event is in the channel before it is closed. It is never handled, so only
    // Close can end the wait.
    ASSERT_TRUE(events.WaitForEvent(std::chrono::seconds(10)));
    events.Close();
    activity.join();
    EXPECT_FALSE(handled);
}

}  // namespace
