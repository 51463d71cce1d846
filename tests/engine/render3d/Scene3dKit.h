// Scenes built in code for the 3D drawing tests and benchmarks: generated textures, a sky, a
// ground, a bendable skinned tail (a tube on a chain of bones) and a spark emitter.
#pragma once

#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/Texture.h"
#include "engine/core/Scene.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Material.h"
#include "engine/scene3d/Mesh.h"
#include "engine/scene3d/ParticleSystem.h"
#include "engine/scene3d/SkinnedMeshRenderer.h"

namespace engine::testing {

// A texture of `width` × `height` whose pixel (x, y from the top) is `colour(x, y)`.
TexturePtr MakeTexture(int width, int height,
                       const std::function<glm::u8vec4(int x, int y)>& colour);
TexturePtr MakeChecker(int size, int cells, glm::u8vec4 a, glm::u8vec4 b);

// A panoramic sky: deep blue at the top through light blue to a warm horizon, green below.
MaterialPtr MakeSkyMaterial();

Camera* AddCamera(Scene& scene, const glm::vec3& position, const glm::vec3& lookAt);

struct Tail {
    SceneObject* object = nullptr;
    SkinnedMeshRenderer* renderer = nullptr;
    std::vector<SceneObject*> bones;  // root first; each one segment up (+Y) from the last
    float segment = 0.0f;
    // The tip in world space (the last bone's far end).
    glm::vec3 Tip() const;
    // Turns every bone by `degrees` about Z: the tail curls to the -X side for positive angles.
    void Bend(float degrees);
};

// A tube of `rings` × `sides` quads along +Y (height = bones × segment), each vertex weighted
// to the two nearest bones.
MeshPtr MakeTailMesh(int bones, float segment, float radius, int rings, int sides);
Tail AddTail(Scene& scene, const glm::vec3& position, int bones, float segment, float radius,
             int rings, int sides, MaterialPtr material);

ParticleSystem* AddSparks(Scene& scene, const glm::vec3& position);

}  // namespace engine::testing
