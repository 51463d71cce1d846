// A model as the generator builds it before it is written as glTF: nodes with meshes and
// materials, embedded textures, node animations with their events, and per-node extras that carry
// the scene conventions (tag, layer, collider, behaviour components).
#pragma once

#include "tools/demo-content/Image.h"
#include "tools/demo-content/Mesh.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orvella {

struct Material {
    std::string name;
    glm::vec4 color{1.0f};
    float metallic = 0.0f;
    float roughness = 0.8f;
    int texture = -1;  // index into Model::textures, or -1
    glm::vec3 emissive{0.0f};
    bool doubleSided = false;
    std::string shader;  // engine shader name when not the default "Standard"
    // Pictures a shader reads besides the base colour ("_NightTex" of "Custom/NightEarth"):
    // material property and index into Model::textures.
    std::vector<std::pair<std::string, int>> extraTextures;
};

struct Texture {
    std::string name;
    Image image;
};

struct Primitive {
    Mesh mesh;
    int material = 0;
};

struct Node {
    std::string name;
    glm::vec3 translation{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    std::vector<Primitive> primitives;
    std::vector<int> children;
    nlohmann::json extras;  // null when none
    int light = -1;         // index into Model::lights
};

struct Light {
    std::string name;
    std::string type = "directional";  // "directional" or "point"
    glm::vec3 color{1.0f};
    float intensity = 1.0f;
    float range = 0.0f;  // point lights: the distance where they end; 0 for no end
};

enum class AnimPath { Translation, Rotation, Scale };

struct Channel {
    int node = 0;
    AnimPath path = AnimPath::Rotation;
    std::vector<float> times;
    std::vector<glm::vec4> values;  // xyz for translation/scale; xyzw quaternion for rotation
};

struct AnimEvent {
    float time = 0.0f;
    std::string function;
};

struct Animation {
    std::string name;
    std::vector<Channel> channels;
    std::vector<AnimEvent> events;
    float Length() const;
};

class Model {
public:
    explicit Model(std::string rootName);

    int Root() const { return 0; }
    int AddNode(int parent, const std::string& name, glm::vec3 t = glm::vec3(0.0f),
                glm::vec3 eulerDeg = glm::vec3(0.0f), glm::vec3 s = glm::vec3(1.0f));
    int AddMaterial(const std::string& name, glm::vec4 color, float roughness = 0.75f,
                    float metallic = 0.0f);
    int AddTexture(const std::string& name, Image image);
    void AddMesh(int node, const Mesh& mesh, int material);
    int Find(const std::string& name) const;  // first node of that name, or -1
    // World transform of a node (root at the origin).
    glm::mat4 WorldMatrix(int node) const;
    glm::mat4 LocalMatrix(int node) const;
    int Parent(int node) const;

    std::vector<Node> nodes;
    std::vector<Material> materials;
    std::vector<Texture> textures;
    std::vector<Animation> animations;
    std::vector<Light> lights;
    nlohmann::json sceneExtras;
};

// Euler angles in degrees (yaw Y, then pitch X, then roll Z) to a quaternion.
glm::quat EulerQuat(glm::vec3 eulerDeg);

// Builders for common animation curves on one node.
Channel RotationKeys(int node, const std::vector<float>& times,
                     const std::vector<glm::vec3>& eulerDeg,
                     glm::quat base = glm::quat(1, 0, 0, 0));
Channel TranslationKeys(int node, const std::vector<float>& times,
                        const std::vector<glm::vec3>& values);
Channel ScaleKeys(int node, const std::vector<float>& times, const std::vector<glm::vec3>& values);

}  // namespace orvella
