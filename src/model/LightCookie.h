// LightCookie: an animated light cookie (water caustics, leaves in the wind): the object's
// light shows TextureList[floor(t × FramesPerSec) mod n] at game time t.
//
// Main thread only.
#pragma once

#include <vector>

#include "engine/assets/Texture.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Light;
}

namespace orvella {

class LightCookie : public engine::Component {
    ORVELLA_COMPONENT(LightCookie)

public:
    std::vector<engine::TexturePtr> TextureList;
    int FramesPerSec = 0;

    // The frame shown at `seconds`; -1 without frames.
    static int FrameAt(double seconds, int framesPerSec, std::size_t count);

protected:
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::Light> _light;
};

}  // namespace orvella
