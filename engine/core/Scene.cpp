/*
 * Owns a forest of objects through _roots and drives the per-frame calls of their components. A
 * registered component waits in _pendingAdd until RunStart() merges it into _updateList, which is
 * kept sorted and which the fixed, start, update and late passes walk. Removal only nulls a slot;
 * merging or compacting closes the gaps later. Destroy() queues weak Refs, and FlushDestroys()
 * turns them into real destruction: hooks first, then unregistering, then freeing.
 * DestroyImmediate() takes the same route without the queue.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include "engine/core/Assert.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"

namespace engine {
namespace {

// Not owned: SetActive() stores the bare pointer, and the destructor clears it only if it still
// names the dying scene.
Scene* gActiveScene = nullptr;

// The hot check of the update passes, kept inline here.
inline bool runs(const Component* c) { return c != nullptr && c->IsActiveAndEnabled(); }

}  // namespace

Scene::Scene() = default;

Scene::~Scene() {
    // Runs while the members still exist and before the active pointer is cleared, so destroy
    // hooks can still use this scene, also through Active().
    Clear();
    if (gActiveScene == this) {
        gActiveScene = nullptr;
    }
}

Scene* Scene::Active() { return gActiveScene; }
void Scene::SetActive(Scene* scene) { gActiveScene = scene; }

// ---- objects ------------------------------------------------------------------------------------

SceneObject* Scene::CreateObject(std::string name, SceneObject* parent) {
    auto object = SceneObject::CreateDetached(std::move(name));
    if (parent != nullptr) {
        // A parent from elsewhere is refused, and the new object is freed on return because
        // nothing took ownership of it.
        if (parent->_scene != this) {
            Log::Error("CORE: CreateObject: parent '{}' is not in this scene", parent->Name());
            return nullptr;
        }
        return &parent->AddChild(std::move(object));
    }
    return &AddRoot(std::move(object));
}

// The tree must not be null. The returned reference stays valid because moving the unique_ptr into
// _roots does not move the object itself.
SceneObject& Scene::AddRoot(std::unique_ptr<SceneObject> tree) {
    ORVELLA_ASSERT(IsMainThread(), "Scene::AddRoot() off the main thread");
    SceneObject& ref = *tree;
    tree->_parent = nullptr;
    _roots.push_back(std::move(tree));
    ref._transform->_bWorldDirty = false;
    ref._transform->invalidateWorld();
    ref.setScene(this);
    ref.refreshActive();
    return ref;
}

SceneObject* Scene::Root(std::size_t index) const {
    return index < _roots.size() ? _roots[index].get() : nullptr;
}

// A snapshot of non-owning pointers: the caller may add or remove roots while walking it, but a
// pointer dangles once its root is freed.
std::vector<SceneObject*> Scene::Roots() const {
    std::vector<SceneObject*> out;
    out.reserve(_roots.size());
    for (const auto& r : _roots) {
        out.push_back(r.get());
    }
    return out;
}

namespace {

// Depth first, an object before its children, so the first match in child order wins. Without
// includeInactive, an inactive object hides its whole subtree.
SceneObject* findByName(const SceneObject& o, std::string_view name, bool includeInactive) {
    if (!includeInactive && !o.ActiveInHierarchy()) {
        return nullptr;
    }
    if (o.Name() == name) {
        return const_cast<SceneObject*>(&o);
    }
    for (std::size_t i = 0; i < o.ChildCount(); ++i) {
        if (SceneObject* found = findByName(*o.Child(i), name, includeInactive)) {
            return found;
        }
    }
    return nullptr;
}

// Same walk as findByName(), but inactive subtrees are always left out. With firstOnly, out must
// be empty on entry, since a non-empty out is what stops the recursion.
void findByTag(const SceneObject& o, std::string_view tag, std::vector<SceneObject*>& out,
               bool firstOnly) {
    if (!o.ActiveInHierarchy()) {
        return;
    }
    if (o.Tag() == tag) {
        out.push_back(const_cast<SceneObject*>(&o));
        if (firstOnly) {
            return;
        }
    }
    for (std::size_t i = 0; i < o.ChildCount(); ++i) {
        findByTag(*o.Child(i), tag, out, firstOnly);
        if (firstOnly && !out.empty()) {
            return;
        }
    }
}

}  // namespace

SceneObject* Scene::FindObject(std::string_view nameOrPath, bool includeInactive) const {
    if (!nameOrPath.empty() && nameOrPath.front() == '/') {
        nameOrPath.remove_prefix(1);  // "/MainPanel/low": the same path from a root
    }
    if (nameOrPath.empty()) {
        return nullptr;
    }
    // A slash makes it a path: "Main/low/icon" needs a root named "Main", which then resolves
    // "low/icon". A plain name is searched for at any depth.
    const std::size_t slash = nameOrPath.find('/');
    if (slash != std::string_view::npos) {
        std::string_view rootName = nameOrPath.substr(0, slash);
        std::string_view rest = nameOrPath.substr(slash + 1);
        for (const auto& root : _roots) {
            if (root->Name() != rootName) {
                continue;
            }
            SceneObject* found = root->Find(rest);
            // Root names may repeat, so a miss or an unwanted inactive hit moves on to the next
            // root of that name instead of ending the search.
            if (found != nullptr && (includeInactive || found->ActiveInHierarchy())) {
                return found;
            }
        }
        return nullptr;
    }
    for (const auto& root : _roots) {
        if (SceneObject* found = findByName(*root, nameOrPath, includeInactive)) {
            return found;
        }
    }
    return nullptr;
}

SceneObject* Scene::FindWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (const auto& root : _roots) {
        findByTag(*root, tag, out, true);
        if (!out.empty()) {
            return out.front();
        }
    }
    return nullptr;
}

std::vector<SceneObject*> Scene::FindObjectsWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (const auto& root : _roots) {
        findByTag(*root, tag, out, false);
    }
    return out;
}

// ---- instantiate --------------------------------------------------------------------------------

std::unique_ptr<SceneObject> Scene::copyTree(const SceneObject& original, CloneMap& map,
                                             std::vector<Component*>& copied) {
    // Copies one object and recurses into its children. Every original and its copy are paired in
    // map, and copied gathers the new components, parents before children, for CloneDetached() to
    // notify.
    auto copy = SceneObject::CreateDetached(original.Name());
    copy->SetTag(original.Tag());
    copy->SetLayer(original.Layer());
    // The object's own flag is copied, not its state in the hierarchy, so a copy of an object
    // hidden only by its parent is not itself switched off.
    copy->SetActive(original.ActiveSelf());
    copy->SetPersistent(original.IsPersistent());
    map.Add(&original, copy.get());

    const Transform& t = original.GetTransform();
    std::unique_ptr<Component> tcopy = t.Clone();
    if (auto* asTransform = dynamic_cast<Transform*>(tcopy.get())) {
        // Ownership passes to the Transform-typed pointer; without the release both unique_ptrs
        // would delete the same object.
        tcopy.release();
        copy->attachTransform(std::unique_ptr<Transform>(asTransform), false);
    } else {
        // Clone() gave nothing or another type: keep the copy's own transform and carry over just
        // the local values.
        copy->GetTransform().SetLocalPosition(t.LocalPosition());
        copy->GetTransform().SetLocalRotation(t.LocalRotation());
        copy->GetTransform().SetLocalScale(t.LocalScale());
    }
    // Recorded only after the transform is settled, so the map holds the one the copy really uses.
    map.Add(&t, &copy->GetTransform());
    copied.push_back(&copy->GetTransform());

    for (Component* c : original.Components()) {
        std::unique_ptr<Component> cc = c->Clone();
        // A null clone is skipped before map.Add(), so the map has no entry for that component
        // either.
        if (!cc) {
            Log::Warn("CORE: Instantiate: component {} on '{}' cannot be copied; left out",
                      c->TypeName(), original.Path());
            continue;
        }
        Component* raw = copy->attachComponent(std::move(cc));
        map.Add(c, raw);
        copied.push_back(raw);
    }
    for (std::size_t i = 0; i < original.ChildCount(); ++i) {
        copy->AddChild(copyTree(*original.Child(i), map, copied));
    }
    return copy;
}

std::unique_ptr<SceneObject> Scene::CloneDetached(const SceneObject& original) {
    CloneMap map;
    std::vector<Component*> copied;
    auto copy = copyTree(original, map, copied);
    // A second pass, because references may point forward: a component on the root can refer to
    // one on a child, whose copy does not exist yet while the root is being copied. By now the map
    // covers the whole tree.
    for (Component* c : copied) {
        c->OnCloned(map);
    }
    return copy;
}

SceneObject* Scene::Instantiate(const SceneObject& original, SceneObject* parent,
                                bool worldPositionStays) {
    ORVELLA_ASSERT(IsMainThread(), "Scene::Instantiate() off the main thread", return nullptr);
    if (parent != nullptr && parent->_scene != this) {
        Log::Error("CORE: Instantiate: parent '{}' is not in this scene", parent->Name());
        return nullptr;
    }
    // The copy carries local values, so a new parent would shift it: an unparented original at x =
    // 5 placed under an unrotated, unscaled parent at x = 10 would land at 15. With
    // worldPositionStays it is put back at 5. Scale is not corrected and stays the local one.
    const glm::vec3 worldPos = original.GetTransform().Position();
    const glm::quat worldRot = original.GetTransform().Rotation();
    auto copy = CloneDetached(original);
    SceneObject* placed =
        parent != nullptr ? &parent->AddChild(std::move(copy)) : &AddRoot(std::move(copy));
    if (worldPositionStays) {
        placed->GetTransform().SetPosition(worldPos);
        placed->GetTransform().SetRotation(worldRot);
    }
    return placed;
}

// ---- update lists -------------------------------------------------------------------------------

void Scene::registerComponent(Component* c) {
    if (dynamic_cast<Transform*>(c) != nullptr) {
        return;  // transforms have no per-frame work
    }
    // The execution order is read once here, so a later change of ExecutionOrder() does not move
    // the component. The running number breaks ties, giving equal orders their registration
    // sequence.
    c->_executionOrder = c->ExecutionOrder();
    c->_order = _nextOrder++;
    _pendingAdd.push_back(c);
}

// _listIndex finds the slot without a search. The slot is nulled rather than erased because a pass
// may be walking the list; a component still waiting is nulled in _pendingAdd and dropped by the
// next merge.
void Scene::unregisterComponent(Component* c) {
    if (c->_bInUpdateList) {
        if (c->_listIndex < _updateList.size() && _updateList[c->_listIndex] == c) {
            _updateList[c->_listIndex] = nullptr;
        }
        c->_bInUpdateList = false;
        _bListsDirty = true;
    } else {
        auto it = std::find(_pendingAdd.begin(), _pendingAdd.end(), c);
        if (it != _pendingAdd.end()) {
            *it = nullptr;
        }
    }
}

void Scene::mergePending() {
    if (_pendingAdd.empty()) {
        return;
    }
    std::vector<Component*> added;
    added.swap(_pendingAdd);
    std::erase(added, nullptr);
    // Sorts by execution order, then registration number: (0, #7) comes before (0, #9), and (-5,
    // #12) before both.
    auto before = [](const Component* a, const Component* b) {
        if (a->_executionOrder != b->_executionOrder) {
            return a->_executionOrder < b->_executionOrder;
        }
        return a->_order < b->_order;
    };
    std::stable_sort(added.begin(), added.end(), before);
    std::erase(_updateList, nullptr);
    // Newcomers are sorted, so comparing their first with the list's last is enough. A list ending
    // in (0, #7) simply takes (0, #9) at the end, while (-5, #12) needs the full merge. The nulls
    // must be gone before this, as the comparison dereferences both sides.
    const bool appendOnly =
        _updateList.empty() || added.empty() || !before(added.front(), _updateList.back());
    if (appendOnly) {
        _updateList.insert(_updateList.end(), added.begin(), added.end());
    } else {
        std::vector<Component*> merged;
        merged.reserve(_updateList.size() + added.size());
        std::merge(_updateList.begin(), _updateList.end(), added.begin(), added.end(),
                   std::back_inserter(merged), before);
        _updateList.swap(merged);
    }
    // Any slot may have shifted, so all indices are rewritten; unregisterComponent() relies on
    // them.
    for (std::size_t i = 0; i < _updateList.size(); ++i) {
        _updateList[i]->_listIndex = i;
        _updateList[i]->_bInUpdateList = true;
    }
    _bListsDirty = false;
}

// Closes the gaps left by removals. It must not run during a pass, whose length was fixed at its
// start.
void Scene::compactLists() {
    if (!_bListsDirty) {
        return;
    }
    std::erase(_updateList, nullptr);
    for (std::size_t i = 0; i < _updateList.size(); ++i) {
        _updateList[i]->_listIndex = i;
    }
    _bListsDirty = false;
}

// Counts merged and waiting components alike, skipping the nulled slots in both lists.
std::size_t Scene::UpdatableComponentCount() const {
    return static_cast<std::size_t>(
               std::count_if(_updateList.begin(), _updateList.end(),
                             [](const Component* c) { return c != nullptr; })) +
           static_cast<std::size_t>(std::count_if(_pendingAdd.begin(), _pendingAdd.end(),
                                                  [](const Component* c) { return c != nullptr; }));
}

// Passes walk the list by index up to its length at the start: entries added meanwhile wait in
// _pendingAdd, removed ones are nulled, so the walk never sees freed memory.

void Scene::RunFixedUpdate() {
    const std::size_t n = _updateList.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = _updateList[i];
        // A component gets no FixedUpdate() until a RunStart() pass has started it.
        if (runs(c) && c->_bStarted) {
            c->FixedUpdate();
        }
    }
}

void Scene::RunStart() {
    // The only place where waiting components join the list, so one added during a Start() waits
    // for the next RunStart().
    mergePending();
    const std::size_t n = _updateList.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = _updateList[i];
        // The whole list is checked each time, so a component that was inactive earlier is started
        // by the first pass that finds it active.
        if (runs(c) && !c->_bStarted) {
            // Set before the call, so Start() cannot run twice even if it leads back into this
            // pass.
            c->_bStarted = true;
            c->Start();
        }
    }
}

void Scene::RunUpdate() {
    const std::size_t n = _updateList.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = _updateList[i];
        // Checked as each slot is reached, so a component disabled or removed by an earlier
        // Update() in this pass is skipped.
        if (runs(c) && c->_bStarted) {
            c->Update();
        }
    }
}

void Scene::RunLateUpdate() {
    const std::size_t n = _updateList.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = _updateList[i];
        if (runs(c) && c->_bStarted) {
            c->LateUpdate();
        }
    }
}

// ---- destroy ------------------------------------------------------------------------------------

void Scene::Destroy(SceneObject* object) {
    ORVELLA_ASSERT(IsMainThread(), "Destroy() off the main thread", return);
    // The pending flag keeps a second Destroy() from queueing the object again.
    if (object == nullptr || object->IsDestroyed() || object->_bDestroyPending) {
        return;
    }
    if (object->_scene != this) {
        object->Destroy();
        return;
    }
    object->_bDestroyPending = true;
    // Queued as a weak Ref: if the object dies before the flush, the entry reads empty and is
    // passed over.
    _pendingObjects.emplace_back(object);
}

void Scene::Destroy(Component* component) {
    ORVELLA_ASSERT(IsMainThread(), "Destroy() off the main thread", return);
    if (component == nullptr || component->_bDestroyed || component->_bDestroyPending) {
        return;
    }
    if (dynamic_cast<Transform*>(component) != nullptr) {
        Log::Error("CORE: a Transform cannot be destroyed on its own; destroy its object");
        return;
    }
    component->_bDestroyPending = true;
    _pendingComponents.emplace_back(component);
}

void Scene::Destroy(SceneObject* object, float delaySeconds) {
    // Written as a negation so that NaN, like zero and negative delays, takes the undelayed path.
    if (!(delaySeconds > 0.0f)) {
        Destroy(object);
    } else if (object != nullptr && !object->IsDestroyed()) {
        // The object is not marked pending while the delay runs, so an earlier Destroy() still
        // works; this entry's Ref then reads empty and is dropped.
        _timedDestroys.push_back(
            {Ref<Object>(object), true, _time.TimeSinceStartPrecise() + delaySeconds});
    }
}

void Scene::Destroy(Component* component, float delaySeconds) {
    if (!(delaySeconds > 0.0f)) {
        Destroy(component);
    } else if (component != nullptr && !component->_bDestroyed) {
        _timedDestroys.push_back(
            {Ref<Object>(component), false, _time.TimeSinceStartPrecise() + delaySeconds});
    }
}

// Hooks run and the memory is freed before this returns, so the caller's pointer is dead
// afterwards.
void Scene::DestroyImmediate(SceneObject* object) {
    if (object == nullptr || object->IsDestroyed()) {
        return;
    }
    destroyTreeNow(object);
}

void Scene::DestroyImmediate(Component* component) {
    if (component == nullptr || component->_bDestroyed) {
        return;
    }
    if (dynamic_cast<Transform*>(component) != nullptr) {
        Log::Error("CORE: a Transform cannot be destroyed on its own; destroy its object");
        return;
    }
    destroyComponentNow(component);
}

namespace {

// OnDisable then OnDestroy for every awoken component of the tree, parents before children; the
// tree's memory stays until all hooks ran, so hooks may still look at their neighbours.
void runDestroyHooks(SceneObject& o, const std::function<void(Component*)>& finish) {
    std::vector<Component*> list = o.Components();
    // The transform goes last, so the object's other components can still use it in their hooks.
    list.push_back(&o.GetTransform());
    for (Component* c : list) {
        finish(c);
    }
    for (SceneObject* child : o.Children()) {
        runDestroyHooks(*child, finish);
    }
}

}  // namespace

void Scene::destroyTreeNow(SceneObject* object) {
    // A hook may ask to destroy this object or one below it again. The whole tree is marked before
    // the first hook runs, so such a nested call ends here.
    if (object->_bDestroying) {
        return;
    }
    std::function<void(SceneObject&)> markDestroying = [&](SceneObject& o) {
        o._bDestroying = true;
        for (const auto& child : o._children) {
            markDestroying(*child);
        }
    };
    markDestroying(*object);
    Ref<SceneObject> alive(object);
    runDestroyHooks(*object, [this](Component* c) {
        if (c->_bDestroyed) {
            return;
        }
        _coroutines.StopAll(c);
        // Cleared before the call, so OnDisable() is not repeated if the hook leads back here. A
        // component that was never enabled or awoken gets no matching hook.
        if (c->_bEnabledCalled) {
            c->_bEnabledCalled = false;
            c->OnDisable();
        }
        if (c->_bAwoken) {
            c->OnDestroy();
        }
        _coroutines.StopAll(c);  // OnDestroy may have started one
        unregisterComponent(c);
        c->_bDestroyed = true;
    });
    object->markTreeDestroyed();
    std::unique_ptr<SceneObject> owned;
    if (object->_parent != nullptr) {
        owned = object->_parent->detachChild(object);
    } else {
        auto it = std::find_if(_roots.begin(), _roots.end(),
                               [&](const auto& p) { return p.get() == object; });
        if (it != _roots.end()) {
            // Ownership is moved out before the slot is erased, so the tree is freed only after
            // _roots is consistent again.
            owned = std::move(*it);
            _roots.erase(it);
        }
    }
    owned.reset();
}

void Scene::destroyComponentNow(Component* c) {
    // Read up front, because erasing the component from its owner's list at the end frees c.
    SceneObject* owner = c->_owner;
    _coroutines.StopAll(c);
    if (c->_bEnabledCalled) {
        c->_bEnabledCalled = false;
        c->OnDisable();
    }
    if (c->_bAwoken) {
        c->OnDestroy();
    }
    _coroutines.StopAll(c);
    unregisterComponent(c);
    c->_bDestroyed = true;
    // From here Refs to the component read empty; during its hooks they still reached it.
    c->MarkDestroyed();
    auto& list = owner->_components;
    // Looked up only after the hooks, which may have changed the list and invalidated any earlier
    // position.
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; });
    if (it != list.end()) {
        list.erase(it);
    }
}

void Scene::FlushDestroys() {
    ORVELLA_ASSERT(IsMainThread(), "Scene::FlushDestroys() off the main thread", return);
    if (!_timedDestroys.empty()) {
        std::vector<TimedDestroy> due;
        std::erase_if(_timedDestroys, [&](const TimedDestroy& d) {
            if (!d.target) {
                return true;
            }
            // The small tolerance absorbs rounding: an entry due at 10.5 s already counts at
            // 10.4999995 s.
            if (_time.TimeSinceStartPrecise() + 1e-6 >= d.due) {
                due.push_back(d);
                return true;
            }
            return false;
        });
        for (const TimedDestroy& d : due) {
            if (d.bObject) {
                // bObject tells which type the Ref<Object> was made from, which makes the cast
                // valid. A target gone by now gives null, which Destroy() ignores.
                Destroy(static_cast<SceneObject*>(d.target.Get()));
            } else {
                Destroy(static_cast<Component*>(d.target.Get()));
            }
        }
    }
    // Hooks may destroy more; keep going until nothing is left, within reason.
    for (int round = 0; round < 64; ++round) {
        if (_pendingObjects.empty() && _pendingComponents.empty()) {
            compactLists();
            return;
        }
        std::vector<Ref<Component>> components;
        // Swapped out first, so a Destroy() from a hook goes into the emptied queue and is handled
        // in the next round, not in the vector being walked.
        components.swap(_pendingComponents);
        for (auto& ref : components) {
            if (Component* c = ref.Get(); c != nullptr && !c->_bDestroyed) {
                destroyComponentNow(c);
            }
        }
        std::vector<Ref<SceneObject>> objects;
        objects.swap(_pendingObjects);
        for (auto& ref : objects) {
            // With a parent and its child both queued, destroying the parent first takes the child
            // along, and the child's Ref then reads empty.
            if (SceneObject* o = ref.Get()) {
                destroyTreeNow(o);
            }
        }
    }
    Log::Error("CORE: destroy hooks keep destroying more objects; the rest waits for next frame");
    compactLists();
}

// Only the root's flag counts: a persistent object under a non-persistent root goes with it. The
// roots are merely queued here and leave at FlushDestroys().
void Scene::DestroyNonPersistent() {
    for (SceneObject* root : Roots()) {
        if (!root->IsPersistent()) {
            Destroy(root);
        }
    }
}

void Scene::Clear() {
    // Tests the live list each time instead of iterating, since hooks may add or remove roots.
    while (!_roots.empty()) {
        destroyTreeNow(_roots.back().get());
    }
    // Cleared after the trees, because their hooks may have queued more destroys, coroutines or
    // components.
    _pendingObjects.clear();
    _pendingComponents.clear();
    _timedDestroys.clear();
    _coroutines.Clear();
    _updateList.clear();
    _pendingAdd.clear();
}

}  // namespace engine
