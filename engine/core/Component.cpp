/*
 * Runs the part of a component's life that the component drives itself: enable and disable hooks,
 * coroutine requests and methods called by name. Scene, clock and coroutine scheduler are reached
 * through `_owner`, so most calls here must cope with a detached component. The lifecycle flags
 * tested here are shared with the friend classes SceneObject, Scene and Transform.
 */
#include "engine/core/Component.h"

#include <algorithm>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

// `_cloner` is carried over so that a copy can itself be cloned; the lifecycle flags start again
// at their defaults.
Component::Component(const Component& other)
    : Object(other), _cloner(other._cloner), _enabled(other._enabled) {}

Component::~Component() = default;

// Needs an owner: unlike GetScene(), it dereferences `_owner` unchecked.
Transform& Component::GetTransform() const { return _owner->GetTransform(); }

Scene* Component::GetScene() const { return _owner != nullptr ? _owner->GetScene() : nullptr; }

const Time& Component::GetTime() const {
    if (Scene* scene = GetScene()) {
        return scene->GetTime();
    }
    // A detached component has no clock yet; it reads a clock at zero rather than crash.
    static const Time stopped;
    return stopped;
}

// A pending destroy does not count here; only `_bDestroyed` ends the active state.
bool Component::IsActiveAndEnabled() const {
    return _enabled && _owner != nullptr && _owner->_scene != nullptr &&
           _owner->_bActiveInHierarchy && !_bDestroyed;
}

bool Component::IsDestroyPending() const {
    return _bDestroyPending || (_owner != nullptr && _owner->_bDestroyPending);
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) {
        return;
    }
    _enabled = enabled;
    if (_owner == nullptr || _bDestroyed) {
        return;
    }
    // Awake has run if the object is active in a scene; only the enable state changes here.
    if (enabled && IsActiveAndEnabled() && _bAwoken && !_bEnabledCalled) {
        // Set before the hook runs: if OnEnable calls SetEnabled(false), the nested call finds the
        // flag true and runs OnDisable, keeping the two hooks paired.
        _bEnabledCalled = true;
        OnEnable();
    } else if (!enabled && _bEnabledCalled) {
        _bEnabledCalled = false;
        OnDisable();
    }
}

CoroutineId Component::StartCoroutine(Coroutine routine) {
    ORVELLA_ASSERT(IsMainThread(), "StartCoroutine() off the main thread", return 0);
    Scene* scene = GetScene();
    // A non-null scene implies an owner, so the null test must come first. On refusal `routine` is
    // destroyed on return, its body never entered.
    if (scene == nullptr || !_owner->_bActiveInHierarchy || _bDestroyed) {
        Log::Warn("CORE: coroutine not started: '{}' ({}) is not active in a scene",
                  _owner != nullptr ? _owner->Name() : std::string("?"), TypeName());
        return 0;
    }
    return scene->Coroutines().Start(this, std::move(routine), scene->GetTime());
}

void Component::StopCoroutine(CoroutineId id) {
    if (Scene* scene = GetScene()) {
        scene->Coroutines().Stop(id);
    }
}

void Component::StopAllCoroutines() {
    if (Scene* scene = GetScene()) {
        scene->Coroutines().StopAll(this);
    }
}

// Replacing in place keeps names unique, so InvokeMethod can stop at its first match.
void Component::RegisterMethod(std::string name, Method method) {
    for (auto& m : _methods) {
        if (m.name == name) {
            m.method = std::move(method);
            return;
        }
    }
    _methods.push_back({std::move(name), std::move(method)});
}

void Component::RegisterMethod(std::string name, std::function<void()> method) {
    RegisterMethod(std::move(name), Method([fn = std::move(method)](std::string_view) {
                       // The wrapper itself is never empty, so an empty `fn` must be caught here;
                       // calling it would throw std::bad_function_call.
                       if (fn) {
                           fn();
                       }
                   }));
}

void Component::UnregisterMethod(std::string_view name) {
    std::erase_if(_methods, [&](const NamedMethod& m) { return m.name == name; });
}

bool Component::HasMethod(std::string_view name) const {
    return std::any_of(_methods.begin(), _methods.end(),
                       [&](const NamedMethod& m) { return m.name == name; });
}

bool Component::InvokeMethod(std::string_view name, std::string_view argument) {
    for (auto& m : _methods) {
        if (m.name == name) {
            // Copy: the method may register or unregister methods while it runs.
            Method fn = m.method;
            if (fn) {
                fn(argument);
            }
            // True means the name was found, even if its function is empty. `m` may dangle after
            // the call, so the loop must not go on.
            return true;
        }
    }
    return false;
}

std::unique_ptr<Component> Component::Clone() const {
    return _cloner != nullptr ? _cloner(*this) : nullptr;
}

}  // namespace engine
