// The model screen as the function panels and scene behaviours reach it: through the controller,
// none while no model screen is open (a behaviour on a scene shown elsewhere does nothing).
//
// Main thread only.
#pragma once

#include "src/app/GameManager.h"
#include "src/model/ModelPanel.h"

namespace orvella {

inline ModelPanel* CurrentModelScreen() {
    return dynamic_cast<ModelPanel*>(GameManager::Instance().GetModelPanel());
}

}  // namespace orvella
