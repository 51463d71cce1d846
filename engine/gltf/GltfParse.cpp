// .glb → GltfModel: container checks, tinygltf for the JSON, our own bounds-checked accessor
// reads, and the conversion into the engine's conventions (see GltfModel.h).
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>

#define GLM_ENABLE_EXPERIMENTAL
#include <fmt/format.h>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>
#include "engine/gltf/detail/TinyGltfConfig.h"

#include "engine/assets/ImageDecode.h"
#include "engine/core/Log.h"
#include "engine/gltf/GltfImport.h"
#include "engine/gltf/detail/GlbContainer.h"
#include "engine/gltf/detail/GltfAccessors.h"
#include "engine/scene3d/SkinnedMeshRenderer.h"

namespace engine {

namespace {

using detail::ReadFloats;
using detail::ReadUInts;
using nlohmann::json;

// ---- handedness ---------------------------------------------------------------------------------
// glTF is right-handed; the engine's world is left-handed. Mirroring X maps one onto the other:
// points and directions negate x, rotations keep their angle about a mirrored axis
// (x, -y, -z, w), matrices are conjugated by the mirror. Triangle order stays: the mirror and
// the camera's own flip cancel, so glTF front faces stay front faces.
glm::vec3 mirror(const glm::vec3& v) { return {-v.x, v.y, v.z}; }
// The quaternion constructor takes w first. Conjugating by the mirror leaves a turn about X as it
// is and reverses turns about Y and Z: a quarter turn of +90° about Y comes out as -90° about Y.
glm::quat mirror(const glm::quat& q) { return glm::quat(q.w, q.x, -q.y, -q.z); }
// The same mapping for a quaternion stored as a plain vector in glTF's x, y, z, w order, which is
// how rotation curves keep their keys.
glm::vec4 mirrorQuatValue(const glm::vec4& q) { return {q.x, -q.y, -q.z, q.w}; }
glm::mat4 mirror(const glm::mat4& m) {
    // The mirror is its own inverse, so s * m * s mirrors a point back, applies m and mirrors the
    // result. A translation of (5, 0, 0) becomes (-5, 0, 0), while a pure scale is unchanged.
    const glm::mat4 s = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f));
    return s * m * s;
}

// Threads besides the caller's that decode a model's pictures.
constexpr std::size_t MAX_DECODE_HELPERS = 3;

// Turns a light node so that its Forward() (+Z) is glTF's light direction (-Z).
const glm::quat HALF_TURN_Y = glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0));

bool allFinite(const std::vector<double>& v) {
    // An empty list passes, so callers test the expected size before they ask this.
    return std::all_of(v.begin(), v.end(), [](double d) { return std::isfinite(d); });
}

json parseExtras(const std::string& text) {
    if (text.empty()) {
        return json();
    }
    // With no callback and exceptions switched off, broken text gives a discarded value instead of
    // a throw. It is turned into null here, so callers need one is_object() test for absent,
    // broken and wrongly typed extras.
    json j = json::parse(text, nullptr, false);
    return j.is_discarded() ? json() : j;
}

// Lookups that answer the fallback for a missing key or a value of another type (json::value
// would throw for the latter).
bool boolOr(const json& j, const char* key, bool fallback) {
    // find() answers end() on anything that is not an object, so `j` may be of any JSON type.
    auto it = j.find(key);
    return it != j.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

std::string stringOr(const json& j, const char* key, const char* fallback) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string(fallback);
}

// Accepts exactly three finite numbers. On failure `out` may already hold some of the new
// components, so use it only after a true answer.
bool readVec3(const json& j, glm::vec3& out) {
    if (!j.is_array() || j.size() != 3) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        if (!j[i].is_number()) {
            return false;
        }
        out[i] = j[i].get<float>();
        // Tested after the conversion, because a number that is fine as a double, such as 1e300,
        // no longer fits a float and turns infinite.
        if (!std::isfinite(out[i])) {
            return false;
        }
    }
    return true;
}

// Gives a usable name for paths and logs: an empty name for node 7 becomes "Node_7", and
// "arm/left" becomes "arm_left". Names are not made unique, so two siblings may end up with the
// same one.
std::string sanitizedName(const std::string& name, const char* kind, std::size_t index) {
    if (name.empty()) {
        return fmt::format("{}_{}", kind, index);
    }
    // '/' separates path levels in lookups; a name must not contain it.
    std::string out = name;
    std::replace(out.begin(), out.end(), '/', '_');
    return out;
}

// ---- tinygltf callbacks -------------------------------------------------------------------------

// Keeps the encoded bytes; the importer decodes them itself (in parallel, with its own checks).
bool keepImageBytes(tinygltf::Image* image, const int, std::string*, std::string*, int, int,
                    const unsigned char* bytes, int size, void*) {
    if (bytes == nullptr || size <= 0) {
        return false;
    }
    // Image::image normally holds decoded pixels. Here it holds the file's encoded bytes, which
    // convertTextures() later hands to DecodeImage(). The bytes are copied because the importer
    // needs them after this callback returns.
    image->image.assign(bytes, bytes + size);
    // Tells tinygltf that the bytes are still in their encoded form and must not be treated as
    // pixels.
    image->as_is = true;
    return true;
}

// These four functions replace tinygltf's file access and are installed by ParseGlb(). They answer
// that nothing exists, leave paths unexpanded and fail reads and writes, so a path named in the
// file does not reach the disk through them.
bool refuseExists(const std::string&, void*) { return false; }
std::string refuseExpand(const std::string& path, void*) { return path; }
bool refuseRead(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
    // The text lands in the loader's error string, which ParseGlb() passes on as the result's
    // error when loading fails.
    if (err != nullptr) {
        *err += "outside file \"" + path + "\" refused: a .glb must carry its own data\n";
    }
    return false;
}
bool refuseWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) {
    return false;
}

// ---- the conversion -----------------------------------------------------------------------------

class Converter {
public:
    // Only references and a view are kept, so the tinygltf model, the output and the name must
    // outlive Run().
    Converter(const tinygltf::Model& gm, GltfModel& out, std::string_view name)
        : _gm(gm), _out(out), _name(name) {}

    // The order matters, since each step checks its indices against what earlier steps produced.
    // Materials look up textures, meshes check material indices, and nodes check meshes, skins and
    // lights. Animations come last because they need the paths, parents and light turns that
    // convertNodes() records.
    void Run() {
        convertTextures();
        convertMaterials();
        convertMeshes();
        convertSkins();
        convertLights();
        convertNodes();
        convertAnimations();
    }

private:
    void warn(std::string text) {
        // Logged first, since the next line moves the text away. Nothing here is locked, so the
        // picture-decoding threads must not call it; convertTextures() warns for them once they
        // have been joined.
        Log::Warn("GLTF: {}: {}", _name, text);
        _out.warnings.push_back(std::move(text));
    }

    template <typename V>
    static bool valid(const V& list, int index) {
        // An absent reference is -1 in tinygltf, so this single test covers both an absent and an
        // out-of-range index.
        return index >= 0 && static_cast<std::size_t>(index) < list.size();
    }

    // ---- textures ---------------------------------------------------------------------------
    void convertTextures() {
        // Decode every picture once, a few at a time in parallel: they are the slow part of a
        // big model.
        std::vector<TexturePtr> images(_gm.images.size());
        // Shared by the decoding threads. Each fetch-and-increment hands out a different index, so
        // a slot of `images` is written by one thread only and needs no lock. The vector must not
        // be resized while they run.
        std::atomic<std::size_t> next{0};
        auto work = [&] {
            for (std::size_t i = next++; i < images.size(); i = next++) {
                const tinygltf::Image& img = _gm.images[i];
                // Left null, so the loop after the join reports it like a picture that failed to
                // decode.
                if (img.image.empty()) {
                    continue;
                }
                const std::string label = fmt::format("{} image {}", _name, i);
                images[i] = DecodeImage(img.image, label);
                if (images[i]) {
                    images[i]->SetName(img.name.empty() ? label : img.name);
                }
            }
        };
        // The calling thread decodes too, so one helper fewer than there are pictures is enough: 1
        // picture starts no thread, 3 start two, and 10 start three for four decoders in all. The
        // test for zero keeps the unsigned subtraction from wrapping round.
        const std::size_t helpers =
            std::min<std::size_t>(images.size() > 0 ? images.size() - 1 : 0, MAX_DECODE_HELPERS);
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < helpers; ++i) {
            try {
                threads.emplace_back(work);
            } catch (const std::system_error&) {
                break;  // no more threads to be had: this one decodes the rest
            }
        }
        // The caller takes part in the same queue. If no helper could be started, this call
        // decodes everything by itself.
        work();
        // Joining must come before `images` is read below. It also makes the helpers' writes
        // visible to this thread, and a joinable std::thread that is destroyed would end the
        // program.
        for (std::thread& t : threads) {
            t.join();
        }
        for (std::size_t i = 0; i < images.size(); ++i) {
            if (!images[i]) {
                warn(fmt::format("image {} could not be decoded", i));
            }
        }
        // A glTF texture pairs a picture with a sampler, so several textures can name the same
        // picture and then share one decoded object.
        for (const tinygltf::Texture& t : _gm.textures) {
            TexturePtr tex =
                valid(images, t.source) ? images[static_cast<std::size_t>(t.source)] : nullptr;
            if (tex && valid(_gm.samplers, t.sampler)) {
                const int mag = _gm.samplers[static_cast<std::size_t>(t.sampler)].magFilter;
                // Only an explicit NEAREST turns smoothing off; a sampler that leaves the filter
                // unset counts as linear.
                tex->bFilterLinear = mag != TINYGLTF_TEXTURE_FILTER_NEAREST;
            }
            // Null entries are pushed as well. The output list must stay parallel to the file's,
            // because materials refer to textures by position.
            _out.textures.push_back(tex);
        }
    }

    // Null both for an index outside the list and for a texture whose picture is missing or could
    // not be decoded. setTexture() reports the two cases alike.
    TexturePtr texture(int index) const {
        return valid(_out.textures, index) ? _out.textures[static_cast<std::size_t>(index)]
                                           : nullptr;
    }

    // ---- materials --------------------------------------------------------------------------
    void convertMaterials() {
        // Made even when the file has no materials, since a sub-mesh without a valid material
        // records -1 and relies on this one.
        _out.defaultMaterial = std::make_shared<Material>(std::string(SHADER_STANDARD));
        _out.defaultMaterial->SetName("Default");
        _out.defaultMaterial->SetColor("_Color", glm::vec4(1.0f));
        for (std::size_t i = 0; i < _gm.materials.size(); ++i) {
            const tinygltf::Material& m = _gm.materials[i];
            // Blended materials stay lit: "Standard" in its transparent mode ("_Mode" 3);
            // unlit blended ones use the plain transparent shader.
            const bool bBlend = m.alphaMode == "BLEND";
            // The shader is settled in three steps, the last one winning: "Standard", then an
            // unlit shader if the extension is present, then a name from the extras. An unlit
            // BLEND material gets SHADER_TRANSPARENT, but with extras {"shader": "Water"} it gets
            // "Water". The "_Mode" value further down depends on the alpha mode alone.
            std::string shader(SHADER_STANDARD);
            if (m.extensions.count("KHR_materials_unlit") != 0) {
                shader = bBlend ? SHADER_TRANSPARENT : SHADER_UNLIT;
            }
            const json extras = parseExtras(m.extras_json_string);
            // Presence is tested before the subscript because operator[] on a const json must not
            // be given a missing key.
            if (extras.is_object() && extras.contains("shader") && extras["shader"].is_string() &&
                !extras["shader"].get<std::string>().empty()) {
                shader = extras["shader"].get<std::string>();
            }
            auto mat = std::make_shared<Material>(shader);
            mat->SetName(sanitizedName(m.name, "Material", i));
            const auto& pbr = m.pbrMetallicRoughness;
            glm::vec4 color(1.0f);
            // A list of the wrong length or with a non-finite entry leaves the colour white.
            if (pbr.baseColorFactor.size() == 4 && allFinite(pbr.baseColorFactor)) {
                color = glm::vec4(pbr.baseColorFactor[0], pbr.baseColorFactor[1],
                                  pbr.baseColorFactor[2], pbr.baseColorFactor[3]);
            }
            mat->SetColor("_Color", glm::clamp(color, 0.0f, 1.0f));
            // Clamps to 0..1, for example 1.7 to 1. NaN and infinity are caught beforehand and
            // replaced by the fallback, because clamping a NaN would give back a NaN.
            const auto unit = [](double v, double fallback) {
                return static_cast<float>(std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : fallback);
            };
            mat->SetFloat("_Metallic", unit(pbr.metallicFactor, 1.0));
            // Roughness and glossiness run in opposite directions: a roughness of 0.3 is stored as
            // a glossiness of 0.7.
            mat->SetFloat("_Glossiness", 1.0f - unit(pbr.roughnessFactor, 1.0));
            setTexture(*mat, "_MainTex", pbr.baseColorTexture.index);
            setTexture(*mat, "_MetallicGlossMap", pbr.metallicRoughnessTexture.index);
            setTexture(*mat, "_BumpMap", m.normalTexture.index);
            setTexture(*mat, "_OcclusionMap", m.occlusionTexture.index);
            setTexture(*mat, "_EmissionMap", m.emissiveTexture.index);
            // Black emission leaves the property unset. Unlike the base colour, the emissive
            // values are not clamped, so components above 1 pass through.
            if (m.emissiveFactor.size() == 3 && allFinite(m.emissiveFactor) &&
                (m.emissiveFactor[0] > 0 || m.emissiveFactor[1] > 0 || m.emissiveFactor[2] > 0)) {
                mat->SetColor("_EmissionColor", glm::vec4(m.emissiveFactor[0], m.emissiveFactor[1],
                                                          m.emissiveFactor[2], 1.0));
            }
            // The cutoff is set for masked materials only. Opaque materials get neither "_Mode"
            // nor "_Cutoff" here.
            if (m.alphaMode == "MASK") {
                mat->SetFloat("_Mode", 1.0f);
                mat->SetFloat("_Cutoff", unit(m.alphaCutoff, 0.5));
            } else if (bBlend) {
                mat->SetFloat("_Mode", 3.0f);
            }
            if (m.doubleSided) {
                mat->SetFloat("_Cull", 0.0f);
            }
            readExtraTextures(*mat, extras);
            _out.materials.push_back(std::move(mat));
        }
    }

    // Pictures a shader reads besides glTF's own slots, from the material's extras:
    // {"textures": {"_NightTex": 3}} (property name → texture index). Names must look like
    // shader properties, so content cannot overwrite anything else by a made-up key.
    void readExtraTextures(Material& mat, const json& extras) {
        if (!extras.is_object() || !extras.contains("textures")) {
            return;
        }
        const json& textures = extras["textures"];
        if (!textures.is_object()) {
            warn(fmt::format("material {}: extras \"textures\" is not an object", mat.Name()));
            return;
        }
        for (const auto& [property, index] : textures.items()) {
            if (!isPropertyName(property) || !index.is_number_integer()) {
                // The name comes from the file, so it goes through sanitizedName() for the message
                // as well; an empty key is shown as "texture_0".
                warn(fmt::format("material {}: extra texture \"{}\" ignored", mat.Name(),
                                 sanitizedName(property, "texture", 0)));
                continue;
            }
            // Read as 64 bits and checked before narrowing. Cast straight to a 32-bit int,
            // 4294967299 would wrap to 3 and quietly select an unrelated texture.
            const std::int64_t i = index.get<std::int64_t>();
            if (i < 0 || i > std::numeric_limits<int>::max()) {
                warn(fmt::format("material {} refers to missing texture {}", mat.Name(), i));
                continue;
            }
            setTexture(mat, property.c_str(), static_cast<int>(i));
        }
    }

    // Needs an underscore and at least one more character, 64 characters at most: "_NightTex"
    // passes, while "_" and "NightTex" do not.
    static bool isPropertyName(std::string_view name) {
        if (name.size() < 2 || name.size() > 64 || name[0] != '_') {
            return false;
        }
        return std::all_of(name.begin() + 1, name.end(), [](char c) {
            // The cast matters, since isalnum() is undefined for negative values and a plain char
            // may be negative for non-ASCII bytes.
            return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
        });
    }

    void setTexture(Material& mat, const char* property, int index) {
        // Negative means the material does not use this slot, which is normal and stays silent.
        // Only a reference that leads nowhere is warned about.
        if (index < 0) {
            return;
        }
        if (TexturePtr t = texture(index)) {
            mat.SetTexture(property, std::move(t));
        } else {
            warn(fmt::format("material {} refers to missing texture {}", mat.Name(), index));
        }
    }

    // ---- meshes -----------------------------------------------------------------------------
    struct Primitive {
        // One primitive after conversion. The positions set the vertex count; every other vertex
        // stream is either empty or exactly that long, which append() relies on when it merges
        // primitives.
        std::vector<glm::vec3> positions;
        std::vector<glm::vec3> normals;
        std::vector<glm::vec2> uv;
        std::vector<glm::vec4> colors;
        // Filled together with the weights or not at all. The weights of a vertex add up to 1.
        std::vector<glm::u16vec4> joints;
        std::vector<glm::vec4> weights;
        // A plain triangle list whatever the file's primitive mode was, with each index already
        // checked against the positions.
        std::vector<std::uint32_t> indices;
    };

    // False means the whole primitive is to be skipped: an unsupported mode, unreadable positions
    // or bad indices. A problem in an optional attribute only drops that attribute with a warning,
    // and the primitive is kept.
    bool readPrimitive(const tinygltf::Primitive& p, std::size_t meshIndex, Primitive& out) {
        std::string error;
        int comps = 0;
        auto attribute = [&p](const char* name) {
            auto it = p.attributes.find(name);
            return it == p.attributes.end() ? -1 : it->second;
        };
        // A missing mode means triangles, which is glTF's default.
        const int mode = p.mode < 0 ? TINYGLTF_MODE_TRIANGLES : p.mode;
        if (mode != TINYGLTF_MODE_TRIANGLES && mode != TINYGLTF_MODE_TRIANGLE_STRIP &&
            mode != TINYGLTF_MODE_TRIANGLE_FAN) {
            warn(fmt::format("mesh {}: a primitive of points or lines skipped", meshIndex));
            return false;
        }
        // Scratch space shared by the float reads below, together with `comps`. Each successful
        // read replaces its contents, so an attribute has to be copied out before the next one is
        // read.
        std::vector<float> f;
        if (!ReadFloats(_gm, attribute("POSITION"), {3}, f, comps, error)) {
            warn(fmt::format("mesh {}: positions: {}", meshIndex, error));
            return false;
        }
        const std::size_t n = f.size() / 3;
        out.positions.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            out.positions[i] = mirror(glm::vec3(f[i * 3], f[i * 3 + 1], f[i * 3 + 2]));
        }
        // Reads an attribute the primitive may lack. After a true answer `f` holds one element per
        // vertex and `comps` its width. A missing attribute answers false silently; an unreadable
        // one, or one of another length, answers false with a warning.
        auto optional = [&](const char* name, std::initializer_list<int> allowed) {
            const int index = attribute(name);
            if (index < 0) {
                return false;
            }
            if (!ReadFloats(_gm, index, allowed, f, comps, error)) {
                warn(fmt::format("mesh {}: {} ignored: {}", meshIndex, name, error));
                return false;
            }
            // `f` counts floats, not vertices: 12 floats with 4 components are 3 vertices.
            if (f.size() / static_cast<std::size_t>(comps) != n) {
                warn(fmt::format("mesh {}: {} ignored: its count differs from the positions",
                                 meshIndex, name));
                return false;
            }
            return true;
        };
        if (optional("NORMAL", {3})) {
            out.normals.resize(n);
            for (std::size_t i = 0; i < n; ++i) {
                const glm::vec3 v(f[i * 3], f[i * 3 + 1], f[i * 3 + 2]);
                const float len = glm::length(v);
                // Normals are brought to unit length. A zero normal has no direction and would
                // divide by zero, so it becomes straight up.
                out.normals[i] = mirror(len > 0.0f ? v / len : glm::vec3(0, 1, 0));
            }
        }
        if (optional("TEXCOORD_0", {2})) {
            out.uv.resize(n);
            for (std::size_t i = 0; i < n; ++i) {
                out.uv[i] = glm::vec2(f[i * 2], 1.0f - f[i * 2 + 1]);  // top-left → bottom-left
            }
        }
        if (optional("COLOR_0", {3, 4})) {
            out.colors.resize(n);
            for (std::size_t i = 0; i < n; ++i) {
                const float* c = &f[i * static_cast<std::size_t>(comps)];
                // Three-component colours have no alpha and become opaque.
                out.colors[i] = glm::vec4(c[0], c[1], c[2], comps == 4 ? c[3] : 1.0f);
            }
        }
        const int jointsIndex = attribute("JOINTS_0");
        // Joints are useless without weights and the other way round, so both must be present for
        // the primitive to be skinned. The weights stay in `f` during the joint read, which fills
        // `j` and changes only `comps`.
        if (jointsIndex >= 0 && optional("WEIGHTS_0", {4})) {
            std::vector<std::uint32_t> j;
            if (!ReadUInts(_gm, jointsIndex, {4}, j, comps, error) || j.size() != n * 4) {
                warn(fmt::format("mesh {}: skin ignored: {}", meshIndex,
                                 error.empty() ? "joint count differs" : error));
            } else {
                out.joints.resize(n);
                out.weights.resize(n);
                for (std::size_t i = 0; i < n; ++i) {
                    glm::vec4 w(f[i * 4], f[i * 4 + 1], f[i * 4 + 2], f[i * 4 + 3]);
                    for (int k = 0; k < 4; ++k) {
                        // A joint the GPU side cannot hold moves nothing.
                        if (j[i * 4 + k] >= SkinnedMeshRenderer::MAX_JOINTS || w[k] < 0.0f) {
                            // The index is cleared along with the weight, so that it stays within
                            // the joint limit and does not raise the mesh's maxJoint.
                            j[i * 4 + k] = 0;
                            w[k] = 0.0f;
                        }
                        out.joints[i][k] = static_cast<std::uint16_t>(j[i * 4 + k]);
                    }
                    // Rescaled after the bad influences are gone. Weights (0.5, 0.5, 0, 0) whose
                    // second joint was dropped become (0.5, 0, 0, 0), then (1, 0, 0, 0). With
                    // nothing left the vertex follows its first joint entirely, since a zero sum
                    // cannot be divided by.
                    const float sum = w.x + w.y + w.z + w.w;
                    out.weights[i] = sum > 0.0f ? w / sum : glm::vec4(1, 0, 0, 0);
                }
            }
        }
        std::vector<std::uint32_t> raw;
        if (p.indices >= 0) {
            if (!ReadUInts(_gm, p.indices, {1}, raw, comps, error)) {
                warn(fmt::format("mesh {}: indices: {}", meshIndex, error));
                return false;
            }
            // This check has to precede every use of the indices: computeNormals() looks up
            // positions with them and does no checking of its own.
            for (std::uint32_t i : raw) {
                if (i >= n) {
                    warn(fmt::format("mesh {}: an index points past the vertices", meshIndex));
                    return false;
                }
            }
        } else {
            // Without an index list the vertices are used in order, so the code below handles one
            // case only.
            raw.resize(n);
            for (std::size_t i = 0; i < n; ++i) {
                raw[i] = static_cast<std::uint32_t>(i);
            }
        }
        if (mode == TINYGLTF_MODE_TRIANGLES) {
            // Drops an unfinished triangle at the end: 8 indices are cut to 6.
            raw.resize(raw.size() / 3 * 3);
            out.indices = std::move(raw);
        } else {
            // Unrolls strips and fans into single triangles, and fewer than three indices yield
            // none. A fan 0, 1, 2, 3 gives (0, 1, 2) and (0, 2, 3). A strip 0, 1, 2, 3 gives (0,
            // 1, 2) and (2, 1, 3): every second strip triangle has its first two corners swapped,
            // or it would face the other way.
            for (std::size_t i = 2; i < raw.size(); ++i) {
                if (mode == TINYGLTF_MODE_TRIANGLE_FAN) {
                    out.indices.insert(out.indices.end(), {raw[0], raw[i - 1], raw[i]});
                } else if (i % 2 == 0) {
                    out.indices.insert(out.indices.end(), {raw[i - 2], raw[i - 1], raw[i]});
                } else {
                    out.indices.insert(out.indices.end(), {raw[i - 1], raw[i - 2], raw[i]});
                }
            }
        }
        // Must follow the index conversion, because the normals are built from the finished
        // triangle list.
        if (out.normals.empty()) {
            computeNormals(out);
        }
        return true;
    }

    // Appends a primitive's stream, or `n` defaults when the primitive lacks it.
    template <typename T>
    static void append(std::vector<T>& to, const std::vector<T>& from, std::size_t n,
                       const T& fallback) {
        // Keeps all streams of the merged mesh as long as its positions. Without the defaults, a
        // primitive lacking a stream would shift the data of those after it onto the wrong
        // vertices.
        if (from.empty()) {
            to.insert(to.end(), n, fallback);
        } else {
            to.insert(to.end(), from.begin(), from.end());
        }
    }

    static void computeNormals(Primitive& p) {
        // Sums the face normals at each corner, so vertices shared between triangles are shaded
        // smoothly. The cross product is not normalised first: its length is twice the triangle's
        // area, and large triangles therefore count for more.
        p.normals.assign(p.positions.size(), glm::vec3(0.0f));
        for (std::size_t i = 0; i + 2 < p.indices.size(); i += 3) {
            const auto a = p.indices[i];
            const auto b = p.indices[i + 1];
            const auto c = p.indices[i + 2];
            const glm::vec3 face =
                glm::cross(p.positions[c] - p.positions[a], p.positions[b] - p.positions[a]);
            p.normals[a] += face;
            p.normals[b] += face;
            p.normals[c] += face;
        }
        for (glm::vec3& v : p.normals) {
            const float len = glm::length(v);
            // Vertices that no triangle uses, or whose faces have no area or cancel out, have no
            // direction and point up.
            v = len > 0.0f ? v / len : glm::vec3(0, 1, 0);
        }
    }

    void convertMeshes() {
        for (std::size_t mi = 0; mi < _gm.meshes.size(); ++mi) {
            const tinygltf::Mesh& gmesh = _gm.meshes[mi];
            // Every glTF mesh yields one entry, even if all its primitives were skipped, so that
            // the nodes' mesh indices remain valid.
            GltfMesh entry;
            std::vector<Primitive> prims;
            bool bColors = false;
            bool bSkin = false;
            std::size_t vertices = 0;
            for (const tinygltf::Primitive& p : gmesh.primitives) {
                Primitive prim;
                if (!readPrimitive(p, mi, prim)) {
                    continue;
                }
                // The limit applies to the merged mesh, not just to single accessors. It also
                // keeps the 32-bit base offsets below from overflowing. The loop ends here, so
                // later primitives are dropped even if they would fit.
                if (vertices + prim.positions.size() > MAX_GLTF_ELEMENTS) {
                    warn(fmt::format("mesh {}: too many vertices; the rest skipped", mi));
                    break;
                }
                vertices += prim.positions.size();
                // Collected over all primitives before anything is merged: as soon as one has
                // colours or a skin, the others need filler values for that stream.
                bColors = bColors || !prim.colors.empty();
                bSkin = bSkin || !prim.joints.empty();
                // Pushed only for primitives that are kept, so that entry `i` belongs to sub-mesh
                // `i`.
                entry.materials.push_back(valid(_out.materials, p.material) ? p.material : -1);
                prims.push_back(std::move(prim));
            }
            auto mesh = std::make_shared<Mesh>(sanitizedName(gmesh.name, "Mesh", mi));
            // All primitives in one set of streams; each becomes a sub-mesh.
            Primitive all;
            std::vector<SubMesh> subs;
            all.positions.reserve(vertices);
            all.normals.reserve(vertices);
            all.uv.reserve(vertices);
            for (Primitive& p : prims) {
                // Taken before the positions are appended. If the first primitive has 4 vertices,
                // the second one's base is 4 and its index 2 becomes 6 in the merged mesh.
                const auto base = static_cast<std::uint32_t>(all.positions.size());
                const std::size_t n = p.positions.size();
                append(all.positions, p.positions, n, glm::vec3(0.0f));
                append(all.normals, p.normals, n, glm::vec3(0, 1, 0));
                append(all.uv, p.uv, n, glm::vec2(0.0f));
                if (bColors) {
                    append(all.colors, p.colors, n, glm::vec4(1.0f));
                }
                if (bSkin) {
                    // An unskinned primitive inside a skinned mesh is bound fully to joint 0.
                    append(all.joints, p.joints, n, glm::u16vec4(0));
                    append(all.weights, p.weights, n, glm::vec4(1, 0, 0, 0));
                }
                // Records the start and length of this primitive's index range, so it has to run
                // before its indices are appended.
                subs.push_back(SubMesh{static_cast<std::uint32_t>(all.indices.size()),
                                       static_cast<std::uint32_t>(p.indices.size())});
                for (std::uint32_t i : p.indices) {
                    all.indices.push_back(base + i);
                }
            }
            // Looks at all four slots of a vertex, including those of zero weight. Without a skin
            // the loop has nothing to visit and maxJoint stays -1.
            for (const glm::u16vec4& j : all.joints) {
                entry.maxJoint =
                    std::max({entry.maxJoint, static_cast<int>(j.x), static_cast<int>(j.y),
                              static_cast<int>(j.z), static_cast<int>(j.w)});
            }
            mesh->SetPositions(std::move(all.positions));
            mesh->SetNormals(std::move(all.normals));
            mesh->SetUv0(std::move(all.uv));
            mesh->SetColors(std::move(all.colors));
            mesh->SetSkin(std::move(all.joints), std::move(all.weights));
            mesh->SetIndices(std::move(all.indices), std::move(subs));
            entry.mesh = std::move(mesh);
            _out.meshes.push_back(std::move(entry));
        }
    }

    // ---- skins and lights -------------------------------------------------------------------
    void convertSkins() {
        for (std::size_t si = 0; si < _gm.skins.size(); ++si) {
            const tinygltf::Skin& s = _gm.skins[si];
            GltfSkin skin;
            // A bad joint is kept as -1 and not removed. Vertices and inverse bind matrices refer
            // to joints by their position in this list, and removing one would shift those that
            // follow.
            for (int j : s.joints) {
                if (!valid(_gm.nodes, j)) {
                    warn(fmt::format("skin {}: joint node {} does not exist; it holds still", si,
                                     j));
                }
                skin.joints.push_back(valid(_gm.nodes, j) ? j : -1);
            }
            // A warning only: the list keeps its full length. readPrimitive() has already cleared
            // the influences of joints past the limit.
            if (skin.joints.size() > SkinnedMeshRenderer::MAX_JOINTS) {
                warn(fmt::format("skin {} has {} joints; only {} move the mesh", si,
                                 skin.joints.size(), SkinnedMeshRenderer::MAX_JOINTS));
            }
            // Identity is the starting point, and it remains for joints the file gives no matrix
            // for. With 5 joints and 3 matrices, the last two keep it; matrices beyond the joint
            // count are ignored.
            skin.inverseBindMatrices.assign(skin.joints.size(), glm::mat4(1.0f));
            if (s.inverseBindMatrices >= 0) {
                std::vector<float> f;
                int comps = 0;
                std::string error;
                if (!ReadFloats(_gm, s.inverseBindMatrices, {16}, f, comps, error)) {
                    warn(fmt::format("skin {}: inverse bind matrices ignored: {}", si, error));
                } else {
                    const std::size_t n = std::min(skin.joints.size(), f.size() / 16);
                    for (std::size_t j = 0; j < n; ++j) {
                        // glTF stores matrices column by column, as glm does, so the 16 floats are
                        // read without transposing.
                        skin.inverseBindMatrices[j] = mirror(glm::make_mat4(&f[j * 16]));
                    }
                }
            }
            skin.skeleton = valid(_gm.nodes, s.skeleton) ? s.skeleton : -1;
            _out.skins.push_back(std::move(skin));
        }
    }

    void convertLights() {
        for (std::size_t i = 0; i < _gm.lights.size(); ++i) {
            const tinygltf::Light& l = _gm.lights[i];
            GltfLight light;
            light.name = sanitizedName(l.name, "Light", i);
            // Any other type, known or not, keeps the directional default.
            if (l.type == "point" || l.type == "spot") {
                light.type = LightType::Point;
                if (l.type == "spot") {
                    warn(fmt::format("light {}: spot light made a point light", i));
                }
            }
            if (l.color.size() == 3 && allFinite(l.color)) {
                light.color = glm::vec4(l.color[0], l.color[1], l.color[2], 1.0);
            }
            light.intensity = std::isfinite(l.intensity) ? static_cast<float>(l.intensity) : 1.0f;
            // glTF's 0 means "no limit"; a point light then reaches far.
            light.range =
                l.range > 0.0 && std::isfinite(l.range) ? static_cast<float>(l.range) : 1000.0f;
            _out.lights.push_back(std::move(light));
        }
    }

    // ---- nodes ------------------------------------------------------------------------------
    void convertNode(std::size_t index, GltfNode& out) {
        // Fills in the node's own data only. The children are left empty until walk() has decided
        // which links of the file are usable.
        const tinygltf::Node& n = _gm.nodes[index];
        out.name = sanitizedName(n.name, "Node", index);
        // A matrix takes precedence over separate translation, rotation and scale, which are read
        // only when there is no usable matrix.
        if (n.matrix.size() == 16 && allFinite(n.matrix)) {
            glm::mat4 m(1.0f);
            for (int i = 0; i < 16; ++i) {
                glm::value_ptr(m)[i] = static_cast<float>(n.matrix[static_cast<std::size_t>(i)]);
            }
            glm::vec3 skew;
            glm::vec4 perspective;
            glm::quat rotation;
            // The matrix is mirrored before it is split, so the three parts come out in the
            // engine's space already. Skew and perspective are computed but dropped, because a
            // node has nowhere to keep them.
            if (glm::decompose(mirror(m), out.scale, rotation, out.translation, skew,
                               perspective)) {
                out.rotation = glm::normalize(rotation);
            } else {
                warn(
                    fmt::format("node {}: its matrix cannot be taken apart; identity used", index));
            }
        } else {
            if (n.translation.size() == 3 && allFinite(n.translation)) {
                out.translation =
                    mirror(glm::vec3(n.translation[0], n.translation[1], n.translation[2]));
            }
            if (n.rotation.size() == 4 && allFinite(n.rotation)) {
                // glTF orders a quaternion x, y, z, w while this constructor takes w first, hence
                // element 3 in front.
                const glm::quat q(
                    static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                    static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2]));
                const float len = glm::length(q);
                // Normalised before it is mirrored; a zero quaternion describes no rotation and
                // becomes the identity.
                out.rotation = len > 0.0f ? mirror(q / len) : glm::quat(1, 0, 0, 0);
            }
            if (n.scale.size() == 3 && allFinite(n.scale)) {
                // Scale is not mirrored, since a scale along the axes is the same on both sides of
                // the mirror.
                out.scale = glm::vec3(n.scale[0], n.scale[1], n.scale[2]);
            }
        }
        // Checked against the converted lists, which is why meshes, skins and lights are done
        // before the nodes. A skin on a node without a mesh has nothing to deform and is dropped.
        out.mesh = valid(_out.meshes, n.mesh) ? n.mesh : -1;
        out.skin = valid(_out.skins, n.skin) && out.mesh >= 0 ? n.skin : -1;
        auto ext = n.extensions.find("KHR_lights_punctual");
        if (ext != n.extensions.end() && ext->second.IsObject() && ext->second.Has("light")) {
            const tinygltf::Value& v = ext->second.Get("light");
            const int light = v.IsNumber() ? v.GetNumberAsInt() : -1;
            out.light = valid(_out.lights, light) ? light : -1;
        }
        readNodeExtras(index, parseExtras(n.extras_json_string), out);
    }

    void readNodeExtras(std::size_t index, const json& extras, GltfNode& out) {
        if (!extras.is_object()) {
            return;
        }
        if (extras.contains("tag") && extras["tag"].is_string()) {
            out.tag = extras["tag"].get<std::string>();
        }
        if (extras.contains("layer") && extras["layer"].is_number_integer()) {
            const int layer = extras["layer"].get<int>();
            if (layer >= 0 && layer < 32) {
                out.layer = layer;
            } else {
                warn(fmt::format("node {}: layer {} is not 0..31", index, layer));
            }
        }
        if (extras.contains("active") && extras["active"].is_boolean()) {
            out.bActive = extras["active"].get<bool>();
        }
        if (extras.contains("collider") && extras["collider"].is_object()) {
            const json& c = extras["collider"];
            GltfCollider collider;
            const std::string type = stringOr(c, "type", "box");
            if (type == "sphere") {
                collider.type = GltfColliderType::Sphere;
            } else if (type == "mesh") {
                collider.type = GltfColliderType::Mesh;
            } else if (type != "box") {
                warn(fmt::format("node {}: collider type \"{}\" made a box", index, type));
            }
            // Scratch for both vectors below. It is read only after readVec3() succeeded, so a
            // malformed value leaves the collider's default in place.
            glm::vec3 v;
            if (c.contains("center") && readVec3(c["center"], v)) {
                // The centre is a point and is mirrored like the vertices: [2, 1, 0] becomes (-2,
                // 1, 0). The size is an extent, so only its magnitude is used.
                collider.center = mirror(v);
            }
            if (c.contains("size") && readVec3(c["size"], v)) {
                collider.size = glm::abs(v);
            }
            if (c.contains("radius") && c["radius"].is_number()) {
                const float r = c["radius"].get<float>();
                collider.radius = std::isfinite(r) ? std::abs(r) : collider.radius;
            }
            collider.bTrigger = boolOr(c, "isTrigger", false);
            out.collider = collider;
        }
        if (extras.contains("components") && extras["components"].is_array()) {
            // Copied as it stands; only the fact that it is an array is checked here, not its
            // entries.
            out.components = extras["components"];
        }
        out.bAnimator = boolOr(extras, "animator", false);
        // Either an object with options or a plain true asks for the legacy component. False or a
        // value of another type does not.
        if (extras.contains("legacyAnimation")) {
            const json& legacy = extras["legacyAnimation"];
            if (legacy.is_object()) {
                out.bLegacyAnimation = true;
                out.bLegacyLoop = boolOr(legacy, "loop", false);
                out.bLegacyPlayAutomatically = boolOr(legacy, "playAutomatically", true);
            } else if (legacy == true) {
                out.bLegacyAnimation = true;
            }
            // The legacy component wins when both are asked for, so a node never carries the two
            // flags together.
            out.bAnimator = out.bAnimator && !out.bLegacyAnimation;
        }
    }

    void convertNodes() {
        // Sized once up front. walk() holds references into this list across its recursion, so it
        // must not grow later.
        _out.nodes.resize(_gm.nodes.size());
        _paths.assign(_gm.nodes.size(), std::string());
        _reached.assign(_gm.nodes.size(), false);
        _lightFlip.assign(_gm.nodes.size(), false);
        _parents.assign(_gm.nodes.size(), -1);
        // Every node is converted before the tree is walked, because walk() builds paths from the
        // children's cleaned names.
        for (std::size_t i = 0; i < _gm.nodes.size(); ++i) {
            convertNode(i, _out.nodes[i]);
        }
        std::vector<int> top;
        // A missing or invalid default scene falls back to the first one. If the file has no
        // scenes at all, index 0 is invalid too and the branch for scene-less files runs.
        const int sceneIndex = valid(_gm.scenes, _gm.defaultScene) ? _gm.defaultScene : 0;
        if (valid(_gm.scenes, sceneIndex)) {
            const tinygltf::Scene& scene = _gm.scenes[static_cast<std::size_t>(sceneIndex)];
            top = scene.nodes;
            _out.sceneExtras = parseExtras(scene.extras_json_string);
        } else {
            // No scene: every node that is nobody's child.
            std::vector<bool> isChild(_gm.nodes.size(), false);
            for (const tinygltf::Node& n : _gm.nodes) {
                for (int c : n.children) {
                    if (valid(_gm.nodes, c)) {
                        isChild[static_cast<std::size_t>(c)] = true;
                    }
                }
            }
            for (std::size_t i = 0; i < isChild.size(); ++i) {
                if (!isChild[i]) {
                    top.push_back(static_cast<int>(i));
                }
            }
        }
        // All top nodes are marked as reached before any walk begins. A node that is listed both
        // as a top node and as some node's child therefore stays on top, and walk() drops the
        // child link.
        for (int r : top) {
            if (!valid(_gm.nodes, r) || _reached[static_cast<std::size_t>(r)]) {
                warn(fmt::format("scene node {} is missing or listed twice", r));
                continue;
            }
            _reached[static_cast<std::size_t>(r)] = true;
            _out.roots.push_back(r);
        }
        const bool bSingle = _out.roots.size() == 1;
        for (int r : _out.roots) {
            // A single top node becomes the root object itself and gets an empty path, so its
            // child "arm" is just "arm". With several top nodes their names are part of the path,
            // as in "body/arm".
            walk(static_cast<std::size_t>(r),
                 bSingle ? std::string() : _out.nodes[static_cast<std::size_t>(r)].name, 0);
        }
        for (std::size_t i = 0; i < _out.nodes.size(); ++i) {
            GltfNode& n = _out.nodes[i];
            // Has to follow the walk, since the placed children decide whether the node carries
            // only a light. A node with children is left alone, because the turn would swing them
            // round as well.
            if (n.light >= 0 && n.mesh < 0 && n.children.empty()) {
                // Multiplied on the right, the half turn happens in the node's own space before
                // its rotation. The flag makes convertAnimations() apply the same turn to rotation
                // keys, or an animated light would swing to face backwards.
                n.rotation = n.rotation * HALF_TURN_Y;
                _lightFlip[i] = true;
            }
        }
    }

    void walk(std::size_t index, const std::string& path, int depth) {
        // Places the subtree below `index` and records paths and parents. Marking a node before
        // descending into it means each is placed once, so a child list that loops back to an
        // ancestor cannot recurse for ever.
        _paths[index] = path;
        GltfNode& node = _out.nodes[index];
        for (int c : _gm.nodes[index].children) {
            if (!valid(_gm.nodes, c) || _reached[static_cast<std::size_t>(c)]) {
                warn(fmt::format("node {}: child {} is missing or already placed", index, c));
                continue;
            }
            // Top nodes are at depth 0, so with a limit of 128 the deepest node placed is at depth
            // 127. This bounds the recursion as well as the finished tree.
            if (depth + 1 >= MAX_GLTF_DEPTH) {
                warn(fmt::format("node {}: nested deeper than {}; children dropped", index,
                                 MAX_GLTF_DEPTH));
                break;
            }
            _reached[static_cast<std::size_t>(c)] = true;
            _parents[static_cast<std::size_t>(c)] = static_cast<int>(index);
            node.children.push_back(c);
            const std::string& name = _out.nodes[static_cast<std::size_t>(c)].name;
            // The slash is left out below an empty path, so "hand" under the single root is
            // "hand", and under "arm" it is "arm/hand".
            walk(static_cast<std::size_t>(c), path.empty() ? name : path + "/" + name, depth + 1);
        }
    }

    // ---- animations -------------------------------------------------------------------------
    void convertAnimations() {
        for (std::size_t ai = 0; ai < _gm.animations.size(); ++ai) {
            const tinygltf::Animation& a = _gm.animations[ai];
            auto clip = std::make_shared<AnimationClip>(sanitizedName(a.name, "Animation", ai));
            // The nodes this clip moves, collected so that ownerOf() can look for a marked node
            // above all of them.
            std::vector<int> targets;
            for (const tinygltf::AnimationChannel& ch : a.channels) {
                AnimationCurve curve;
                // A node that was never placed has no path and no object, so a curve could not
                // find it.
                if (!valid(_gm.nodes, ch.target_node) ||
                    !_reached[static_cast<std::size_t>(ch.target_node)]) {
                    warn(fmt::format("animation {}: a channel targets a node not in the scene",
                                     clip->name));
                    continue;
                }
                if (ch.target_path == "translation") {
                    curve.target = AnimTarget::Position;
                } else if (ch.target_path == "rotation") {
                    curve.target = AnimTarget::Rotation;
                } else if (ch.target_path == "scale") {
                    curve.target = AnimTarget::Scale;
                } else {
                    continue;  // morph weights: not supported, silently as they are common
                }
                if (!valid(a.samplers, ch.sampler)) {
                    warn(fmt::format("animation {}: a channel has no sampler", clip->name));
                    continue;
                }
                const tinygltf::AnimationSampler& s =
                    a.samplers[static_cast<std::size_t>(ch.sampler)];
                // Anything other than the two named modes, including an unknown word, is treated
                // as linear.
                curve.interpolation = s.interpolation == "STEP" ? AnimInterpolation::Step
                                      : s.interpolation == "CUBICSPLINE"
                                          ? AnimInterpolation::CubicSpline
                                          : AnimInterpolation::Linear;
                std::vector<float> f;
                int comps = 0;
                std::string error;
                // The times go straight into the curve and the values into `f`. The second read
                // leaves `comps` at 4 for rotations and 3 otherwise, which the loop below uses as
                // its stride.
                if (!ReadFloats(_gm, s.input, {1}, curve.times, comps, error) ||
                    !ReadFloats(_gm, s.output, {curve.target == AnimTarget::Rotation ? 4 : 3}, f,
                                comps, error)) {
                    warn(fmt::format("animation {}: a channel skipped: {}", clip->name, error));
                    continue;
                }
                // This counts values, not keys. A cubic spline stores an in-tangent, a value and
                // an out-tangent per key, so 2 keys give 6 values. All of them can go through the
                // same conversion, because mirroring and the fixed half turn are linear.
                const std::size_t count = f.size() / static_cast<std::size_t>(comps);
                const auto node = static_cast<std::size_t>(ch.target_node);
                curve.values.resize(count);
                for (std::size_t i = 0; i < count; ++i) {
                    const float* v = &f[i * static_cast<std::size_t>(comps)];
                    if (curve.target == AnimTarget::Rotation) {
                        glm::vec4 q = mirrorQuatValue(glm::vec4(v[0], v[1], v[2], v[3]));
                        if (_lightFlip[node]) {
                            // Repeats the half turn convertNodes() gave this light node, with the
                            // same right-hand multiplication. The vector is x, y, z, w and the
                            // constructor w first, so the parts are reordered on the way in and
                            // out.
                            const glm::quat r = glm::quat(q.w, q.x, q.y, q.z) * HALF_TURN_Y;
                            q = glm::vec4(r.x, r.y, r.z, r.w);
                        }
                        curve.values[i] = q;
                    } else if (curve.target == AnimTarget::Position) {
                        curve.values[i] = glm::vec4(mirror(glm::vec3(v[0], v[1], v[2])), 0.0f);
                    } else {
                        curve.values[i] = glm::vec4(v[0], v[1], v[2], 0.0f);
                    }
                }
                curve.path = _paths[node];
                targets.push_back(ch.target_node);
                // Tested only now, when times, values, target and interpolation are all in place.
                if (!curve.IsValid()) {
                    warn(fmt::format("animation {}: a channel with bad keys skipped", clip->name));
                    continue;
                }
                clip->curves.push_back(std::move(curve));
            }
            readEvents(*clip, parseExtras(a.extras_json_string));
            // The order of these calls matters: events are sorted and the length worked out once
            // all curves and events have been added.
            clip->SortEvents();
            clip->RecalculateLength();
            const int owner = ownerOf(targets);
            if (owner >= 0) {
                const GltfNode& o = _out.nodes[static_cast<std::size_t>(owner)];
                const std::string& base = _paths[static_cast<std::size_t>(owner)];
                for (AnimationCurve& c : clip->curves) {
                    c.path = c.path == base ? std::string() : c.path.substr(base.size() + 1);
                }
                // Only a legacy animation's "loop" option makes a clip loop here; for a node with
                // an Animator this comes out false.
                clip->bLoop = o.bLegacyAnimation && o.bLegacyLoop;
            }
            _out.clips.push_back(std::move(clip));
            // Pushed together with the clip, so both lists keep the same length and order.
            _out.clipOwners.push_back(owner);
        }
    }

    // The deepest node marked to carry an animator (or a legacy animation) whose subtree holds
    // every target; -1 (the root object) when there is none.
    int ownerOf(const std::vector<int>& targets) const {
        int best = -1;
        std::size_t bestDepth = 0;
        for (std::size_t i = 0; i < _out.nodes.size(); ++i) {
            const GltfNode& n = _out.nodes[i];
            // The test for empty targets is needed because all_of() is true for an empty list,
            // which would let any marked node claim a clip that moves nothing.
            if (!(n.bAnimator || n.bLegacyAnimation) || !_reached[i] || targets.empty()) {
                continue;
            }
            const bool bHoldsAll =
                std::all_of(targets.begin(), targets.end(), [&](int t) { return isWithin(t, i); });
            std::size_t depth = 0;
            for (int p = _parents[i]; p >= 0; p = _parents[static_cast<std::size_t>(p)]) {
                ++depth;
            }
            // Suppose "body" and "arm" below it are both marked. A clip that moves only the hand
            // goes to "arm", the deeper one; if it also moves a leg, only "body" holds every
            // target. Two candidates always lie on one line of ancestors, so their depths cannot
            // be equal.
            if (bHoldsAll && (best < 0 || depth > bestDepth)) {
                best = static_cast<int>(i);
                bestDepth = depth;
            }
        }
        // The root object itself is the single top node: no separate owner needed.
        if (best >= 0 && _out.roots.size() == 1 && best == _out.roots.front() &&
            !_out.nodes[static_cast<std::size_t>(best)].bLegacyAnimation) {
            return -1;
        }
        return best;
    }

    bool isWithin(int node, std::size_t ancestor) const {
        // The climb starts at the node itself, so a node counts as lying within its own subtree.
        // It ends at a top node, whose parent is -1.
        for (int n = node; n >= 0; n = _parents[static_cast<std::size_t>(n)]) {
            if (static_cast<std::size_t>(n) == ancestor) {
                return true;
            }
        }
        return false;
    }

    void readEvents(AnimationClip& clip, const json& extras) {
        if (!extras.is_object() || !extras.contains("events") || !extras["events"].is_array()) {
            return;
        }
        for (const json& e : extras["events"]) {
            // Time and function are required; an event lacking either is skipped without affecting
            // the rest of the clip.
            if (!e.is_object() || !e.contains("time") || !e["time"].is_number() ||
                !e.contains("function") || !e["function"].is_string()) {
                warn(fmt::format("animation {}: an event without time or function", clip.name));
                continue;
            }
            AnimationEvent ev;
            ev.time = e["time"].get<float>();
            ev.function = e["function"].get<std::string>();
            if (!std::isfinite(ev.time) || ev.time < 0.0f || ev.function.empty()) {
                warn(fmt::format("animation {}: a bad event skipped", clip.name));
                continue;
            }
            // The first key present in this order is used: with both "parameter" and
            // "floatParameter" given, the latter is ignored. An event with none of them keeps its
            // default parameter.
            for (const char* key :
                 {"parameter", "stringParameter", "floatParameter", "intParameter"}) {
                if (!e.contains(key)) {
                    continue;
                }
                const json& p = e[key];
                // A string is taken without quotes, any other value as its JSON text, so 2.5
                // becomes "2.5". The replace handler matters because dump() would otherwise throw
                // on invalid UTF-8 inside a nested value.
                ev.parameter = p.is_string()
                                   ? p.get<std::string>()
                                   : p.dump(-1, ' ', false, json::error_handler_t::replace);
                break;
            }
            clip.events.push_back(std::move(ev));
        }
    }

    const tinygltf::Model& _gm;
    GltfModel& _out;
    std::string_view _name;
    // This list and the three below have one element per glTF node, with the same index as the
    // output nodes. convertNodes() fills them and convertAnimations() reads them. A path is empty
    // for the single top node and for nodes that were not placed.
    std::vector<std::string> _paths;
    std::vector<bool> _reached;
    // True where a light-only node was given the extra half turn.
    std::vector<bool> _lightFlip;
    std::vector<int> _parents;  // in the placed tree; -1 for top nodes and unplaced ones
};

}  // namespace

std::size_t GltfModel::TriangleCount() const {
    // Counts by use, not by mesh: a box of 12 triangles shared by three nodes adds 36, and a mesh
    // no node refers to adds nothing.
    std::size_t n = 0;
    for (const GltfNode& node : nodes) {
        if (node.mesh >= 0) {
            n += meshes[static_cast<std::size_t>(node.mesh)].mesh->TriangleCount();
        }
    }
    return n;
}

GltfParseResult ParseGlb(std::span<const std::uint8_t> bytes, std::string_view nameForLog) {
    GltfParseResult result;
    const std::string name = nameForLog.empty() ? std::string("model") : std::string(nameForLog);
    // Every failure leaves through here, so it is logged once and `model` stays null, which is
    // what makes the result test false.
    auto fail = [&](std::string error) {
        Log::Warn("GLTF: {}: {}", name, error);
        result.error = std::move(error);
        return std::move(result);
    };
    detail::GlbChunks chunks;
    std::string error;
    if (!detail::SplitGlb(bytes, chunks, error)) {
        return fail(error);
    }
    // Measured on the raw text before a JSON parser sees it, because a parser that recurses per
    // level could run out of stack. It bounds the extras too, since they are parts of the same
    // text.
    if (detail::JsonNestingDepth(chunks.json) > MAX_GLTF_JSON_DEPTH) {
        return fail(fmt::format("JSON nested deeper than {}", MAX_GLTF_JSON_DEPTH));
    }
    // The picture ranges are compared with the size of the binary chunk before the loader gets to
    // work on the file.
    if (!detail::CheckImageViews(chunks.json, chunks.binary.size(), error)) {
        return fail(error);
    }
    tinygltf::TinyGLTF loader;
    // Makes tinygltf keep the extras as JSON text. The converter reads nothing but those strings,
    // so without this call tags, colliders, events and the other extras would be missed.
    loader.SetStoreOriginalJSONForExtrasAndExtensions(true);
    // Both hooks must be set before loading: the first stores pictures undecoded, the second keeps
    // the loader away from the file system.
    loader.SetImageLoader(&keepImageBytes, nullptr);
    tinygltf::FsCallbacks fs{&refuseExists, &refuseExpand, &refuseRead, &refuseWrite, nullptr};
    loader.SetFsCallbacks(fs);
    tinygltf::Model gm;
    std::string err;
    std::string warn;
    if (!loader.LoadBinaryFromMemory(&gm, &err, &warn, bytes.data(),
                                     static_cast<unsigned int>(bytes.size()))) {
        return fail(err.empty() ? std::string("not a readable glTF file") : err);
    }
    auto model = std::make_shared<GltfModel>();
    // The tinygltf model and the name are local and only borrowed by the converter, which is gone
    // after this statement. The finished model refers to neither, so it can outlive this call.
    Converter(gm, *model, name).Run();
    result.model = std::move(model);
    return result;
}

}  // namespace engine
