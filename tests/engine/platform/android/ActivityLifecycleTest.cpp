/*
 * Feeds hand-made activity events into the lifecycle and compares the list of actions it asks for,
 * along with its running flag, without Android or an engine. The table cases replay whole event
 * sequences, so the order of the returned actions is part of what is checked: what was attached
 * last or depends on the window has to go in a fixed order. A second test looks at the state kept
 * between events: window, size and input queue.
 */
#include "engine/platform/android/ActivityLifecycle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::android::ActivityEvent;
using engine::android::ActivityEventKind;
using engine::android::ActivityLifecycle;
using engine::android::LifecycleAction;
using K = ActivityEventKind;
using A = LifecycleAction;

// Only the addresses of these matter, as distinct non-null handles; their values are not read
// here.
int gWindow = 0, gOtherWindow = 0, gQueue = 0;

// The zero defaults serve events that carry no handle or size, such as Start or FocusLost.
ActivityEvent Ev(K kind, void* handle = nullptr, int w = 0, int h = 0) {
    return {kind, handle, w, h};
}

// Joins the actions of all events into one list. Which event caused which action is lost, so a
// case proves the order of the actions and not the moment of each.
std::vector<A> ApplyAll(ActivityLifecycle& life, const std::vector<ActivityEvent>& events) {
    std::vector<A> all;
    for (const ActivityEvent& e : events) {
        for (A a : life.Apply(e)) all.push_back(a);
    }
    return all;
}

// Running needs both a resume and a window. Either may come first, and the first two cases expect
// the same actions for both orders. Losing either one must give PauseApp before DetachSurface, so
// the app stops before its surface goes.
TEST(ActivityLifecycle, RunsOnlyWhileResumedWithAWindowWhateverTheOrder) {
    struct Case {
        const char* name;
        std::vector<ActivityEvent> events;
        std::vector<A> actions;
        bool running;
    };
    const std::vector<Case> cases = {
        {"cold start: resume before the window",
         {Ev(K::Start), Ev(K::Resume), Ev(K::WindowCreated, &gWindow, 1920, 1080)},
         {A::AttachSurface, A::ResumeApp},
         true},
        {"window before resume",
         {Ev(K::Start), Ev(K::WindowCreated, &gWindow, 1920, 1080), Ev(K::Resume)},
         {A::AttachSurface, A::ResumeApp},
         true},
        {"home button: pause, window gone, stop",
         {Ev(K::Start), Ev(K::Resume), Ev(K::WindowCreated, &gWindow), Ev(K::Pause),
          Ev(K::WindowDestroyed, &gWindow), Ev(K::Stop)},
         {A::AttachSurface, A::ResumeApp, A::PauseApp, A::DetachSurface},
         false},
        {"lock screen: the window goes while resumed, then comes back",
         {Ev(K::Resume), Ev(K::WindowCreated, &gWindow), Ev(K::WindowDestroyed, &gWindow),
          Ev(K::WindowCreated, &gOtherWindow)},
         {A::AttachSurface, A::ResumeApp, A::PauseApp, A::DetachSurface, A::AttachSurface,
          A::ResumeApp},
         true},
        {"a new window replaces the old without a pause",
         {Ev(K::Resume), Ev(K::WindowCreated, &gWindow), Ev(K::WindowCreated, &gOtherWindow)},
         {A::AttachSurface, A::ResumeApp, A::DetachSurface, A::AttachSurface},
         true},
        {"a permission dialog takes the focus: input released, no pause",
         {Ev(K::Resume), Ev(K::WindowCreated, &gWindow), Ev(K::FocusGained), Ev(K::FocusLost),
          Ev(K::FocusGained)},
         {A::AttachSurface, A::ResumeApp, A::ReleaseInput},
         true},
        {"destroy while running: pause, input and surface go, quit",
         {Ev(K::Resume), Ev(K::InputQueueCreated, &gQueue), Ev(K::WindowCreated, &gWindow),
          Ev(K::Destroy)},
         {A::AttachInput, A::AttachSurface, A::ResumeApp, A::PauseApp, A::DetachInput,
          A::DetachSurface, A::Quit},
         false},
        {"nothing after destroy",
         {Ev(K::Destroy), Ev(K::Resume), Ev(K::WindowCreated, &gWindow)},
         {A::Quit},
         false},
        {"a resize of the same size asks nothing",
         {Ev(K::WindowCreated, &gWindow, 1920, 1080), Ev(K::WindowResized, &gWindow, 1920, 1080),
          Ev(K::WindowResized, &gWindow, 1080, 1920)},
         {A::AttachSurface, A::ResizeSurface},
         false},
        {"a window destroyed twice releases once",
         {Ev(K::WindowCreated, &gWindow), Ev(K::WindowDestroyed, &gWindow),
          Ev(K::WindowDestroyed, &gWindow)},
         {A::AttachSurface, A::DetachSurface},
         false},
    };
    // A fresh lifecycle for each case, since Destroy is final and a window left from one case
    // would change the actions of the next.
    for (const Case& c : cases) {
        ActivityLifecycle life;
        EXPECT_EQ(ApplyAll(life, c.events), c.actions) << c.name;
        EXPECT_EQ(life.Running(), c.running) << c.name;
    }
}

// The handles and the size must be readable after the events are applied, because the actions
// themselves carry neither.
TEST(ActivityLifecycle, KeepsTheWindowSizeAndTheQueue) {
    ActivityLifecycle life;
    ApplyAll(life, {Ev(K::WindowCreated, &gWindow, 1280, 720), Ev(K::InputQueueCreated, &gQueue)});
    EXPECT_EQ(life.Window(), &gWindow);
    EXPECT_EQ(life.WindowWidth(), 1280);
    EXPECT_EQ(life.WindowHeight(), 720);
    EXPECT_EQ(life.InputQueue(), &gQueue);
    // The handle is dropped once the queue is destroyed, so InputQueue() gives null afterwards and
    // not a stale pointer.
    EXPECT_EQ(ApplyAll(life, {Ev(K::InputQueueDestroyed, &gQueue)}),
              std::vector<A>{A::DetachInput});
    EXPECT_EQ(life.InputQueue(), nullptr);
}

}  // namespace
