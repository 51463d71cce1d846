// The find-or-make rule shared by PersistentSingleton and ComponentSingleton. Internal.
#pragma once

#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "src/app/detail/SingletonHost.h"

namespace orvella::detail {

template <typename T, bool PERSISTENT>
class SceneSingleton : public engine::Component {
public:
    // The instance: the remembered one while it lives; else the first active T in the scene;
    // else a new object named after T with a T added. Persistent instances have their object
    // kept across scene changes from the first access on.
    static T& Instance() {
        T* instance = _instance.Get();
        if (instance == nullptr) {
            static_assert(T::kTypeName != engine::Component::kTypeName,
                          "put ORVELLA_COMPONENT(ClassName) in the class body");
            engine::Scene* scene = engine::Scene::Active();
            instance = scene != nullptr ? scene->FindObjectOfType<T>() : nullptr;
            if (instance == nullptr) {
                instance = MakeSingletonObject(T::kTypeName).template AddComponent<T>();
            }
            _instance = instance;
        }
        AdoptIntoScene(instance->GetSceneObject());
        if constexpr (PERSISTENT) {
            MarkRootPersistent(instance->GetSceneObject());
        }
        return *instance;
    }

    // Whether an instance lives now, without making one.
    static bool HasInstance() { return static_cast<bool>(_instance); }

private:
    static inline engine::Ref<T> _instance;
};

}  // namespace orvella::detail
