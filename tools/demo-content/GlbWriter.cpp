/*
 * Turns a Model into the bytes of one .glb: a JSON chunk that describes the scene and a binary
 * chunk with vertices, indices, PNG pictures and animation keys. Builder collects the binary bytes
 * and returns view and accessor numbers, which WriteGlb puts into the JSON as it walks nodes,
 * materials, textures, animations and lights. Those numbers are positions in arrays that are just
 * appended to, so a reference stays right once it is made. The buffer, view and accessor lists go
 * into the JSON after the last addition, and the headers follow when both chunks have their final
 * padded length.
 */
#include "tools/demo-content/GlbWriter.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <limits>

namespace orvella {
namespace {

using nlohmann::json;

// glTF writes component types and buffer targets as OpenGL enum numbers, so these values are part
// of the file format.
constexpr int FLOAT = 5126;
constexpr int UINT32 = 5125;
constexpr int ARRAY_BUFFER = 34962;
constexpr int ELEMENT_ARRAY_BUFFER = 34963;

class Builder {
public:
    // Copies bytes to the end of the buffer and returns the new view's index. The start is first
    // padded to a multiple of 4, because glTF wants float and 32-bit accessors aligned: with 6
    // bytes stored, two zeros are added and the view starts at 8. The offset must be read after
    // the padding and before the copy.
    int AddView(const void* data, size_t bytes, int target) {
        while (_bin.size() % 4) _bin.push_back(0);
        json view = {{"buffer", 0}, {"byteOffset", _bin.size()}, {"byteLength", bytes}};
        // A target of 0 leaves the field out. WriteGlb passes 0 for pictures and animation keys,
        // which are not vertex or index buffers.
        if (target) view["target"] = target;
        const auto* p = static_cast<const std::uint8_t*>(data);
        _bin.insert(_bin.end(), p, p + bytes);
        views.push_back(view);
        return static_cast<int>(views.size()) - 1;
    }

    // Stores a flat float array as elements of comps values: 12 floats with comps 3 become 4 VEC3
    // elements. comps must be 1 to 4, since it divides the size and indexes kTypes.
    int AddAccessor(const std::vector<float>& data, int comps, int target, bool minMax) {
        const int view = AddView(data.data(), data.size() * sizeof(float), target);
        static const char* kTypes[] = {"", "SCALAR", "VEC2", "VEC3", "VEC4"};
        json acc = {{"bufferView", view},
                    {"componentType", FLOAT},
                    {"count", data.size() / comps},
                    {"type", kTypes[comps]}};
        // glTF requires min and max for POSITION and for animation times, so those calls pass
        // true. i % comps sorts the flat values back into their components.
        if (minMax) {
            std::vector<float> mn(comps, std::numeric_limits<float>::max());
            std::vector<float> mx(comps, -std::numeric_limits<float>::max());
            for (size_t i = 0; i < data.size(); ++i) {
                mn[i % comps] = std::min(mn[i % comps], data[i]);
                mx[i % comps] = std::max(mx[i % comps], data[i]);
            }
            acc["min"] = mn;
            acc["max"] = mx;
        }
        accessors.push_back(acc);
        return static_cast<int>(accessors.size()) - 1;
    }

    // Indices are written as 32-bit whatever the mesh size, so a primitive may have more than
    // 65535 vertices.
    int AddIndices(const std::vector<std::uint32_t>& idx) {
        const int view = AddView(idx.data(), idx.size() * 4, ELEMENT_ARRAY_BUFFER);
        accessors.push_back({{"bufferView", view},
                             {"componentType", UINT32},
                             {"count", idx.size()},
                             {"type", "SCALAR"}});
        return static_cast<int>(accessors.size()) - 1;
    }

    std::vector<std::uint8_t>& Bin() { return _bin; }

    json views = json::array();
    json accessors = json::array();

private:
    std::vector<std::uint8_t> _bin;
};

json Vec(glm::vec3 v) { return json::array({v.x, v.y, v.z}); }

// Shifting writes the low byte first on any host, as GLB demands: 0x46546C67 comes out as 67 6C 54
// 46, the letters "glTF".
void AppendU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

// Nodes, materials, textures and lights are written in the order of the model's vectors with none
// skipped, so the indices stored in the model (children, channel nodes, material and texture
// numbers) go into the JSON unchanged. Leaving an entry out would shift the ones after it.
std::vector<std::uint8_t> WriteGlb(const Model& model) {
    Builder b;
    json gltf;
    gltf["asset"] = {{"version", "2.0"}, {"generator", "orvella-demo-content"}};
    gltf["scene"] = 0;
    json scene = {{"nodes", json::array({0})}};
    if (!model.sceneExtras.is_null()) scene["extras"] = model.sceneExtras;
    gltf["scenes"] = json::array({scene});

    json nodes = json::array();
    json meshes = json::array();
    for (const auto& n : model.nodes) {
        json jn = {{"name", n.name}};
        // Values equal to glTF's defaults (zero translation, identity rotation, unit scale) are
        // left out, and a reader fills them in again. glm's quaternion constructor takes w first,
        // while glTF stores x, y, z, w.
        if (n.translation != glm::vec3(0.0f)) jn["translation"] = Vec(n.translation);
        if (n.rotation != glm::quat(1, 0, 0, 0))
            jn["rotation"] = {n.rotation.x, n.rotation.y, n.rotation.z, n.rotation.w};
        if (n.scale != glm::vec3(1.0f)) jn["scale"] = Vec(n.scale);
        if (!n.children.empty()) jn["children"] = n.children;
        if (!n.extras.is_null()) jn["extras"] = n.extras;
        if (n.light >= 0) jn["extensions"]["KHR_lights_punctual"]["light"] = n.light;
        // A node without primitives gets no mesh, since glTF does not allow an empty primitive
        // list. Mesh numbers therefore differ from node numbers and are taken from the size of
        // meshes after the push.
        if (!n.primitives.empty()) {
            json prims = json::array();
            for (const auto& p : n.primitives) {
                std::vector<float> pos, nrm, uv;
                for (const auto& v : p.mesh.vertices) {
                    pos.insert(pos.end(), {v.position.x, v.position.y, v.position.z});
                    nrm.insert(nrm.end(), {v.normal.x, v.normal.y, v.normal.z});
                    uv.insert(uv.end(), {v.uv.x, v.uv.y});
                }
                // Members of a braced list are evaluated from left to right, so positions, normals
                // and uvs enter the buffer in a fixed order and the output bytes stay the same
                // from run to run.
                json attrs = {{"POSITION", b.AddAccessor(pos, 3, ARRAY_BUFFER, true)},
                              {"NORMAL", b.AddAccessor(nrm, 3, ARRAY_BUFFER, false)},
                              {"TEXCOORD_0", b.AddAccessor(uv, 2, ARRAY_BUFFER, false)}};
                prims.push_back({{"attributes", attrs},
                                 {"indices", b.AddIndices(p.mesh.indices)},
                                 {"material", p.material},
                                 {"mode", 4}});
            }
            meshes.push_back({{"name", n.name}, {"primitives", prims}});
            jn["mesh"] = meshes.size() - 1;
        }
        nodes.push_back(jn);
    }
    gltf["nodes"] = nodes;
    if (!meshes.empty()) gltf["meshes"] = meshes;

    json mats = json::array();
    for (const auto& m : model.materials) {
        json pbr = {{"baseColorFactor", {m.color.r, m.color.g, m.color.b, m.color.a}},
                    {"metallicFactor", m.metallic},
                    {"roughnessFactor", m.roughness}};
        if (m.texture >= 0) pbr["baseColorTexture"] = {{"index", m.texture}};
        json jm = {{"name", m.name}, {"pbrMetallicRoughness", pbr}};
        if (m.emissive != glm::vec3(0.0f)) jm["emissiveFactor"] = Vec(m.emissive);
        if (m.doubleSided) jm["doubleSided"] = true;
        if (m.color.a < 1.0f) jm["alphaMode"] = "BLEND";
        if (!m.shader.empty()) jm["extras"]["shader"] = m.shader;
        for (const auto& [property, texture] : m.extraTextures)
            jm["extras"]["textures"][property] = texture;
        mats.push_back(jm);
    }
    if (!mats.empty()) gltf["materials"] = mats;

    if (!model.textures.empty()) {
        json images = json::array(), textures = json::array();
        for (size_t i = 0; i < model.textures.size(); ++i) {
            const auto& t = model.textures[i];
            const std::vector<std::uint8_t> png = EncodePng(t.image);
            const int view = b.AddView(png.data(), png.size(), 0);
            images.push_back({{"name", t.name}, {"bufferView", view}, {"mimeType", "image/png"}});
            // One image and one texture are pushed per model texture, so source i and the
            // material's texture index mean the same picture. They share sampler 0.
            textures.push_back({{"source", i}, {"sampler", 0}});
        }
        gltf["images"] = images;
        gltf["textures"] = textures;
        gltf["samplers"] = json::array(
            {{{"magFilter", 9729}, {"minFilter", 9987}, {"wrapS", 10497}, {"wrapT", 10497}}});
    }

    if (!model.animations.empty()) {
        json anims = json::array();
        for (const auto& a : model.animations) {
            json channels = json::array(), samplers = json::array();
            for (const auto& c : a.channels) {
                // Keys are held as vec4. Rotations write four values, translation and scale drop
                // w.
                const int comps = c.path == AnimPath::Rotation ? 4 : 3;
                std::vector<float> out;
                for (const auto& v : c.values)
                    for (int k = 0; k < comps; ++k) out.push_back(v[k]);
                const int in = b.AddAccessor(c.times, 1, 0, true);
                const int outAcc = b.AddAccessor(out, comps, 0, false);
                samplers.push_back(
                    {{"input", in}, {"output", outAcc}, {"interpolation", "LINEAR"}});
                // The order must follow the AnimPath enum, whose value is the index.
                static const char* kPaths[] = {"translation", "rotation", "scale"};
                channels.push_back(
                    {{"sampler", samplers.size() - 1},
                     {"target", {{"node", c.node}, {"path", kPaths[static_cast<int>(c.path)]}}}});
            }
            json ja = {{"name", a.name}, {"channels", channels}, {"samplers", samplers}};
            // glTF has no animation events, so they travel in the animation's extras.
            if (!a.events.empty()) {
                json ev = json::array();
                for (const auto& e : a.events)
                    ev.push_back({{"time", e.time}, {"function", e.function}});
                ja["extras"] = {{"events", ev}};
            }
            anims.push_back(ja);
        }
        gltf["animations"] = anims;
    }

    if (!model.lights.empty()) {
        json lights = json::array();
        for (const auto& l : model.lights) {
            json light = {{"name", l.name},
                          {"type", l.type},
                          {"color", Vec(l.color)},
                          {"intensity", l.intensity}};
            // A range of 0 means no end, which glTF expresses by leaving the field out.
            if (l.range > 0.0f) light["range"] = l.range;
            lights.push_back(std::move(light));
        }
        gltf["extensions"]["KHR_lights_punctual"]["lights"] = lights;
        gltf["extensionsUsed"] = json::array({"KHR_lights_punctual"});
    }

    // The padding comes before byteLength is taken, so the buffer length and the chunk length
    // agree and are multiples of 4.
    auto& bin = b.Bin();
    while (bin.size() % 4) bin.push_back(0);
    if (!bin.empty()) gltf["buffers"] = json::array({{{"byteLength", bin.size()}}});
    if (!b.views.empty()) gltf["bufferViews"] = b.views;
    if (!b.accessors.empty()) gltf["accessors"] = b.accessors;

    // The JSON chunk is padded with spaces, which a parser skips; zero bytes would not be valid
    // JSON. dump() throws if a name is not valid UTF-8.
    std::string text = gltf.dump();
    while (text.size() % 4) text.push_back(' ');

    std::vector<std::uint8_t> out;
    // The file header takes 12 bytes and each chunk header 8. With 100 bytes of JSON and 200 of
    // binary data the total is 12 + 8 + 100 + 8 + 200 = 328. Without binary data the second chunk
    // and its header are left out.
    const std::uint32_t total = 12 + 8 + static_cast<std::uint32_t>(text.size()) +
                                (bin.empty() ? 0 : 8 + static_cast<std::uint32_t>(bin.size()));
    AppendU32(out, 0x46546C67);  // "glTF"
    AppendU32(out, 2);
    AppendU32(out, total);
    AppendU32(out, static_cast<std::uint32_t>(text.size()));
    AppendU32(out, 0x4E4F534A);  // "JSON"
    out.insert(out.end(), text.begin(), text.end());
    if (!bin.empty()) {
        AppendU32(out, static_cast<std::uint32_t>(bin.size()));
        AppendU32(out, 0x004E4942);  // "BIN\0"
        out.insert(out.end(), bin.begin(), bin.end());
    }
    return out;
}

}  // namespace orvella
