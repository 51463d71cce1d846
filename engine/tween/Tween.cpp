/*
 * Keeps tweens running: Create() builds one, makes sure the active scene has a driver and hands
 * ownership to the manager. Each frame the driver's phase hook calls Update(), which steps the
 * tweens in turn through delay, start, loops and completion. Ending a tween only sets a flag on
 * it; Update() drops flagged tweens after its loop, so callbacks may kill or create tweens while
 * the list is being walked.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Assert.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace engine {

namespace {

// Advances the tweens from the engine's tweens phase. It lives on a hidden persistent object of
// the scene, so the update goes away with the scene (and the tweens with it).
class TweenDriver : public Component {
    ORVELLA_COMPONENT(TweenDriver)

protected:
    void OnEnable() override {
        Scene* scene = GetScene();
        Engine* engine = scene != nullptr ? scene->GetEngine() : nullptr;
        // A hook already held is kept, so a second call cannot make the tweens step twice in one
        // frame.
        if (engine == nullptr || _hook != 0) {
            return;
        }
        _engine = engine;
        Scene* s = scene;
        // This engine's tweens, whichever engine is active when its frame runs.
        TweenManager* tweens = &engine->GetServices().Get<TweenManager>();
        _hook = engine->AddPhaseHook(FramePhase::Tweens, [s, tweens] {
            const Time& t = s->GetTime();
            tweens->Update(t.DeltaTime(), t.UnscaledDeltaTime());
        });
    }
    void OnDisable() override {
        if (_engine != nullptr && _hook != 0) {
            _engine->RemovePhaseHook(_hook);
        }
        _hook = 0;
        _engine = nullptr;
    }
    void OnDestroy() override { TweenManager::Instance().KillAll(); }

private:
    Engine* _engine = nullptr;
    Engine::HookId _hook = 0;
};

}  // namespace

// Stores the address together with the target's lifetime token. The token tells whether the target
// still lives without touching the target itself, whose address may be stale.
Tween& Tween::SetTarget(const Object* target) {
    _targetPtr = target;
    _targetLife = target != nullptr ? target->LifetimeToken() : nullptr;
    return *this;
}

// A tween without a target counts as alive, so delayed calls keep running.
bool Tween::targetAlive() const {
    return _targetPtr == nullptr || (_targetLife && _targetLife->alive);
}

// The returned reference stays valid because the manager holds the shared pointer. The tween does
// not step here, so setters chained after this call still take effect before it starts. A duration
// that is not above zero becomes 0.
Tween& Tween::Create(Ops ops, float duration, const Object* target) {
    auto t = std::make_shared<Tween>();
    t->_ops = std::move(ops);
    t->_duration = duration > 0.0f ? duration : 0.0f;
    t->_self = t;
    t->SetTarget(target);
    Tween& ref = *t;
    TweenManager::Instance().EnsureHooked(Scene::Active());
    TweenManager::Instance().Add(std::move(t));
    return ref;
}

std::weak_ptr<Tween> Tween::Handle() { return _self; }

void Tween::Kill(bool complete) {
    if (!IsActive()) {
        return;
    }
    if (complete) {
        Complete();
        return;
    }
    _bKilled = true;
}

// Ends the tween now. One still in its delay reads its start value first, since apply needs it,
// but OnStart does not run on this path. If the target is gone, the tween is marked killed and
// OnComplete is skipped.
void Tween::Complete() {
    if (!IsActive()) {
        return;
    }
    if (!targetAlive()) {
        _bKilled = true;
        return;
    }
    if (!_bStarted) {
        _bStarted = true;
        if (_ops.captureStart) _ops.captureStart(_bRelative);
    }
    // The end of the last loop: a yoyo with an even count ends where it began.
    const bool atStart = _loopType == LoopType::Yoyo && _loops > 0 && _loops % 2 == 0;
    if (_ops.apply) _ops.apply(atStart ? 0.0f : 1.0f);
    finish();
}

// The flag is set before the callback, so Kill() or Complete() called from inside it returns at
// once. The callback is moved out first, so it can run only once and may replace _onComplete while
// running.
void Tween::finish() {
    _bCompleted = true;
    if (_onComplete) {
        auto fn = std::move(_onComplete);
        _onComplete = nullptr;
        fn();
    }
}

bool Tween::Step(float dt) {
    if (!IsActive()) {
        return false;
    }
    if (!targetAlive()) {
        _bKilled = true;
        return false;
    }
    // Elapsed time includes the delay, and the overshoot carries over: with a delay of 1 s and 1.1
    // s elapsed, the tween starts 0.1 s in.
    _elapsed += std::max(dt, 0.0f);
    if (_elapsed < _delay) {
        return true;
    }
    if (!_bStarted) {
        // Set before the callbacks, so a Complete() from OnStart does not read the start value a
        // second time.
        _bStarted = true;
        if (_ops.captureStart) _ops.captureStart(_bRelative);
        if (_onStart) _onStart();
        if (!IsActive()) return false;  // killed from OnStart
    }
    const float local = _elapsed - _delay;
    // Avoids dividing by zero below. Loops play no part here: even an endless tween completes at
    // once.
    if (_duration <= 0.0f) {
        Complete();
        return false;
    }
    // With a duration of 0.5 and local at 0.7, one loop is done and t is 0.4; a yoyo plays its odd
    // loops backwards, giving 0.6. With two loops, local 1.0 completes the tween. A negative count
    // never gets there.
    const float loopsDone = std::floor(local / _duration);
    if (_loops > 0 && loopsDone >= static_cast<float>(_loops)) {
        Complete();
        return false;
    }
    float t = (local - loopsDone * _duration) / _duration;
    if (_loopType == LoopType::Yoyo && static_cast<long long>(loopsDone) % 2 == 1) {
        t = 1.0f - t;
    }
    if (_ops.apply) _ops.apply(Evaluate(_ease, t));
    if (_onUpdate) _onUpdate();
    return IsActive();
}

TweenManager& TweenManager::Instance() { return Services().Get<TweenManager>(); }

void TweenManager::EnsureHooked(Scene* scene) {
    if (scene == nullptr) {
        return;
    }
    Component* driver = _driver.Get();
    // A driver in another scene, or one about to be destroyed, would stop stepping these tweens,
    // so a new one is made.
    if (driver != nullptr && driver->GetScene() == scene && !driver->IsDestroyPending()) {
        return;
    }
    SceneObject* obj = scene->CreateObject("[Tweens]");
    obj->SetPersistent(true);
    _driver = obj->AddComponent<TweenDriver>();
}

void TweenManager::Add(std::shared_ptr<Tween> tween) {
    ORVELLA_ASSERT(IsMainThread(), "a tween started off the main thread", return);
    (_bUpdating ? _added : _tweens).push_back(std::move(tween));
}

void TweenManager::Update(float scaledDt, float unscaledDt) {
    ORVELLA_ASSERT(!_bUpdating, "TweenManager::Update() re-entered from a tween callback", return);
    _bUpdating = true;
    // Tweens added during the update (in callbacks) start on the next update.
    for (std::size_t i = 0; i < _tweens.size(); ++i) {
        // The copied pointer keeps the tween alive while its callbacks run.
        std::shared_ptr<Tween> t = _tweens[i];
        t->Step(t->UnscaledTime() ? unscaledDt : scaledDt);
    }
    _bUpdating = false;
    std::erase_if(_tweens, [](const std::shared_ptr<Tween>& t) { return !t->IsActive(); });
    for (auto& t : _added) {
        _tweens.push_back(std::move(t));
    }
    _added.clear();
}

bool TweenManager::targets(const Tween& t, const Object* target) {
    if (t.Target() == target) {
        return true;
    }
    // A scene object stands for the components on it: tweens animate components.
    const auto* object = dynamic_cast<const SceneObject*>(target);
    // The cast below reads the target, so a destroyed one must be ruled out first.
    if (object == nullptr || t.Target() == nullptr || !t.targetAlive()) {
        return false;
    }
    const auto* component = dynamic_cast<const Component*>(t.Target());
    return component != nullptr && &component->GetSceneObject() == object;
}

int TweenManager::Kill(const Object* target, bool complete) {
    // Without this check, null would match every tween that has no target, delayed calls included.
    if (target == nullptr) {
        return 0;
    }
    int n = 0;
    for (auto* list : {&_tweens, &_added}) {
        // Works on a copy, because completing a tween runs OnComplete, which may add tweens to
        // this very list. IsActive() is checked per tween, as an earlier callback may have ended
        // it.
        const auto copy = *list;
        for (const auto& t : copy) {
            if (t->IsActive() && targets(*t, target)) {
                t->Kill(complete);
                ++n;
            }
        }
    }
    return n;
}

int TweenManager::KillById(const std::string& id, bool complete) {
    int n = 0;
    for (auto* list : {&_tweens, &_added}) {
        const auto copy = *list;
        for (const auto& t : copy) {
            if (t->IsActive() && t->Id() == id) {
                t->Kill(complete);
                ++n;
            }
        }
    }
    return n;
}

void TweenManager::KillAll() {
    for (auto& t : _tweens) t->Kill();
    for (auto& t : _added) t->Kill();
    // During an update the tweens are only marked, since clearing would empty the list under the
    // running loop.
    if (!_bUpdating) {
        _tweens.clear();
        _added.clear();
    }
}

bool TweenManager::IsTweening(const Object* target) const {
    for (const auto* list : {&_tweens, &_added}) {
        for (const auto& t : *list) {
            if (t->IsActive() && targets(*t, target)) return true;
        }
    }
    return false;
}

std::size_t TweenManager::ActiveCount() const {
    std::size_t n = 0;
    for (const auto* list : {&_tweens, &_added}) {
        for (const auto& t : *list) n += t->IsActive() ? 1 : 0;
    }
    return n;
}

Tween& DelayedCall(float seconds, std::function<void()> fn) {
    // With no duration, the tween completes on the first step that reaches the delay. Zero seconds
    // therefore means the next update, not an immediate call.
    return Tween::Create({}, 0.0f, nullptr).SetDelay(seconds).OnComplete(std::move(fn));
}

Tween& DoValue(float from, float to, float duration, std::function<void(float)> setter,
               const Object* target) {
    Tween::Ops ops;
    // The start is fixed at the call and there is no captureStart, so SetRelative() changes
    // nothing here. From 10 to 20 at e = 0.25 writes 12.5; overshooting eases write values outside
    // the range.
    ops.apply = [from, to, setter = std::move(setter)](float e) { setter(from + (to - from) * e); };
    return Tween::Create(std::move(ops), duration, target);
}

}  // namespace engine
