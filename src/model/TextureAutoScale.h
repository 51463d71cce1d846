// TextureAutoScale: a full-screen picture (a scene's painted backdrop on the UI) that covers the
// screen whatever its shape — when enabled its rectangle's size is scaled by
// max(screen width / width, screen height / height), keeping the picture's proportions.
//
// Main thread only.
#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Component.h"

namespace orvella {

class TextureAutoScale : public engine::Component {
    ORVELLA_COMPONENT(TextureAutoScale)

public:
    // The size that covers `screen` with the proportions of `size`; `size` when it is empty.
    static glm::vec2 CoverSize(glm::vec2 size, glm::vec2 screen);

protected:
    void OnEnable() override;
};

}  // namespace orvella
