// Masks clip what their children draw (and where pointers reach them).
// - Mask: clips to the shape of the Graphic on the same object through the stencil buffer;
//   showMaskGraphic false hides that graphic itself.
// - RectMask2D: clips to its rect with a scissor rectangle (cheaper; axis-aligned only).
#pragma once

#include "engine/core/Component.h"

namespace engine {

class Mask : public Component {
    ORVELLA_COMPONENT(Mask)

public:
    bool showMaskGraphic = true;
};

class RectMask2D : public Component {
    ORVELLA_COMPONENT(RectMask2D)
};

}  // namespace engine
