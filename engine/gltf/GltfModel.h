// GltfModel: a parsed glTF 2.0 binary (.glb) as plain data, ready to become scene objects.
// Parsing (ParseGlb) makes it on any thread; BuildGltfHierarchy turns it into objects on the
// main thread, as often as needed: the copies share its meshes, materials, textures and clips.
//
// Everything is already in the engine's conventions: the left-handed world (glTF's X axis is
// mirrored), texture coordinates with (0, 0) at the bottom-left, materials for the engine's
// shaders, animation curves addressed by object path from the model's root.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/anim/AnimationClip.h"
#include "engine/assets/Texture.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/Material.h"
#include "engine/scene3d/Mesh.h"

namespace engine {

enum class GltfColliderType : std::uint8_t { Box, Sphere, Mesh };

// A collider asked for in a node's extras: {"collider": {"type": "box", "center": [x, y, z],
// "size": [x, y, z]}}, {"type": "sphere", "center": …, "radius": r}, {"type": "mesh"}; optional
// "isTrigger": true. Values are in the node's space.
struct GltfCollider {
    GltfColliderType type = GltfColliderType::Box;
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};
    float radius = 0.5f;
    bool bTrigger = false;
};

struct GltfLight {
    std::string name;
    LightType type = LightType::Directional;
    glm::vec4 color{1.0f};
    float intensity = 1.0f;
    float range = 10.0f;
};

struct GltfNode {
    std::string name;
    std::vector<int> children;  // node indices, all valid and each node reached once
    glm::vec3 translation{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    int mesh = -1;
    int skin = -1;
    int light = -1;
    // From the node's extras.
    std::string tag;
    int layer = -1;  // -1: leave the default
    bool bActive = true;
    std::optional<GltfCollider> collider;
    nlohmann::json components;  // array of {"type": …, "fields": {…}} (or the fields inline)
    // {"animator": true}: this node carries an Animator for the animations that move only its
    // own subtree. {"legacyAnimation": {"loop": true, "playAutomatically": true}} (or true):
    // a legacy Animation component instead.
    bool bAnimator = false;
    bool bLegacyAnimation = false;
    bool bLegacyLoop = false;
    bool bLegacyPlayAutomatically = true;
};

struct GltfMesh {
    MeshPtr mesh;
    std::vector<int> materials;  // per sub-mesh; -1: the default material
    int maxJoint = -1;           // the highest joint index any vertex uses
};

struct GltfSkin {
    std::vector<int> joints;  // node indices
    std::vector<glm::mat4> inverseBindMatrices;
    int skeleton = -1;
};

struct GltfModel {
    std::vector<GltfNode> nodes;
    // The nodes of the scene's top level. With exactly one it becomes the model's root object;
    // with more, a root object holds them.
    std::vector<int> roots;
    std::vector<GltfMesh> meshes;
    std::vector<MaterialPtr> materials;
    MaterialPtr defaultMaterial;
    std::vector<TexturePtr> textures;
    std::vector<GltfSkin> skins;
    std::vector<GltfLight> lights;
    std::vector<AnimationClipPtr> clips;
    // Per clip: the node whose object plays it (curve paths are relative to it), or -1 for the
    // root object.
    std::vector<int> clipOwners;
    // The scene's extras as they stand (for example {"background": [r, g, b]}).
    nlohmann::json sceneExtras;
    // What was skipped or repaired, for logs and tests.
    std::vector<std::string> warnings;

    std::size_t TriangleCount() const;
};

}  // namespace engine
