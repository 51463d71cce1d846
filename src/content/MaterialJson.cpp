/*
 * Builds an engine material from JSON text. ParseMaterialJson checks the document from the outside
 * in: root object, shader name, render queue, then one ReadProperty call per entry of
 * "properties", which writes straight into the material. The first part with a wrong shape ends
 * the parse: Fail stores the reason and the half-filled material goes away with its shared_ptr.
 * Property numbers pass through ToFloat, alone or by way of ReadNumbers, and textures come from
 * the caller's lookup.
 */
#include "src/content/MaterialJson.h"

#include <cfloat>

#include <nlohmann/json.hpp>

#include "src/content/detail/ContentLog.h"

namespace orvella {

namespace {

// JSON numbers are doubles; one beyond the float range is clamped rather than converted.
float ToFloat(const nlohmann::json& number) {
    double d = number.get<double>();
    return d > FLT_MAX ? FLT_MAX : (d < -FLT_MAX ? -FLT_MAX : static_cast<float>(d));
}

// A JSON array of exactly n numbers.
bool ReadNumbers(const nlohmann::json& value, size_t n, float* out) {
    // Elements are stored as they are checked, so out may be partly written when the answer is
    // false; callers then give up on the whole property. out needs room for n floats.
    if (!value.is_array() || value.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!value[i].is_number()) return false;
        out[i] = ToFloat(value[i]);
    }
    return true;
}

// Answers false so that a bool function can report and leave in one statement; without an error
// string the failure still counts, only the reason is lost.
bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

bool ReadProperty(engine::Material& material, const std::string& name, const nlohmann::json& value,
                  const MaterialTextureLookup& textures, std::string* error) {
    if (!value.is_object() || value.size() == 0) {
        return Fail(error, "property " + name + " is not an object with one value");
    }
    float v[4] = {0, 0, 0, 0};
    // The first key found in the order float, color, vector, texture decides the kind; another
    // kind in the same object is ignored.
    if (auto it = value.find("float"); it != value.end()) {
        if (!it->is_number()) return Fail(error, "property " + name + ": float is no number");
        material.SetFloat(name, ToFloat(*it));
    } else if (auto it = value.find("color"); it != value.end()) {
        if (!ReadNumbers(*it, 4, v)) return Fail(error, "property " + name + ": color needs 4");
        material.SetColor(name, glm::vec4(v[0], v[1], v[2], v[3]));
    } else if (auto it = value.find("vector"); it != value.end()) {
        if (!ReadNumbers(*it, 4, v)) return Fail(error, "property " + name + ": vector needs 4");
        material.SetVector(name, glm::vec4(v[0], v[1], v[2], v[3]));
    } else if (auto it = value.find("texture"); it != value.end()) {
        if (!it->is_string()) return Fail(error, "property " + name + ": texture is no name");
        // Calling an empty std::function throws, so having no lookup is treated like a lookup that
        // found nothing.
        engine::TexturePtr texture =
            textures ? textures(it->get_ref<const std::string&>()) : nullptr;
        if (!texture) {
            CONTENT_LOG_WARN("material {}: no texture '{}' for {}", material.Name(),
                             it->get_ref<const std::string&>(), name);
            // Still a success, so the remaining properties are read; the scale and offset of this
            // one are skipped unchecked.
            return true;
        }
        material.SetTexture(name, std::move(texture));
        if (auto scale = value.find("scale"); scale != value.end()) {
            if (!ReadNumbers(*scale, 2, v)) return Fail(error, "property " + name + ": scale");
            material.SetTextureScale(name, glm::vec2(v[0], v[1]));
        }
        if (auto offset = value.find("offset"); offset != value.end()) {
            if (!ReadNumbers(*offset, 2, v)) return Fail(error, "property " + name + ": offset");
            material.SetTextureOffset(name, glm::vec2(v[0], v[1]));
        }
    } else {
        return Fail(error, "property " + name + " has no float, color, vector or texture");
    }
    return true;
}

}  // namespace

std::shared_ptr<engine::Material> ParseMaterialJson(std::string_view json, std::string name,
                                                    const MaterialTextureLookup& textures,
                                                    std::string* error) {
    // With exceptions off, malformed text gives a discarded value, which is not an object, so
    // syntax errors leave through the same check as a root that is an array.
    nlohmann::json doc = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (!doc.is_object()) {
        Fail(error, "not a JSON object");
        return nullptr;
    }
    auto shader = doc.find("shader");
    if (shader == doc.end() || !shader->is_string() ||
        shader->get_ref<const std::string&>().empty()) {
        Fail(error, "no shader name");
        return nullptr;
    }
    auto material = std::make_shared<engine::Material>(shader->get<std::string>());
    material->SetName(std::move(name));
    if (auto queue = doc.find("renderQueue"); queue != doc.end()) {
        // 2000.0 is refused because it is stored as a floating-point number. The range is tested
        // on 64 bits before narrowing to int: 4294967296 fails here instead of turning into 0.
        if (!queue->is_number_integer() || queue->get<int64_t>() < 0 ||
            queue->get<int64_t>() > 10000) {
            Fail(error, "renderQueue is no integer from 0 to 10000");
            return nullptr;
        }
        material->SetRenderQueue(queue->get<int>());
    }
    if (auto props = doc.find("properties"); props != doc.end()) {
        if (!props->is_object()) {
            Fail(error, "properties is not an object");
            return nullptr;
        }
        for (const auto& [key, value] : props->items()) {
            if (!ReadProperty(*material, key, value, textures, error)) return nullptr;
        }
    }
    return material;
}

}  // namespace orvella
