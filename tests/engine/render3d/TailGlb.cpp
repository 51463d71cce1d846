/*
 * Builds a complete binary glTF in memory: a skinned tail with one or two materials, a straight
 * chain of bones and an animation that bends it. The geometry comes from MakeTailMesh and is
 * mirrored into glTF's axes, then TestGlb collects the binary data and the JSON. Entries refer to
 * each other by index, so the order in which nodes, images and samplers are added is part of the
 * result.
 */
#include "TailGlb.h"

#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "Scene3dKit.h"
#include "TestGlb.h"
#include "engine/render/ImageEncoding.h"

namespace engine::testing {

namespace {

// glTF's view of the engine's left-handed world: X mirrored.
glm::vec3 Mirror(glm::vec3 v) { return {-v.x, v.y, v.z}; }

// Stores the texture as an embedded PNG and returns its index in "textures", which is what a
// material refers to, not the image index. Every texture uses sampler 0, which WriteTailGlb
// defines.
int AddImage(TestGlb& glb, const Texture& texture) {
    const std::vector<uint8_t> png = EncodePng(texture);
    const int view = glb.AddView(png.data(), png.size());
    glb.gltf["images"].push_back({{"bufferView", view}, {"mimeType", "image/png"}});
    const int image = static_cast<int>(glb.gltf["images"].size()) - 1;
    glb.gltf["textures"].push_back({{"source", image}, {"sampler", 0}});
    return static_cast<int>(glb.gltf["textures"].size()) - 1;
}

}  // namespace

// desc.bones must be at least 1, because the root node and the skin both name node 2, the first
// bone.
std::vector<std::uint8_t> WriteTailGlb(const TailGlbDesc& desc) {
    const MeshPtr mesh =
        MakeTailMesh(desc.bones, desc.segment, desc.radius, desc.rings, desc.sides);
    TestGlb glb;
    std::vector<float> positions, normals, uvs, weights;
    std::vector<uint16_t> joints;
    for (size_t v = 0; v < mesh->VertexCount(); ++v) {
        const glm::vec3 p = Mirror(mesh->Positions()[v]);
        const glm::vec3 n = Mirror(mesh->Normals()[v]);
        positions.insert(positions.end(), {p.x, p.y, p.z});
        normals.insert(normals.end(), {n.x, n.y, n.z});
        // glTF's v runs down the picture.
        uvs.insert(uvs.end(), {mesh->Uv0()[v].x, 1.0f - mesh->Uv0()[v].y});
        const glm::u16vec4 j = mesh->Joints()[v];
        joints.insert(joints.end(), {j.x, j.y, j.z, j.w});
        const glm::vec4 w = mesh->Weights()[v];
        weights.insert(weights.end(), {w.x, w.y, w.z, w.w});
    }
    const int position = glb.AddFloats(positions, "VEC3", 3);
    // The seeds lie far outside any tail, so the first vertex replaces both. glTF requires min and
    // max on the POSITION accessor, and they are taken from the mirrored positions that are
    // actually stored.
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (size_t i = 0; i < positions.size(); i += 3) {
        const glm::vec3 p(positions[i], positions[i + 1], positions[i + 2]);
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    glb.gltf["accessors"][position]["min"] = {lo.x, lo.y, lo.z};
    glb.gltf["accessors"][position]["max"] = {hi.x, hi.y, hi.z};
    // Written once and shared by all primitives; the parts differ only in their indices and
    // material.
    const nlohmann::json attributes = {{"POSITION", position},
                                       {"NORMAL", glb.AddFloats(normals, "VEC3", 3)},
                                       {"TEXCOORD_0", glb.AddFloats(uvs, "VEC2", 2)},
                                       {"JOINTS_0", glb.AddUShort4(joints)},
                                       {"WEIGHTS_0", glb.AddFloats(weights, "VEC4", 4)}};

    // The outermost braces make a list with one object in it. Without them nlohmann::json would
    // build a plain object, and sampler index 0 would have nothing to point to.
    glb.gltf["samplers"] = {{{"magFilter", 9729}, {"minFilter", 9987}}};
    const std::vector<uint32_t>& indices = mesh->Indices();
    // No textures still gives one part, and more than two give two parts, leaving the extra
    // textures unused.
    const size_t parts = std::max<size_t>(1, std::min<size_t>(2, desc.textures.size()));
    // Whole triangles per part.
    const size_t split = indices.size() / 3 / parts * 3;
    nlohmann::json primitives = nlohmann::json::array();
    for (size_t part = 0; part < parts; ++part) {
        const auto begin = indices.begin() + static_cast<long>(part * split);
        // The last part runs to the end, so an odd triangle is not lost. With 7 triangles in two
        // parts, split is 21 / 3 / 2 * 3 = 9 indices: the first part gets 3 triangles and the
        // second gets 4.
        const auto end = part + 1 == parts ? indices.end() : begin + static_cast<long>(split);
        nlohmann::json material = {
            {"name", "skin" + std::to_string(part)},
            {"pbrMetallicRoughness", {{"metallicFactor", 0.0f}, {"roughnessFactor", 0.3f}}}};
        if (part < desc.textures.size()) {
            material["pbrMetallicRoughness"]["baseColorTexture"] = {
                {"index", AddImage(glb, *desc.textures[part])}};
        }
        glb.gltf["materials"].push_back(material);
        primitives.push_back({{"attributes", attributes},
                              {"indices", glb.AddIndices({begin, end})},
                              {"material", part}});
    }
    glb.gltf["meshes"] = {{{"name", "tail"}, {"primitives", primitives}}};

    // Nodes: 0 the root, 1 the skinned mesh, 2.. the bone chain.
    glb.AddNode({{"name", "Tail"}, {"children", {1, 2}}});
    glb.AddNode({{"name", "TailMesh"}, {"mesh", 0}, {"skin", 0}});
    std::vector<float> inverseBind;
    nlohmann::json jointNodes = nlohmann::json::array();
    // Bone b is node 2 + b, so its child is node 3 + b. With three bones the chain is 2, 3, 4, and
    // the last has no children. Adding another node before this loop would shift these numbers.
    for (int b = 0; b < desc.bones; ++b) {
        nlohmann::json node = {{"name", "bone" + std::to_string(b)}};
        if (b > 0) {
            node["translation"] = {0.0f, desc.segment, 0.0f};
        }
        if (b + 1 < desc.bones) {
            node["children"] = {3 + b};
        }
        jointNodes.push_back(glb.AddNode(node));
        // At rest bone b sits at y = segment * b, and the inverse bind matrix moves it back to the
        // origin: for a segment of 0.5, bone 3 gets -1.5. The bones lie on x = 0 without rotation,
        // so mirroring does not affect them.
        const glm::mat4 ibm =
            glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, -desc.segment * b, 0.0f));
        inverseBind.insert(inverseBind.end(), glm::value_ptr(ibm), glm::value_ptr(ibm) + 16);
    }
    glb.gltf["skins"] = {{{"joints", jointNodes},
                          {"skeleton", 2},
                          {"inverseBindMatrices", glb.AddFloats(inverseBind, "MAT4", 16)}}};
    glb.gltf["scenes"] = {{{"nodes", {0}}}};
    glb.gltf["scene"] = 0;

    // "daiji": every bone but the first turns about Z to `bend` and back. Mirroring X turns
    // the angle round.
    const int times = glb.AddFloats({0.0f, 1.0f, 2.0f}, "SCALAR", 1);
    // A quaternion holds half the angle. For a bend of 60 degrees, half is -30 degrees, and the
    // middle key becomes z = -0.5, w = 0.866 between two identity keys.
    const float half = glm::radians(-desc.bend) * 0.5f;
    const int values =
        glb.AddFloats({0, 0, 0, 1, 0, 0, std::sin(half), std::cos(half), 0, 0, 0, 1}, "VEC4", 4);
    // Explicit arrays, so a tail with a single bone writes empty lists and not null.
    nlohmann::json samplers = nlohmann::json::array(), channels = nlohmann::json::array();
    for (int b = 1; b < desc.bones; ++b) {
        samplers.push_back({{"input", times}, {"output", values}, {"interpolation", "LINEAR"}});
        // Samplers count from 0 but the turning bones from 1: bone 1 uses sampler 0 and node 3.
        // Each rotation is relative to the parent bone, so the bends add up along the tail.
        channels.push_back(
            {{"sampler", b - 1}, {"target", {{"node", 2 + b}, {"path", "rotation"}}}});
    }
    glb.gltf["animations"] = {{{"name", "daiji"}, {"samplers", samplers}, {"channels", channels}}};
    return glb.Bytes();
}

}  // namespace engine::testing
