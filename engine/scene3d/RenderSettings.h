// RenderSettings: the scene-wide drawing settings — the sky box, the ambient light and the
// inverted-backface-culling flag used for mirrored drawing. One set for the app (the engine runs
// one scene), reset with Reset() in tests.
//
// Main thread only.
#pragma once

#include <glm/glm.hpp>

#include "engine/scene3d/Material.h"

namespace engine {

class RenderSettings {
public:
    // The sky box material (shader "Skybox"; "_Tex" a cube-cross or panoramic texture, or the
    // six faces "_FrontTex" "_BackTex" "_LeftTex" "_RightTex" "_UpTex" "_DownTex", "_Tint"). Null:
    // no sky box; cameras that clear to the sky box clear to their background colour instead.
    static const MaterialPtr& Skybox();
    static void SetSkybox(MaterialPtr material);

    // Light that reaches every surface (linear RGB).
    static glm::vec4 AmbientLight();
    static void SetAmbientLight(const glm::vec4& color);

    // Swap front and back faces (for drawing through a mirroring matrix).
    static bool InvertCulling();
    static void SetInvertCulling(bool invert);

    static void Reset();
};

}  // namespace engine
