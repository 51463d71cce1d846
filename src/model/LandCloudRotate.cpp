/*
 * Spins its object a little each update: Speed 3 over a 0.02 s frame gives 0.06 degrees.
 */
#include "src/model/LandCloudRotate.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace orvella {

void LandCloudRotate::Update() {
    const float degrees = GetTime().DeltaTime() * static_cast<float>(Speed);
    GetTransform().Rotate(glm::vec3(0.0f, degrees, 0.0f), engine::Space::Self);
}

}  // namespace orvella
