// The base of everything that lives in a scene (objects and components). It carries the lifetime
// token that weak Ref<T> handles watch, so a handle can tell a destroyed object from a live one
// without owning it.
//
// Threads: main thread only.
#pragma once

#include <memory>

namespace engine {

namespace detail {
// Shared between an object and every Ref to it. The object clears `alive` when it is destroyed;
// the block itself lives on for as long as a Ref holds it.
struct Lifetime {
    bool alive = true;
};
}  // namespace detail

class Object {
public:
    Object() : _lifetime(std::make_shared<detail::Lifetime>()) {}
    // A copy (made when cloning) is a new object with a lifetime of its own.
    Object(const Object&) : _lifetime(std::make_shared<detail::Lifetime>()) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() { _lifetime->alive = false; }

    // True once the object was destroyed; Refs read empty from then on. Destroy() only marks an
    // object: it stays alive, and IsDestroyed() false, until the end of the frame.
    bool IsDestroyed() const { return !_lifetime->alive; }

    std::shared_ptr<const detail::Lifetime> LifetimeToken() const { return _lifetime; }

protected:
    void MarkDestroyed() { _lifetime->alive = false; }

private:
    std::shared_ptr<detail::Lifetime> _lifetime;
};

}  // namespace engine
