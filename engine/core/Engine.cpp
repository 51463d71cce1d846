#include "engine/core/Engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Assert.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"

namespace engine {
namespace {

Engine* gActiveEngine = nullptr;

// Frame deltas are sums of float-ish values; a step that is due up to this much early still runs,
// so 0.01 + 0.01 gives one 0.02 step rather than none.
constexpr double FIXED_STEP_SLACK = 1e-7;

}  // namespace

Engine::Engine(EngineConfig config) : _scene(std::make_unique<Scene>()) {
    _scene->_engine = this;
    Time& time = _scene->GetTime();
    time._fixedStep = config.fixedStep > 0.0 ? config.fixedStep : Time::DEFAULT_FIXED_STEP;
    time._maxDelta = config.maxDeltaTime > 0.0 ? config.maxDeltaTime : Time::DEFAULT_MAX_DELTA;
    if (config.makeActive) {
        detail::SetMainThreadToCurrent();
        _bMadeActive = true;
        _previousEngine = gActiveEngine;
        _previousScene = Scene::Active();
        gActiveEngine = this;
        Scene::SetActive(_scene.get());
    }
}

Engine::~Engine() {
    ORVELLA_ASSERT(_phase == -1, "the engine destroyed from inside its own frame");
    // Destroy the scene while the engine (its queues, hooks, services) still exists for
    // OnDestroy hooks, then the services while this engine is still the active one.
    _scene->Clear();
    _services.Clear();
    // An engine made inside another one's lifetime hands the active role back.
    if (Scene::Active() == _scene.get()) {
        Scene::SetActive(_previousScene);
    }
    if (gActiveEngine == this) {
        gActiveEngine = _previousEngine;
    }
}

Engine* Engine::Active() { return gActiveEngine; }

EngineServices& Services() {
    // Reading the active engine from a worker would race with the main thread making one.
    ORVELLA_ASSERT(IsMainThread(), "an engine service reached off the main thread");
    if (gActiveEngine != nullptr) {
        return gActiveEngine->GetServices();
    }
    // Never destroyed: code outside any engine may still reach it while statics go.
    static EngineServices* outside = new EngineServices();
    return *outside;
}

bool Engine::IsQuitRequested() const { return _bQuitRequested || Application::IsQuitRequested(); }

Engine::HookId Engine::AddPhaseHook(FramePhase phase, std::function<void()> hook) {
    ORVELLA_ASSERT(IsMainThread(), "AddPhaseHook() off the main thread", return 0);
    const HookId id = _nextHookId++;
    _hooks.push_back(std::make_shared<Hook>(Hook{id, phase, std::move(hook), false}));
    return id;
}

void Engine::RemovePhaseHook(HookId id) {
    ORVELLA_ASSERT(IsMainThread(), "RemovePhaseHook() off the main thread", return);
    for (auto& h : _hooks) {
        if (h->id == id) {
            h->removed = true;
        }
    }
    _bHooksDirty = true;
}

void Engine::runHooks(FramePhase phase) {
    const std::size_t n = _hooks.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Hold the hook: it may remove itself or add others while it runs.
        std::shared_ptr<Hook> h = _hooks[i];
        if (h->phase == phase && !h->removed && h->fn) {
            h->fn();
        }
    }
}

void Engine::Frame(double deltaSeconds) {
    ORVELLA_ASSERT(_phase == -1, "Frame() called from inside a frame", return);
    ORVELLA_ASSERT(IsMainThread(), "Frame() off the main thread", return);
    Scene& scene = *_scene;
    Time& t = scene.GetTime();
    const double unscaled = std::isfinite(deltaSeconds) ? std::max(0.0, deltaSeconds) : 0.0;
    t._unscaledDelta = unscaled;
    t._realtime += unscaled;
    t._delta = std::min(unscaled, t._maxDelta) * t._timeScale;
    t._time += t._delta;
    ++t._frameCount;

    // 1. input, worker results, host messages
    _phase = 1;
    if (_platform != nullptr) {
        _platform->PollEvents(*this);
    }
    Input::BeginFrame();
    runHooks(FramePhase::Input);
    _mainThreadQueue.Drain();
    _hostMessages.Deliver(scene);

    // 2. fixed steps
    _phase = 2;
    t._fixedAccumulator += t._delta;
    if (t._fixedAccumulator + FIXED_STEP_SLACK >= t._fixedStep) {
        // Components waiting to start do so before their first fixed step, so a service made
        // in the previous frame (the timer service) already ticks in this frame's first step.
        scene.RunStart();
    }
    while (t._fixedAccumulator + FIXED_STEP_SLACK >= t._fixedStep) {
        t._fixedAccumulator -= t._fixedStep;
        t._fixedTime += t._fixedStep;
        t._bInFixedStep = true;
        scene.RunFixedUpdate();
        runHooks(FramePhase::FixedStep);
        t._bInFixedStep = false;
    }

    // 3. start, event dispatch, update
    _phase = 3;
    scene.RunStart();
    runHooks(FramePhase::PreUpdate);
    scene.RunUpdate();

    // 4. coroutines, tweens
    _phase = 4;
    scene.Coroutines().ResumeFrame(t);
    runHooks(FramePhase::Tweens);

    // 5. late update
    _phase = 5;
    scene.RunLateUpdate();

    // 6. layout, render
    _phase = 6;
    runHooks(FramePhase::Layout);
    runHooks(FramePhase::Render);
    if (_platform != nullptr) {
        _platform->Render(*this);
    }

    // 7. end of frame
    _phase = 7;
    scene.Coroutines().ResumeEndOfFrame(t);
    runHooks(FramePhase::EndOfFrame);

    // 8. deferred destroys
    _phase = 8;
    scene.FlushDestroys();
    if (_bHooksDirty) {
        std::erase_if(_hooks, [](const std::shared_ptr<Hook>& h) { return h->removed; });
        _bHooksDirty = false;
    }
    _phase = -1;
}

void Engine::Run(FrameClock& clock) {
    double last = clock.Now();
    while (!IsQuitRequested() && !(_platform != nullptr && _platform->ShouldQuit())) {
        if (_targetFrameRate > 0) {
            const double due = last + 1.0 / _targetFrameRate;
            const double wait = due - clock.Now();
            if (wait > 0.0) {
                std::this_thread::sleep_for(std::chrono::duration<double>(wait));
            }
        }
        const double now = clock.Now();
        Frame(now - last);
        last = now;
    }
}

void Engine::StepFrames(int count, double frameDelta) {
    for (int i = 0; i < count && !IsQuitRequested(); ++i) {
        Frame(frameDelta);
    }
}

void Engine::StepSeconds(double seconds, double frameDelta) {
    if (!(frameDelta > 0.0) || !(seconds > 0.0)) {
        return;
    }
    const int frames = static_cast<int>(std::ceil(seconds / frameDelta - 1e-9));
    StepFrames(frames, frameDelta);
}

}  // namespace engine
