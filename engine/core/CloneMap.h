// CloneMap: while Instantiate copies a hierarchy, the map from each original object and component
// to its copy. Component::OnCloned uses it to re-point Refs that pointed inside the original
// hierarchy; Refs to anything outside stay as they are.
#pragma once

#include <unordered_map>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

class CloneMap {
public:
    void Add(const Object* original, Object* copy) { _map[original] = copy; }

    // The copy of `original`, or nullptr when it is not part of the copied hierarchy.
    Object* Find(const Object* original) const {
        auto it = _map.find(original);
        return it == _map.end() ? nullptr : it->second;
    }

    // `ref` re-pointed at the copy when its target was copied, else unchanged.
    template <typename T>
    Ref<T> Remap(const Ref<T>& ref) const {
        if (T* target = ref.Get()) {
            if (Object* copy = Find(static_cast<const Object*>(target))) {
                return Ref<T>(dynamic_cast<T*>(copy));
            }
        }
        return ref;
    }

private:
    std::unordered_map<const Object*, Object*> _map;
};

}  // namespace engine
