// Component: behaviour attached to a SceneObject. Subclasses override the lifecycle hooks they
// need; the scene calls them in this order:
//
//   Awake      once, when the component first is in a scene on an object that is active in the
//              hierarchy (at once in AddComponent for such objects; for a detached or inactive
//              tree when it joins the scene / is activated). Fields a template or Instantiate
//              sets are in place before Awake.
//   OnEnable   after Awake, and each time it becomes enabled and its object active in hierarchy.
//   Start      once, before its first FixedUpdate and Update: at the next phase 3 that finds it
//              active and enabled, or earlier at phase 2 when a fixed step is due (one added
//              during phase 3 or later waits for the next frame).
//   FixedUpdate / Update / LateUpdate   each frame while active and enabled, once started
//              (FixedUpdate 0..n times per frame; see Engine.h for the frame phases).
//   OnDisable  when it stops being enabled-and-active, and before OnDestroy.
//   OnDestroy  once, when the destroy takes effect (end of frame for Destroy()).
//
// Methods callable by name: a component registers named methods taking a text argument
// (RegisterMethod); SceneObject::SendMessage calls them. Host messages and animation events use
// this.
//
// Type name: every component type reports a stable name through TypeName(), used by registries
// that make components from templates. Put ORVELLA_COMPONENT(ClassName) in the class body.
//
// Cloning: Instantiate copies a component with its copy constructor when the type has one
// (registered by AddComponent<T>); other types override Clone(). After the whole hierarchy was
// copied, OnCloned() lets a component re-point Refs into the copy.
//
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

class CloneMap;
class Scene;
class SceneObject;
class Time;
class Transform;

#define ORVELLA_COMPONENT(ClassName)                                 \
public:                                                              \
    static constexpr std::string_view kTypeName = #ClassName;        \
    std::string_view TypeName() const override { return kTypeName; } \
                                                                     \
private:

class Component : public Object {
public:
    static constexpr std::string_view kTypeName = "Component";

    Component() = default;
    // Copies hold the settings (enabled flag and the subclass's fields), not the attachment,
    // registered methods or coroutines.
    Component(const Component& other);
    Component& operator=(const Component&) = delete;
    ~Component() override;

    virtual std::string_view TypeName() const { return kTypeName; }

    SceneObject& GetSceneObject() const { return *_owner; }
    Transform& GetTransform() const;
    // The scene the object is in, or nullptr while the tree is detached.
    Scene* GetScene() const;
    // The scene's clock (a clock at zero while the tree is detached).
    const Time& GetTime() const;

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, in a scene.
    bool IsActiveAndEnabled() const;
    // Destroy() was called on it or its object; it goes at the end of the frame.
    bool IsDestroyPending() const;

    Ref<Component> GetRef() { return Ref<Component>(this); }

    // Sibling component lookups on the same object (see SceneObject).
    template <typename T>
    T* GetComponent() const;

    // Coroutines: StartCoroutine runs `routine` at once up to its first co_await. It refuses (and
    // logs) when the object is not active in a scene. Returns 0 when refused or already finished.
    CoroutineId StartCoroutine(Coroutine routine);
    void StopCoroutine(CoroutineId id);
    void StopAllCoroutines();

    // Named methods for SendMessage. Registering a name again replaces the earlier method.
    using Method = std::function<void(std::string_view)>;
    void RegisterMethod(std::string name, Method method);
    void RegisterMethod(std::string name, std::function<void()> method);
    void UnregisterMethod(std::string_view name);
    // Calls the method and answers true, or answers false when there is none of that name.
    bool InvokeMethod(std::string_view name, std::string_view argument);
    bool HasMethod(std::string_view name) const;

    // A copy of this component for Instantiate, or nullptr when it cannot be copied (the clone
    // then lacks it, with a warning). The default uses the copy constructor AddComponent<T> found.
    virtual std::unique_ptr<Component> Clone() const;

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // After Instantiate copied the whole hierarchy: re-point Refs to objects of the original
    // hierarchy at their copies (map.Remap(ref)).
    virtual void OnCloned(const CloneMap& map) { (void)map; }
    // Components with a lower order update (and fixed/late update) earlier; equal orders keep the
    // order they were added in. Read once, when the component joins the scene.
    virtual int ExecutionOrder() const { return 0; }

private:
    friend class SceneObject;
    friend class Scene;
    friend class Transform;

    using Cloner = std::unique_ptr<Component> (*)(const Component&);

    struct NamedMethod {
        std::string name;
        Method method;
    };

    SceneObject* _owner = nullptr;
    Cloner _cloner = nullptr;
    std::vector<NamedMethod> _methods;
    std::uint64_t _order = 0;    // when it joined the scene, for a stable update order
    std::size_t _listIndex = 0;  // its slot in the scene's update list
    int _executionOrder = 0;
    bool _enabled = true;
    bool _bAwoken = false;
    bool _bEnabledCalled = false;  // OnEnable ran and OnDisable has not yet
    bool _bStarted = false;
    bool _bInUpdateList = false;
    bool _bDestroyPending = false;
    bool _bDestroyed = false;
};

}  // namespace engine
