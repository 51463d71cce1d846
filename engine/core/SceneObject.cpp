/*
 * Implements the tree node that owns its children, its components and exactly one transform, and
 * keeps their lifecycle in step with the hierarchy. Attaching, reparenting and SetActive end in
 * refreshActive, which recomputes the active state from parent to child and calls
 * activateComponent or deactivateComponent; flags on the component make repeated calls harmless.
 * Hooks run only while _scene is set, so a detached tree can be built quietly and awakens when it
 * is added to a scene. Ownership moves between sibling lists through detachChild and insertChild,
 * which run no hooks themselves.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

// A transform exists from the start, which is why the rest of the code uses _transform without a
// null test.
SceneObject::SceneObject(std::string name) : _name(std::move(name)) {
    attachTransform(std::make_unique<Transform>());
}

// Runs no OnDisable or OnDestroy; for objects in a scene, Scene calls those before it frees the
// tree.
SceneObject::~SceneObject() {
    // Children first, then components: a component's destructor may still look at its object.
    _children.clear();
    _components.clear();
    _transform.reset();
}

std::unique_ptr<SceneObject> SceneObject::CreateDetached(std::string name) {
    return std::make_unique<SceneObject>(std::move(name));
}

void SceneObject::SetLayer(int layer) {
    // Valid layers are 0 to 31. A value such as 32 is refused and the old layer stays, with no
    // clamping.
    if (layer < 0 || layer > 31) {
        Log::Warn("CORE: layer {} of '{}' is outside 0..31; kept {}", layer, _name, _layer);
        return;
    }
    _layer = layer;
}

bool SceneObject::IsDestroyPending() const {
    // A pending ancestor counts too, as the whole tree below it is destroyed together.
    for (const SceneObject* o = this; o != nullptr; o = o->_parent) {
        if (o->_bDestroyPending) {
            return true;
        }
    }
    return false;
}

void SceneObject::SetActive(bool active) {
    if (_bActiveSelf == active) {
        return;
    }
    // Only the object's own flag changes here. Under an inactive parent, refreshActive still works
    // out false, and no Awake or OnEnable follows.
    _bActiveSelf = active;
    refreshActive();
}

void SceneObject::Destroy() {
    if (_scene != nullptr) {
        _scene->Destroy(this);
    } else if (_parent != nullptr) {
        // A detached tree has no frame loop walking it; its parent lets go at once.
        _parent->detachChild(this).reset();
    } else {
        Log::Warn("CORE: '{}' is a detached root; its owner frees it", _name);
    }
}

// ---- lifecycle ----------------------------------------------------------------------------------

void SceneObject::activateComponent(Component* c) {
    // Callers make sure that _scene is set. A component waiting for its destroy is not awakened or
    // enabled any more.
    if (c->_bDestroyed || c->_bDestroyPending) {
        return;
    }
    if (!c->_bAwoken) {
        // Set before Awake, so that a nested refreshActive from inside the hook cannot awaken the
        // component twice.
        c->_bAwoken = true;
        // Registering before Awake gives the component its order number ahead of any components
        // that its Awake adds.
        _scene->registerComponent(c);
        c->Awake();
        // Awake may have deactivated the object or destroyed the component.
        if (c->_bDestroyed || !_bActiveInHierarchy || _scene == nullptr) {
            return;
        }
    }
    // Awake runs even for a disabled component; OnEnable waits for _enabled. _bEnabledCalled pairs
    // the hooks, so each OnDisable follows one OnEnable.
    if (c->_enabled && !c->_bEnabledCalled) {
        c->_bEnabledCalled = true;
        c->OnEnable();
    }
}

void SceneObject::deactivateComponent(Component* c) {
    if (_scene != nullptr) {
        // Deactivating an object ends its coroutines, as destroying does.
        _scene->Coroutines().StopAll(c);
    }
    if (c->_bEnabledCalled) {
        c->_bEnabledCalled = false;
        c->OnDisable();
    }
}

void SceneObject::refreshActive() {
    // With its own flag on but an inactive parent the result is false; a root, having no parent,
    // depends on its own flag alone.
    const bool parentActive = _parent == nullptr || _parent->_bActiveInHierarchy;
    _bActiveInHierarchy = _bActiveSelf && parentActive;
    if (_scene != nullptr) {
        // By index: Awake / OnEnable may add components, which then get their own calls.
        if (_bActiveInHierarchy) {
            // The transform is activated first and deactivated last, so the other components'
            // hooks run while it is active.
            activateComponent(_transform.get());
            for (std::size_t i = 0; i < _components.size(); ++i) {
                activateComponent(_components[i].get());
                // A hook switched this object off; the nested refreshActive has already
                // deactivated its components, so the remaining ones must not be activated.
                if (!_bActiveInHierarchy) {
                    break;
                }
            }
        } else {
            for (std::size_t i = 0; i < _components.size(); ++i) {
                deactivateComponent(_components[i].get());
            }
            deactivateComponent(_transform.get());
        }
    }
    // Works on a copy of the list, as hooks may add or move children. One that was moved elsewhere
    // has been refreshed under its new parent, so it is skipped here.
    for (SceneObject* child : Children()) {
        if (child->_parent == this) {
            child->refreshActive();
        }
    }
}

void SceneObject::setScene(Scene* scene) {
    // Sets pointers only and runs no hooks; callers follow it with refreshActive once the whole
    // subtree knows its scene.
    _scene = scene;
    for (const auto& child : _children) {
        child->setScene(scene);
    }
}

void SceneObject::markTreeDestroyed() {
    // Marks the whole tree while its memory still exists, so Refs to it read empty before anything
    // is freed.
    for (const auto& child : _children) {
        child->markTreeDestroyed();
    }
    for (const auto& c : _components) {
        c->_bDestroyed = true;
        c->MarkDestroyed();
    }
    _transform->_bDestroyed = true;
    _transform->MarkDestroyed();
    MarkDestroyed();
}

Component* SceneObject::attachComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // Owner and list entry are in place before activation, so Awake can already reach its object
    // and find itself among the components.
    raw->_owner = this;
    _components.push_back(std::move(component));
    // In a detached or inactive object the component waits for a later refreshActive; in a tree
    // being destroyed it is never awakened.
    if (_scene != nullptr && _bActiveInHierarchy && !_bDestroying) {
        activateComponent(raw);
    }
    return raw;
}

void SceneObject::attachTransform(std::unique_ptr<Transform> transform, bool keepLocals) {
    transform->_owner = this;
    // The old values must be copied now, because the old transform is freed further down. With
    // keepLocals false the new transform keeps its own.
    if (_transform && keepLocals) {
        transform->_localPosition = _transform->_localPosition;
        transform->_localRotation = _transform->_localRotation;
        transform->_localScale = _transform->_localScale;
    }
    if (_transform) {
        Transform* old = _transform.get();
        // The outgoing transform gets its closing hooks only inside a scene. It needs no
        // unregistering, because registerComponent never lists transforms.
        if (_scene != nullptr) {
            deactivateComponent(old);
            if (old->_bAwoken) {
                old->OnDestroy();
            }
        }
        old->_bDestroyed = true;
        old->MarkDestroyed();
    }
    // Frees the old transform, after its hooks have run and Refs to it have been emptied.
    _transform = std::move(transform);
    _transform->_bWorldDirty = false;
    _transform->invalidateWorld();
    if (_scene != nullptr && _bActiveInHierarchy) {
        activateComponent(_transform.get());
    }
}

// ---- hierarchy ----------------------------------------------------------------------------------

std::vector<std::unique_ptr<SceneObject>>& SceneObject::siblingList() const {
    // Needs a parent or a scene; callers rule out a detached root first, which has no sibling
    // list.
    if (_parent != nullptr) {
        return _parent->_children;
    }
    return _scene->_roots;
}

// Hands ownership to the caller, or returns nullptr when `child` is not a direct child. _scene is
// left unchanged, which suits SetParent, where the object stays in the same scene.
std::unique_ptr<SceneObject> SceneObject::detachChild(SceneObject* child) {
    auto it = std::find_if(_children.begin(), _children.end(),
                           [&](const auto& p) { return p.get() == child; });
    if (it == _children.end()) {
        return nullptr;
    }
    std::unique_ptr<SceneObject> owned = std::move(*it);
    _children.erase(it);
    owned->_parent = nullptr;
    return owned;
}

void SceneObject::insertChild(std::unique_ptr<SceneObject> child, std::size_t index) {
    child->_parent = this;
    // An index past the end means append.
    index = std::min(index, _children.size());
    _children.insert(_children.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
}

bool SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
    // A null parent counts as "already there" only for a root of a scene. A detached root also has
    // a null _parent but falls through to the error below.
    if (parent == _parent && (parent != nullptr || _scene != nullptr)) {
        return true;  // already there; the sibling order stays
    }
    if (_scene == nullptr && _parent == nullptr) {
        Log::Error("CORE: '{}' is a detached root; add it with AddChild or Scene::AddRoot", _name);
        return false;
    }
    // IsChildOf also returns true for the object itself, so this covers both cases. Without it the
    // object would end up owning its own ancestor, cut off from the roots.
    if (parent != nullptr && parent->IsChildOf(*this)) {
        Log::Error("CORE: cannot move '{}' under itself or its descendant '{}'", _name,
                   parent->_name);
        return false;
    }
    if (parent != nullptr && parent->_scene != _scene) {
        Log::Error("CORE: cannot move '{}' between scenes (or in or out of a detached tree)",
                   _name);
        return false;
    }
    // World values must be read under the old parent; once the object is moved, the same local
    // values give a different placement.
    const glm::vec3 worldPos = _transform->Position();
    const glm::quat worldRot = _transform->Rotation();
    const glm::vec3 worldScale = _transform->LossyScale();

    std::unique_ptr<SceneObject> self;
    if (_parent != nullptr) {
        self = _parent->detachChild(this);
    } else {
        auto& roots = _scene->_roots;
        auto it = std::find_if(roots.begin(), roots.end(),
                               [&](const auto& p) { return p.get() == this; });
        self = std::move(*it);
        roots.erase(it);
    }
    if (parent != nullptr) {
        parent->insertChild(std::move(self), parent->_children.size());
    } else {
        // The object leaves its old list before it enters the new one, with `self` keeping it
        // alive in between.
        _parent = nullptr;
        _scene->_roots.push_back(std::move(self));
    }
    _transform->_bWorldDirty = false;
    _transform->invalidateWorld();
    if (worldPositionStays) {
        _transform->SetPosition(worldPos);
        _transform->SetRotation(worldRot);
        const glm::vec3 parentScale =
            parent != nullptr ? parent->_transform->LossyScale() : glm::vec3(1.0f);
        // World scale divided by the parent's gives the local scale, axis by axis: 2 under a
        // parent scale of 4 becomes 0.5. An axis with parent scale 0 keeps the world value, which
        // avoids dividing by zero.
        auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : a; };
        _transform->SetLocalScale({safeDiv(worldScale.x, parentScale.x),
                                   safeDiv(worldScale.y, parentScale.y),
                                   safeDiv(worldScale.z, parentScale.z)});
    }
    _transform->OnTransformChanged();
    // The new parent may differ in active state, so this object and its subtree may have to be
    // enabled or disabled.
    refreshActive();
    return true;
}

SceneObject& SceneObject::AddChild(std::unique_ptr<SceneObject> child, bool worldPositionStays) {
    SceneObject& ref = *child;
    // The child is linked before its placement is set, so SetPosition and SetRotation below work
    // against the new parent. The scale is left as it is.
    insertChild(std::move(child), _children.size());
    if (worldPositionStays) {
        // A detached root's world placement is its local one.
        const glm::vec3 pos = ref._transform->_localPosition;
        const glm::quat rot = ref._transform->_localRotation;
        ref._transform->_bWorldDirty = false;
        ref._transform->invalidateWorld();
        ref._transform->SetPosition(pos);
        ref._transform->SetRotation(rot);
    } else {
        ref._transform->_bWorldDirty = false;
        ref._transform->invalidateWorld();
    }
    // Under a detached parent the child stays detached, and refreshActive then only updates the
    // active flags.
    if (_scene != nullptr) {
        ref.setScene(_scene);
    }
    ref.refreshActive();
    return ref;
}

SceneObject* SceneObject::Child(std::size_t index) const {
    return index < _children.size() ? _children[index].get() : nullptr;
}

std::vector<SceneObject*> SceneObject::Children() const {
    std::vector<SceneObject*> out;
    out.reserve(_children.size());
    for (const auto& c : _children) {
        out.push_back(c.get());
    }
    return out;
}

int SceneObject::SiblingIndex() const {
    // A detached root has no siblings and reports 0.
    if (_parent == nullptr && _scene == nullptr) {
        return 0;
    }
    const auto& list = siblingList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == this) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

void SceneObject::SetSiblingIndex(int index) {
    if (_parent == nullptr && _scene == nullptr) {
        return;
    }
    auto& list = siblingList();
    const int from = SiblingIndex();
    const int last = static_cast<int>(list.size()) - 1;
    // The clamp turns -1 into 0 and, with four siblings, 99 into 3.
    const int to = std::clamp(index, 0, last);
    if (from == to) {
        return;
    }
    auto moved = std::move(list[from]);
    // The target is the final position, so it needs no correction after the erase. Moving A from 0
    // to 2 in A, B, C, D first leaves B, C, D, and inserting at 2 gives B, C, A, D.
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, std::move(moved));
    _transform->OnTransformChanged();
}

void SceneObject::SetAsLastSibling() {
    if (_parent == nullptr && _scene == nullptr) {
        return;
    }
    SetSiblingIndex(static_cast<int>(siblingList().size()) - 1);
}

bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
    // The walk starts at the object itself, so an object counts as a child of itself.
    for (const SceneObject* o = this; o != nullptr; o = o->_parent) {
        if (o == &ancestor) {
            return true;
        }
    }
    return false;
}

SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* current = this;
    // Each round takes one name off the front: "low/MenuPanel" looks for "low" among the direct
    // children, then "MenuPanel" among the children of that one. An empty path returns this
    // object.
    while (!path.empty() && current != nullptr) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) {
            continue;  // "a//b" and a trailing "/" are forgiven
        }
        const SceneObject* next = nullptr;
        for (const auto& child : current->_children) {
            // The first child of that name is followed and the others are not tried, even if the
            // rest of the path exists only below a later one.
            if (child->_name == part) {
                next = child.get();
                break;
            }
        }
        current = next;
    }
    return const_cast<SceneObject*>(current);
}

// Depth first, so a match deep under the first child comes before a direct child further on.
// Inactive objects are found too.
SceneObject* SceneObject::FindInDescendants(std::string_view name, bool includeSelf) const {
    if (includeSelf && _name == name) {
        return const_cast<SceneObject*>(this);
    }
    for (const auto& child : _children) {
        if (SceneObject* found = child->FindInDescendants(name, true)) {
            return found;
        }
    }
    return nullptr;
}

std::string SceneObject::Path() const {
    std::string path = _name;
    // Walks upwards and puts each ancestor's name in front, so the root's name comes first:
    // "MainPanel/low/MenuPanel".
    for (const SceneObject* o = _parent; o != nullptr; o = o->_parent) {
        path = o->_name + "/" + path;
    }
    return path;
}

// ---- components ---------------------------------------------------------------------------------

Component* SceneObject::GetComponentByTypeName(std::string_view typeName) const {
    if (_transform->TypeName() == typeName) {
        return _transform.get();
    }
    for (const auto& c : _components) {
        if (!c->_bDestroyed && c->TypeName() == typeName) {
            return c.get();
        }
    }
    return nullptr;
}

std::vector<Component*> SceneObject::Components() const {
    std::vector<Component*> out;
    out.reserve(_components.size());
    for (const auto& c : _components) {
        // Skips components that are already marked destroyed but still in the list while their
        // hooks finish. The transform is not part of the result.
        if (!c->_bDestroyed) {
            out.push_back(c.get());
        }
    }
    return out;
}

bool SceneObject::SendMessage(std::string_view method, std::string_view argument) {
    bool received = false;
    Ref<SceneObject> self(this);
    for (Component* c : Components()) {
        Ref<Component> guard(c);
        if (!self || !guard) {
            break;
        }
        // The call stands left of the ||, so it is made even when an earlier component has already
        // answered.
        received = c->InvokeMethod(method, argument) || received;
    }
    if (!received) {
        Log::Warn("CORE: SendMessage '{}' has no receiver on '{}'", method, _name);
    }
    return received;
}

bool SceneObject::BroadcastMessage(std::string_view method, std::string_view argument) {
    // An inactive object stops the message for its whole subtree. Unlike SendMessage, finding no
    // receiver gives no warning.
    if (!_bActiveInHierarchy) {
        return false;
    }
    bool received = false;
    for (Component* c : Components()) {
        received = c->InvokeMethod(method, argument) || received;
    }
    // The object's own components get the message before its children do, and the result is true
    // if at least one component in the active part of the tree handled it.
    for (SceneObject* child : Children()) {
        received = child->BroadcastMessage(method, argument) || received;
    }
    return received;
}

}  // namespace engine
