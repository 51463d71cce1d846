// Ref<T>: a weak handle to a scene object or component. It does not own its target and reads
// empty (Get() == nullptr, false in a test) from the moment the target is destroyed, so anything
// that may outlive an object — a callback, a pending load, a field — holds a Ref and tests it
// before use:
//
//     engine::Ref<SceneObject> target = obj;
//     loader.Load(path, [target](Asset a) { if (auto* o = target.Get()) o->SetActive(true); });
//
// A Ref to an object that is marked for destroy (Destroy() in this frame) still reads the object
// until the deferred destroy runs at the end of the frame.
//
// Threads: main thread only (copying a Ref on another thread is fine; reading it is not).
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

#include "engine/core/Assert.h"
#include "engine/core/Object.h"

namespace engine {

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target != nullptr) {
            _ptr = target;
            _life = static_cast<const Object*>(target)->LifetimeToken();
        }
    }
    Ref(T& target) : Ref(&target) {}

    // Upcasts: Ref<Derived> → Ref<Base>.
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : _life(other._life), _ptr(other._ptr) {}

    // The target, or nullptr once it was destroyed (or for an empty Ref).
    T* Get() const { return (_life && _life->alive) ? _ptr : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    // Programmer error when empty: test the Ref first. Nothing sensible stands in for a missing
    // target, so product builds log and go on as a raw pointer would.
    T* operator->() const {
        T* target = Get();
        ORVELLA_ASSERT(target != nullptr, "empty or expired Ref dereferenced");
        return target;
    }
    T& operator*() const {
        T* target = Get();
        ORVELLA_ASSERT(target != nullptr, "empty or expired Ref dereferenced");
        return *target;
    }

    void Reset() {
        _life.reset();
        _ptr = nullptr;
    }

    // Downcast (like dynamic_cast): empty when the target is not a U or is gone.
    template <typename U>
    Ref<U> As() const {
        if (T* p = Get()) {
            return Ref<U>(dynamic_cast<U*>(p));
        }
        return {};
    }

    // Same target (two empty Refs are equal; a destroyed target equals empty).
    template <typename U>
    bool operator==(const Ref<U>& other) const {
        return static_cast<const void*>(Get()) == static_cast<const void*>(other.Get());
    }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* other) const { return Get() == other; }

private:
    template <typename U>
    friend class Ref;

    std::shared_ptr<const detail::Lifetime> _life;
    T* _ptr = nullptr;
};

template <typename T>
Ref<T> MakeRef(T* target) {
    return Ref<T>(target);
}

}  // namespace engine
