#include "src/model/ObjectRotation.h"

#include "engine/core/Time.h"

namespace orvella {

void ObjectRotation::LateUpdate() {
    const float degrees = planetSpeedRotation * static_cast<float>(GetTime().DeltaTime());
    // About local −up: a positive speed turns the same way round as the content was made for.
    GetTransform().Rotate(glm::vec3(0.0f, -degrees, 0.0f), engine::Space::Self);
}

}  // namespace orvella
