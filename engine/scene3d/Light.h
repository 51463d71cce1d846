// Light: a directional light (shines along its object's Forward()) or a point light (from its
// position, fading out at `range`). The drawing side uses the enabled lights of active objects
// whose layer the light's culling mask holds.
//
// Cookie: a texture that masks the light. For a directional light it is projected along the
// light's direction and repeats every `cookieSize` world units; for a point light it is ignored.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/Texture.h"
#include "engine/core/Component.h"

namespace engine {

class Scene;

enum class LightType : std::uint8_t { Directional, Point };

class Light : public Component {
    ORVELLA_COMPONENT(Light)

public:
    // The drawing side uses at most this many lights per frame (directional ones first, then the
    // brightest point lights).
    static constexpr std::size_t MAX_LIGHTS = 8;

    Light() = default;

    // The lights that shine in `scene` now: enabled, on active objects.
    static std::vector<Light*> ActiveLights(const Scene& scene);

    LightType type = LightType::Directional;
    glm::vec4 color{1.0f};  // linear RGB, alpha unused
    float intensity = 1.0f;
    float range = 10.0f;  // point lights
    TexturePtr cookie;
    float cookieSize = 10.0f;
    std::uint32_t cullingMask = 0xFFFFFFFFu;

    // World direction the light shines in (directional), its Forward().
    glm::vec3 Direction() const;
    glm::vec3 Position() const;
};

}  // namespace engine
