/*
 * Registers the three planet component types in one go, with two of the camera manager's public
 * fields available by name.
 */
#include "src/planet/PlanetComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "src/planet/PlanetCamManager.h"
#include "src/planet/PlanetPanel.h"
#include "src/planet/RelativePanel.h"

namespace orvella {

void RegisterPlanetComponents(engine::ComponentRegistry& r) {
    // The camera manager is registered first and stands for all three.
    if (r.Find(PlanetCamManager::kTypeName) != nullptr) return;
    r.Register<PlanetCamManager>()
        .Field("f_TargetViewOffset", &PlanetCamManager::f_TargetViewOffset)
        .Field("b_CanTargetView", &PlanetCamManager::b_CanTargetView);
    r.Register<PlanetPanel>();
    r.Register<RelativePanel>();
}

}  // namespace orvella
