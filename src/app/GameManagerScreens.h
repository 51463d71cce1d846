// The full screens the application controller opens on the low layer besides the menu: what it
// calls on them. The model screen ("prefabs/ModelPanel") and the AR model screen
// ("prefabs/ARModelPanel") carry a component derived from these on their template's root; the
// controller finds it there, so the screens' own modules only derive and register their type.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"

namespace orvella {

class ModelPanelBase : public engine::Component {
    ORVELLA_COMPONENT(ModelPanelBase)

public:
    // Loads the model `modelId` of the current course; `ready` runs once its scenes are ready.
    virtual void Init(const std::string& modelId, std::function<void()> ready) = 0;
    // Closes every open function panel (the rest reminder interrupts them).
    virtual void CloseAllFunctions() {}
};

class ARModelPanelBase : public engine::Component {
    ORVELLA_COMPONENT(ARModelPanelBase)

public:
    virtual void Init(const std::string& arId) = 0;
};

}  // namespace orvella
