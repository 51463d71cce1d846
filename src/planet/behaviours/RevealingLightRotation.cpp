/*
 * Stores the rotation at start and writes it back in every LateUpdate, cancelling turns made
 * during Update.
 */
#include "src/planet/behaviours/RevealingLightRotation.h"

#include "engine/core/Transform.h"

namespace orvella {

void RevealingLightRotation::Start() { initRotation = GetTransform().Rotation(); }

void RevealingLightRotation::LateUpdate() { GetTransform().SetRotation(initRotation); }

}  // namespace orvella
