// Scene: the one world of the app. It owns the root objects (and through them everything else),
// the clock, the update lists and the coroutines, and it runs the per-frame component passes that
// the Engine's frame loop calls (see Engine.h for the order).
//
// Scene::Active() is the scene of the running engine: the single-instance managers find their
// scene through it. Everything else gets its scene passed down or from GetScene().
//
// Threads: main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/detail/CoroutineScheduler.h"

namespace engine {

class CloneMap;
class Engine;

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene of the running engine (the last one made active); nullptr when none.
    static Scene* Active();
    static void SetActive(Scene* scene);

    Engine* GetEngine() const { return _engine; }
    Time& GetTime() { return _time; }
    const Time& GetTime() const { return _time; }

    // --- Objects -----------------------------------------------------------------------------
    // A new active object, a root or the last child of `parent`.
    SceneObject* CreateObject(std::string name = "SceneObject", SceneObject* parent = nullptr);
    // Takes a detached tree as the last root; its components awake now.
    SceneObject& AddRoot(std::unique_ptr<SceneObject> tree);

    std::size_t RootCount() const { return _roots.size(); }
    SceneObject* Root(std::size_t index) const;
    // A copy of the roots list.
    std::vector<SceneObject*> Roots() const;

    // By name: the first object of that name at any depth (roots in order, depth first). A name
    // with '/' is a path from a root: "MainPanel/low/MenuPanel". Inactive objects only with
    // includeInactive. Objects pending destroy are still found, as they still exist this frame.
    SceneObject* FindObject(std::string_view nameOrPath, bool includeInactive = false) const;
    SceneObject* FindWithTag(std::string_view tag) const;
    std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag) const;
    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;

    // --- Instantiate -------------------------------------------------------------------------
    // Copies `original` with its children and components (see Component::Clone) and adds the copy
    // under `parent` (nullptr: a root). The copy keeps the original's name, local values, tag,
    // layer and active flags; its components awake after the whole copy is in place and
    // OnCloned ran. worldPositionStays keeps the original's world placement.
    SceneObject* Instantiate(const SceneObject& original, SceneObject* parent = nullptr,
                             bool worldPositionStays = false);
    // The same copy, detached (its components wait for AddRoot / AddChild to awake).
    static std::unique_ptr<SceneObject> CloneDetached(const SceneObject& original);

    // --- Destroy -----------------------------------------------------------------------------
    // Deferred to the end of the frame (FlushDestroys). Destroying twice is harmless.
    void Destroy(SceneObject* object);
    void Destroy(Component* component);
    // The same after `delaySeconds` of game time: at the end of the first frame that reaches it.
    void Destroy(SceneObject* object, float delaySeconds);
    void Destroy(Component* component, float delaySeconds);
    // At once. For tools and tests; not from inside the frame's callbacks on the same tree.
    void DestroyImmediate(SceneObject* object);
    void DestroyImmediate(Component* component);
    // Runs the pending destroys, including those requested while destroying (phase 8).
    void FlushDestroys();
    std::size_t PendingDestroyCount() const {
        return _pendingObjects.size() + _pendingComponents.size();
    }
    // Destroys every root not marked persistent, deferred like Destroy.
    void DestroyNonPersistent();
    // Destroys everything at once.
    void Clear();

    // --- Frame passes (the Engine calls these) -------------------------------------------------
    void RunFixedUpdate();
    void RunStart();
    void RunUpdate();
    void RunLateUpdate();
    detail::CoroutineScheduler& Coroutines() { return _coroutines; }

    // Counters, for tests and benchmarks.
    std::size_t UpdatableComponentCount() const;

private:
    friend class Engine;
    friend class SceneObject;
    friend class Component;

    static std::unique_ptr<SceneObject> copyTree(const SceneObject& original, CloneMap& map,
                                                 std::vector<Component*>& copied);
    template <typename T>
    static void collectOfType(const SceneObject& o, std::vector<T*>& out, bool includeInactive,
                              bool firstOnly);

    // Called by SceneObject when a component awakes in this scene / leaves it.
    void registerComponent(Component* component);
    void unregisterComponent(Component* component);
    void mergePending();
    void compactLists();
    void destroyTreeNow(SceneObject* object);
    void destroyComponentNow(Component* component);

    Engine* _engine = nullptr;
    Time _time;
    std::vector<std::unique_ptr<SceneObject>> _roots;
    // Update lists: components in the order they run; entries of removed components are nulled
    // and squeezed out at the end of the frame, so passes can be walked while callbacks add and
    // destroy components.
    std::vector<Component*> _updateList;
    std::vector<Component*> _pendingAdd;
    std::vector<Component*> _toStart;
    std::uint64_t _nextOrder = 1;
    bool _bListsDirty = false;
    struct TimedDestroy {
        Ref<Object> target;
        bool bObject;
        double due;
    };
    std::vector<TimedDestroy> _timedDestroys;
    std::vector<Ref<SceneObject>> _pendingObjects;
    std::vector<Ref<Component>> _pendingComponents;
    detail::CoroutineScheduler _coroutines;
};

template <typename T>
void Scene::collectOfType(const SceneObject& o, std::vector<T*>& out, bool includeInactive,
                          bool firstOnly) {
    if (!includeInactive && !o.ActiveInHierarchy()) {
        return;
    }
    for (T* c : o.GetComponents<T>()) {
        out.push_back(c);
        if (firstOnly) {
            return;
        }
    }
    for (std::size_t i = 0; i < o.ChildCount(); ++i) {
        collectOfType<T>(*o.Child(i), out, includeInactive, firstOnly);
        if (firstOnly && !out.empty()) {
            return;
        }
    }
}

template <typename T>
T* Scene::FindObjectOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (const auto& root : _roots) {
        collectOfType<T>(*root, out, includeInactive, true);
        if (!out.empty()) {
            return out.front();
        }
    }
    return nullptr;
}

template <typename T>
std::vector<T*> Scene::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (const auto& root : _roots) {
        collectOfType<T>(*root, out, includeInactive, false);
    }
    return out;
}

}  // namespace engine
