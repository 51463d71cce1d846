// Engine: the frame loop. One thread, one loop; the windowed and the headless driver run the same
// Frame(). Per frame, in this order:
//
//   1. platform events become input state (PlatformHooks::PollEvents, Input::BeginFrame, then
//      FramePhase::Input hooks, where services hand over what their threads finished: bundle
//      loads, HTTP transfers, unpacks); queued worker results (MainThreadQueue) and host
//      messages (HostMessageQueue) are delivered. Every outside result arrives here;
//   2. fixed steps, 0..n of them, each of the fixed step's length: FixedUpdate of every started
//      component (the timer service ticks here), then FramePhase::FixedStep hooks. When a step
//      is due, components waiting to start start first, so Start always precedes the first
//      FixedUpdate and no step is skipped;
//   3. components that became ready start (Start), FramePhase::PreUpdate hooks (the UI event
//      system dispatches pointer, key and navigation events here, before other components),
//      then Update;
//   4. coroutines waiting for the next frame, a delay, a condition or an operation resume, then
//      FramePhase::Tweens hooks;
//   5. LateUpdate;
//   6. FramePhase::Layout hooks (UI layout), then FramePhase::Render hooks and
//      PlatformHooks::Render;
//   7. coroutines waiting for the end of the frame resume, then FramePhase::EndOfFrame hooks;
//   8. deferred destroys run.
//
// Fixed steps: the frame's delta goes into an accumulator; as many whole fixed steps as it holds
// run this frame and the rest carries over, so uneven frame times still give one step per 0.02 s
// of game time on average.
//
// Threads: the loop and everything it calls run on the main thread. Other threads only post to
// GetMainThreadQueue() / GetHostMessages().
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/EngineServices.h"
#include "engine/core/FrameClock.h"
#include "engine/core/HostMessages.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

class Engine;

enum class FramePhase { Input, FixedStep, PreUpdate, Tweens, Layout, Render, EndOfFrame };

// What a platform adds to the loop: the window's event pump and presentation. The headless run
// uses none, or a test double.
class PlatformHooks {
public:
    virtual ~PlatformHooks() = default;
    // Phase 1: turn pending platform events into input state.
    virtual void PollEvents(Engine& engine) { (void)engine; }
    // Phase 6, after the Render hooks: present the frame.
    virtual void Render(Engine& engine) { (void)engine; }
    // Checked between frames by Run(): the window was closed.
    virtual bool ShouldQuit() { return false; }
};

struct EngineConfig {
    double fixedStep = Time::DEFAULT_FIXED_STEP;
    double maxDeltaTime = Time::DEFAULT_MAX_DELTA;
    // Make this engine's scene Scene::Active() (and the engine Engine::Active()).
    bool makeActive = true;
};

class Engine {
public:
    using HookId = std::uint64_t;

    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine running the app (the last one made active), or nullptr.
    static Engine* Active();

    Scene& GetScene() { return *_scene; }
    Time& GetTime() { return _scene->GetTime(); }
    MainThreadQueue& GetMainThreadQueue() { return _mainThreadQueue; }
    HostMessageQueue& GetHostMessages() { return _hostMessages; }
    // Input, tweens, registries … of this engine (EngineServices.h); engine::Services() reaches
    // the active engine's.
    EngineServices& GetServices() { return _services; }

    // Not owned; nullptr for none.
    void SetPlatform(PlatformHooks* platform) { _platform = platform; }
    PlatformHooks* GetPlatform() const { return _platform; }

    // Runs `hook` at `phase` of every frame, after the hooks added before it. Removing a hook
    // (also from inside a hook) takes effect at once.
    HookId AddPhaseHook(FramePhase phase, std::function<void()> hook);
    void RemovePhaseHook(HookId id);

    // One frame that lasted `deltaSeconds` of real time.
    void Frame(double deltaSeconds);

    // The windowed driver: frames on `clock` until RequestQuit() or the platform's ShouldQuit().
    // With a target frame rate it sleeps between frames (on a wall clock); without one the
    // platform's Render paces it (vsync).
    void Run(FrameClock& clock);
    void SetTargetFrameRate(int framesPerSecond) {
        _targetFrameRate = std::max(0, framesPerSecond);
    }
    int TargetFrameRate() const { return _targetFrameRate; }
    void RequestQuit() { _bQuitRequested = true; }
    // RequestQuit() or Application::Quit().
    bool IsQuitRequested() const;

    // The headless driver on a simulated clock: `count` frames of `frameDelta` seconds each, or
    // as many such frames as cover `seconds`. Both stop early once quit is requested.
    void StepFrames(int count, double frameDelta = 1.0 / 60.0);
    void StepSeconds(double seconds, double frameDelta = 1.0 / 60.0);

    // Which phase is running (for diagnostics and tests); -1 between frames.
    int CurrentPhase() const { return _phase; }

private:
    struct Hook {
        HookId id;
        FramePhase phase;
        std::function<void()> fn;
        bool removed;
    };
    void runHooks(FramePhase phase);

    // Before the scene, so that it outlives it.
    EngineServices _services;
    std::unique_ptr<Scene> _scene;
    MainThreadQueue _mainThreadQueue;
    HostMessageQueue _hostMessages;
    PlatformHooks* _platform = nullptr;
    std::vector<std::shared_ptr<Hook>> _hooks;
    HookId _nextHookId = 1;
    bool _bHooksDirty = false;
    int _targetFrameRate = 0;
    bool _bQuitRequested = false;
    bool _bMadeActive = false;
    Engine* _previousEngine = nullptr;
    Scene* _previousScene = nullptr;
    int _phase = -1;
};

}  // namespace engine
