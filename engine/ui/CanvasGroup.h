// CanvasGroup: alpha, interactivity and ray-cast blocking for a whole subtree. Alphas multiply
// down the hierarchy; a group with ignoreParentGroups starts afresh. interactable false makes
// every selectable below non-interactable; blocksRaycasts false lets pointers pass through all
// graphics below it.
#pragma once

#include "engine/core/Component.h"

namespace engine {

class SceneObject;

class CanvasGroup : public Component {
    ORVELLA_COMPONENT(CanvasGroup)

public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    float Alpha() const { return alpha; }
    void SetAlpha(float a) { alpha = a; }
};

// What the groups above (and on) an object say.
struct GroupState {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};
GroupState GroupStateOf(const SceneObject& object);

}  // namespace engine
