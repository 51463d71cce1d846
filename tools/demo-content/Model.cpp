/*
 * Assembles a tree of nodes with their meshes, materials and textures, and builds the key lists
 * that animate them. Nodes, materials and textures are referred to by their index in the model's
 * vectors, which the Add methods return, so entries must not be removed or reordered afterwards.
 * The tree stores children only; Parent searches for the way up and WorldMatrix relies on it.
 */
#include "tools/demo-content/Model.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

#include <algorithm>

namespace orvella {

// Takes the last key time of each channel, so times must be in ascending order. Without keys the
// length is 0.
float Animation::Length() const {
    float len = 0.0f;
    for (const auto& c : channels)
        if (!c.times.empty()) len = std::max(len, c.times.back());
    return len;
}

// The root has to be the first node, because Root() always answers 0.
Model::Model(std::string rootName) {
    Node root;
    root.name = std::move(rootName);
    nodes.push_back(std::move(root));
}

int Model::AddNode(int parent, const std::string& name, glm::vec3 t, glm::vec3 eulerDeg,
                   glm::vec3 s) {
    Node n;
    n.name = name;
    n.translation = t;
    n.rotation = EulerQuat(eulerDeg);
    n.scale = s;
    nodes.push_back(std::move(n));
    const int id = static_cast<int>(nodes.size()) - 1;
    // The parent is looked up only after the push_back, which may move the vector's storage;
    // parent must be an existing index.
    nodes[parent].children.push_back(id);
    return id;
}

int Model::AddMaterial(const std::string& name, glm::vec4 color, float roughness, float metallic) {
    Material m;
    m.name = name;
    m.color = color;
    m.roughness = roughness;
    m.metallic = metallic;
    materials.push_back(m);
    return static_cast<int>(materials.size()) - 1;
}

int Model::AddTexture(const std::string& name, Image image) {
    textures.push_back(Texture{name, std::move(image)});
    return static_cast<int>(textures.size()) - 1;
}

void Model::AddMesh(int node, const Mesh& mesh, int material) {
    nodes[node].primitives.push_back(Primitive{mesh, material});
}

int Model::Find(const std::string& name) const {
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

int Model::Parent(int node) const {
    for (size_t i = 0; i < nodes.size(); ++i)
        for (int c : nodes[i].children)
            if (c == node) return static_cast<int>(i);
    return -1;
}

glm::mat4 Model::LocalMatrix(int node) const {
    const Node& n = nodes[node];
    return glm::translate(glm::mat4(1.0f), n.translation) * glm::mat4_cast(n.rotation) *
           glm::scale(glm::mat4(1.0f), n.scale);
}

glm::mat4 Model::WorldMatrix(int node) const {
    glm::mat4 m = LocalMatrix(node);
    // Each ancestor is multiplied on the left until Parent returns -1 at the root. Every step
    // scans all nodes.
    for (int p = Parent(node); p >= 0; p = Parent(p)) m = LocalMatrix(p) * m;
    return m;
}

glm::quat EulerQuat(glm::vec3 eulerDeg) {
    const glm::vec3 r = glm::radians(eulerDeg);
    return glm::normalize(glm::quat_cast(glm::eulerAngleYXZ(r.y, r.x, r.z)));
}

Channel RotationKeys(int node, const std::vector<float>& times,
                     const std::vector<glm::vec3>& eulerDeg, glm::quat base) {
    Channel c;
    c.node = node;
    c.path = AnimPath::Rotation;
    c.times = times;
    glm::quat prev(1, 0, 0, 0);
    for (size_t i = 0; i < eulerDeg.size(); ++i) {
        // base on the left means the key's own rotation acts first, within the frame that base
        // sets up.
        glm::quat q = glm::normalize(base * EulerQuat(eulerDeg[i]));
        // Keep neighbouring keys in the same hemisphere so interpolation takes the short way.
        if (i > 0 && glm::dot(q, prev) < 0.0f) q = -q;
        prev = q;
        // The channel stores x, y, z, w, whereas glm's quaternion constructor takes w first.
        c.values.emplace_back(q.x, q.y, q.z, q.w);
    }
    return c;
}

Channel TranslationKeys(int node, const std::vector<float>& times,
                        const std::vector<glm::vec3>& values) {
    Channel c;
    c.node = node;
    c.path = AnimPath::Translation;
    c.times = times;
    for (const auto& v : values) c.values.emplace_back(v, 0.0f);
    return c;
}

Channel ScaleKeys(int node, const std::vector<float>& times, const std::vector<glm::vec3>& values) {
    Channel c = TranslationKeys(node, times, values);
    c.path = AnimPath::Scale;
    return c;
}

}  // namespace orvella
