// Tweens: values that move from where they are to an end value over a duration, advanced once per
// frame in the tweens phase (after coroutines, before LateUpdate).
//
//     engine::DoMove(obj->GetTransform(), {0, 5, 0}, 0.5f)
//         .SetEase(engine::Ease::Linear)
//         .OnComplete([] { ... });
//
// - Start values are read when the tween starts, i.e. after its delay, so chained tweens (one
//   delayed by another's duration) continue from where the first left the value.
// - Ease: Ease::OutQuad unless set. Loops: SetLoops(n) plays n times (−1 endlessly), Restart
//   from the start value each time or Yoyo back and forth. OnComplete runs once, after the last
//   loop's final value was applied; killed tweens never complete unless killed with complete.
// - Target: the object a tween animates. A destroyed target's tweens die with it (silently); Kill
//   (target) stops all tweens of a target — given a scene object, those of its components.
//   Tweens made from a Ref'd target watch it each step.
// - Game time (scaled) unless SetUpdate(true) selects unscaled time.
//
// The functions return a Tween& for chaining; it stays valid until the tween ends. Hold a
// TweenHandle (weak) to query or kill it later.
//
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/tween/Ease.h"

namespace engine {

class Component;
class Scene;

enum class LoopType { Restart, Yoyo };

class Tween {
public:
    Tween& SetEase(Ease ease) {
        _ease = ease;
        return *this;
    }
    Tween& SetDelay(float seconds) {
        _delay = seconds > 0.0f ? seconds : 0.0f;
        return *this;
    }
    // loops: how many times to play; −1 plays forever.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart) {
        _loops = loops == 0 ? 1 : loops;
        _loopType = type;
        return *this;
    }
    Tween& OnComplete(std::function<void()> fn) {
        _onComplete = std::move(fn);
        return *this;
    }
    Tween& OnUpdate(std::function<void()> fn) {
        _onUpdate = std::move(fn);
        return *this;
    }
    Tween& OnStart(std::function<void()> fn) {
        _onStart = std::move(fn);
        return *this;
    }
    // The end value is relative to the start value (start + end).
    Tween& SetRelative(bool relative = true) {
        _bRelative = relative;
        return *this;
    }
    Tween& SetUpdate(bool unscaledTime) {
        _bUnscaled = unscaledTime;
        return *this;
    }
    Tween& SetId(std::string id) {
        _id = std::move(id);
        return *this;
    }
    Tween& SetTarget(const Object* target);

    const std::string& Id() const { return _id; }
    float Duration() const { return _duration; }
    float Elapsed() const { return _elapsed; }
    Ease GetEase() const { return _ease; }
    bool IsActive() const { return !_bKilled && !_bCompleted; }
    bool IsComplete() const { return _bCompleted; }
    bool IsRelative() const { return _bRelative; }
    const Object* Target() const { return _targetPtr; }

    // Stops the tween; with complete, first jumps to the end value and runs OnComplete.
    void Kill(bool complete = false);
    // Jumps to the end (of the last loop) and completes.
    void Complete();

    // Advances by dt seconds; answers false once the tween is over (the manager drops it).
    bool Step(float dt);

    // ---- for tween factories ----
    struct Ops {
        std::function<void(bool relative)> captureStart;  // read the start value
        std::function<void(float eased)> apply;           // write start→end at the eased fraction
    };
    static Tween& Create(Ops ops, float duration, const Object* target);
    std::weak_ptr<Tween> Handle();
    bool UnscaledTime() const { return _bUnscaled; }

private:
    friend class TweenManager;
    void finish();
    bool targetAlive() const;

    Ops _ops;
    float _duration = 0.0f;
    float _delay = 0.0f;
    float _elapsed = 0.0f;
    Ease _ease = DEFAULT_EASE;
    int _loops = 1;
    LoopType _loopType = LoopType::Restart;
    bool _bRelative = false;
    bool _bUnscaled = false;
    bool _bStarted = false;
    bool _bKilled = false;
    bool _bCompleted = false;
    std::string _id;
    std::shared_ptr<const detail::Lifetime> _targetLife;
    const Object* _targetPtr = nullptr;
    std::function<void()> _onComplete;
    std::function<void()> _onUpdate;
    std::function<void()> _onStart;
    std::weak_ptr<Tween> _self;
};

using TweenHandle = std::weak_ptr<Tween>;

// All running tweens of the active scene. One per engine (EngineServices.h): the tweens of one
// engine never step in another.
class TweenManager {
public:
    // The active engine's.
    static TweenManager& Instance();

    void Add(std::shared_ptr<Tween> tween);
    // Advances every tween (the tweens phase calls this).
    void Update(float scaledDt, float unscaledDt);

    // Kills the tweens of a target (a scene object: of any component on it); answers how many.
    int Kill(const Object* target, bool complete = false);
    int KillById(const std::string& id, bool complete = false);
    void KillAll();
    bool IsTweening(const Object* target) const;
    std::size_t ActiveCount() const;

    // Installs the per-frame update on the scene's engine (done on the first tween).
    void EnsureHooked(Scene* scene);

private:
    static bool targets(const Tween& t, const Object* target);
    std::vector<std::shared_ptr<Tween>> _tweens;
    std::vector<std::shared_ptr<Tween>> _added;
    bool _bUpdating = false;
    // The hidden component that steps the tweens each frame (EnsureHooked).
    Ref<Component> _driver;
};

// Shorthands.
inline int KillTweens(const Object* target, bool complete = false) {
    return TweenManager::Instance().Kill(target, complete);
}
// A call after `seconds` of game time (a tween with nothing to animate).
Tween& DelayedCall(float seconds, std::function<void()> fn);
// A float from `from` to `to`, written through `setter` each step.
Tween& DoValue(float from, float to, float duration, std::function<void(float)> setter,
               const Object* target = nullptr);

}  // namespace engine
