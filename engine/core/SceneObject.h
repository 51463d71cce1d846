// SceneObject: a named node of the scene with a Transform, components, a tag, a layer, an active
// flag and ordered children.
//
// Ownership: the scene owns its root objects, every object owns its children and its components
// (unique_ptr inside). Outside code holds plain pointers only for the moment and Ref<SceneObject>
// for anything that may outlive the object.
//
// Making objects: Scene::CreateObject(name, parent) makes one in the scene. A tree built away
// from the scene (a template being read) starts with SceneObject::CreateDetached(), gets its
// fields and children, and joins with Scene::AddRoot() or SceneObject::AddChild(): components of a
// detached tree awake only then, with their fields in place.
//
// Destroy() is deferred: the object (with its children and components) keeps working until the
// end of the frame, then OnDisable/OnDestroy run, Refs read empty and the memory goes. Changing the
// hierarchy from inside callbacks is safe: the frame loop walks its own lists, and Children()
// answers a copy.
//
// Threads: main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

class SceneObject : public Object {
public:
    static constexpr const char* DEFAULT_TAG = "Untagged";

    explicit SceneObject(std::string name = "SceneObject");
    ~SceneObject() override;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    // A tree outside any scene; it joins with Scene::AddRoot or AddChild.
    static std::unique_ptr<SceneObject> CreateDetached(std::string name = "SceneObject");

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }
    // 0..31; rendering and ray casts filter by layer masks.
    int Layer() const { return _layer; }
    void SetLayer(int layer);

    bool ActiveSelf() const { return _bActiveSelf; }
    // Active itself and every ancestor active.
    bool ActiveInHierarchy() const { return _bActiveInHierarchy; }
    void SetActive(bool active);

    // Kept when the scene drops its non-persistent objects (Scene::DestroyNonPersistent).
    // Applies to root objects; a child is kept with its root.
    bool IsPersistent() const { return _bPersistent; }
    void SetPersistent(bool persistent) { _bPersistent = persistent; }

    Scene* GetScene() const { return _scene; }
    Ref<SceneObject> GetRef() { return Ref<SceneObject>(this); }

    // Marks the object for destroy at the end of the frame (at once for a detached tree's
    // child; a detached root is freed by its owner).
    void Destroy();
    // Destroy() was called on it or on an ancestor this frame.
    bool IsDestroyPending() const;

    // --- Transform ---------------------------------------------------------------------------
    Transform& GetTransform() const { return *_transform; }
    // Replaces the transform by a subclass (RectTransform), keeping local position, rotation and
    // scale; returns the new transform. Refs to the old transform read empty afterwards.
    template <typename T, typename... Args>
    T& ReplaceTransform(Args&&... args);

    // --- Hierarchy ---------------------------------------------------------------------------
    SceneObject* Parent() const { return _parent; }
    // Moves the object under `parent` (nullptr: a root of its scene) as its last child; a move to
    // the parent it already has changes nothing.
    // worldPositionStays keeps the world position, rotation and scale. Refuses (and logs) moving
    // an object under itself or its descendants, or between scenes, or a detached root.
    bool SetParent(SceneObject* parent, bool worldPositionStays = true);
    // Takes ownership of a detached tree and appends it as the last child.
    SceneObject& AddChild(std::unique_ptr<SceneObject> child, bool worldPositionStays = false);

    std::size_t ChildCount() const { return _children.size(); }
    SceneObject* Child(std::size_t index) const;
    // A copy of the children list, safe to walk while the hierarchy changes.
    std::vector<SceneObject*> Children() const;

    int SiblingIndex() const;
    void SetSiblingIndex(int index);  // clamped to the sibling range
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    bool IsChildOf(const SceneObject& ancestor) const;

    // "a/b/c": the child named a, its child b, its child c (first match at each level,
    // inactive objects included). An empty path answers this object.
    SceneObject* Find(std::string_view path) const;
    // First object with `name` at any depth below (and including) this one, depth first.
    SceneObject* FindInDescendants(std::string_view name, bool includeSelf = true) const;
    // Path from the root: "Root/Child/Leaf".
    std::string Path() const;

    // --- Components --------------------------------------------------------------------------
    // Adds a new component. It awakes at once when the object is active in a scene.
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args);

    // The first component that is a T (the Transform counts), or nullptr.
    template <typename T>
    T* GetComponent() const;
    template <typename T>
    std::vector<T*> GetComponents() const;
    // This object, then its descendants depth first; inactive objects only with includeInactive.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // This object, then its ancestors.
    template <typename T>
    T* GetComponentInParent() const;

    Component* GetComponentByTypeName(std::string_view typeName) const;
    // The components besides the Transform, in the order they were added.
    std::vector<Component*> Components() const;

    // Calls the method registered under `method` on every component of this object that has one
    // (enabled or not), in component order. Answers whether any had it; logs a warning if none.
    bool SendMessage(std::string_view method, std::string_view argument = {});
    // The same for this object and all its descendants (active ones only).
    bool BroadcastMessage(std::string_view method, std::string_view argument = {});

private:
    friend class Scene;
    friend class Component;
    friend class Transform;

    template <typename T>
    static std::unique_ptr<Component> cloneAs(const Component& c) {
        return std::make_unique<T>(static_cast<const T&>(c));
    }

    Component* attachComponent(std::unique_ptr<Component> component);
    // keepLocals: the new transform takes over the old one's local values.
    void attachTransform(std::unique_ptr<Transform> transform, bool keepLocals = true);
    template <typename T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

    // Recomputes ActiveInHierarchy for this subtree and fires Awake / OnEnable / OnDisable.
    void refreshActive();
    // Sets the scene for this subtree (joining or leaving a scene).
    void setScene(Scene* scene);
    std::unique_ptr<SceneObject> detachChild(SceneObject* child);
    void insertChild(std::unique_ptr<SceneObject> child, std::size_t index);
    void activateComponent(Component* component);
    void deactivateComponent(Component* component);
    void markTreeDestroyed();
    std::vector<std::unique_ptr<SceneObject>>& siblingList() const;

    std::string _name;
    std::string _tag = DEFAULT_TAG;
    int _layer = 0;
    bool _bActiveSelf = true;
    bool _bActiveInHierarchy = true;
    bool _bPersistent = false;
    bool _bDestroyPending = false;
    bool _bDestroying = false;
    Scene* _scene = nullptr;
    SceneObject* _parent = nullptr;
    std::unique_ptr<Transform> _transform;
    std::vector<std::unique_ptr<Component>> _components;
    std::vector<std::unique_ptr<SceneObject>> _children;
};

// ---- templates ---------------------------------------------------------------------------------

template <typename T, typename... Args>
T* SceneObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    static_assert(!std::is_base_of_v<Transform, T>, "use ReplaceTransform for transforms");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    if constexpr (std::is_copy_constructible_v<T>) {
        static_cast<Component*>(raw)->_cloner = &SceneObject::cloneAs<T>;
    }
    attachComponent(std::move(component));
    return raw;
}

template <typename T, typename... Args>
T& SceneObject::ReplaceTransform(Args&&... args) {
    static_assert(std::is_base_of_v<Transform, T>, "ReplaceTransform needs a Transform type");
    auto transform = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *transform;
    if constexpr (std::is_copy_constructible_v<T>) {
        static_cast<Component&>(ref)._cloner = &SceneObject::cloneAs<T>;
    }
    attachTransform(std::move(transform));
    return ref;
}

template <typename T>
T* SceneObject::GetComponent() const {
    if (auto* t = dynamic_cast<T*>(static_cast<Component*>(_transform.get()))) {
        return t;
    }
    for (const auto& c : _components) {
        if (c->_bDestroyed) {
            continue;
        }
        if (auto* t = dynamic_cast<T*>(c.get())) {
            return t;
        }
    }
    return nullptr;
}

template <typename T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    if (auto* t = dynamic_cast<T*>(static_cast<Component*>(_transform.get()))) {
        out.push_back(t);
    }
    for (const auto& c : _components) {
        if (c->_bDestroyed) {
            continue;
        }
        if (auto* t = dynamic_cast<T*>(c.get())) {
            out.push_back(t);
        }
    }
    return out;
}

template <typename T>
void SceneObject::collectInChildren(std::vector<T*>& out, bool includeInactive,
                                    bool firstOnly) const {
    if (!includeInactive && !_bActiveInHierarchy) {
        return;
    }
    for (T* c : GetComponents<T>()) {
        out.push_back(c);
        if (firstOnly) {
            return;
        }
    }
    for (const auto& child : _children) {
        child->collectInChildren<T>(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty()) {
            return;
        }
    }
}

template <typename T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    collectInChildren<T>(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <typename T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    collectInChildren<T>(out, includeInactive, false);
    return out;
}

template <typename T>
T* SceneObject::GetComponentInParent() const {
    for (const SceneObject* o = this; o != nullptr; o = o->_parent) {
        if (T* c = o->GetComponent<T>()) {
            return c;
        }
    }
    return nullptr;
}

template <typename T>
T* Component::GetComponent() const {
    return _owner->GetComponent<T>();
}

}  // namespace engine
