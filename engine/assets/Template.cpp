/*
 * Builds a detached tree of scene objects from JSON, and writes such a tree back as JSON. Building
 * is a recursion over the JSON that creates each object's transform, then its components, then its
 * children, with one TemplateReader shared by the whole walk. Build then runs the reader's
 * deferred work and makes a second walk for the active flags, so these three steps must stay in
 * that order. Bad content is logged or passed over, and the rest of the tree is still built.
 * Writing is one recursion that emits the keys the building side reads.
 */
#include "engine/assets/Template.h"

#include <fstream>
#include <iterator>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

// The root is at depth 0, so objects down to depth 64 are built and the children of those at 64
// are dropped with a warning.
constexpr int MAX_DEPTH = 64;  // a template nested deeper than this is broken content

// Driven by the JSON, not by the type: a field the JSON doesn't mention is never touched here.
// Keys in `skip` are the ones the caller handles itself, so they must not be reported as unknown.
void applyFields(Component& component, const ComponentTypeInfo& type, const nlohmann::json& j,
                 TemplateReader& reader, std::initializer_list<std::string_view> skip) {
    // nlohmann::json keeps object keys sorted, so fields are applied in alphabetical order
    // whatever the order in the text: "anchorMax" comes before "anchorMin". A field's reader can't
    // count on the file's order.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (std::find(skip.begin(), skip.end(), key) != skip.end()) {
            continue;
        }
        const ComponentField* field = type.FindField(key);
        if (field == nullptr) {
            Log::Warn("TEMPLATE: {} has no field \"{}\" (at {})", type.name, key, reader.Where());
            continue;
        }
        if (!field->read(component, it.value(), reader)) {
            Log::Warn("TEMPLATE: bad value for {}.{} at {}: {}", type.name, key, reader.Where(),
                      it.value().dump());
        }
    }
}

// Each part is set only if its key holds exactly three numbers; otherwise that part keeps the
// value it had, without a warning. `v` is read only after a successful FromJson, so it needs no
// initial value.
void applyTransform(Transform& t, const nlohmann::json& j) {
    glm::vec3 v;
    if (j.contains("position") && FromJson(j["position"], v)) {
        t.SetLocalPosition(v);
    }
    if (j.contains("rotation") && FromJson(j["rotation"], v)) {
        t.SetLocalEulerAngles(v);
    }
    if (j.contains("scale") && FromJson(j["scale"], v)) {
        t.SetLocalScale(v);
    }
}

void buildNode(SceneObject& obj, const nlohmann::json& j, const ComponentRegistry& registry,
               TemplateReader& reader, int depth) {
    reader.SetCurrent(&obj);
    if (j.contains("name") && j["name"].is_string()) {
        obj.SetName(j["name"].get<std::string>());
    }
    if (j.contains("tag") && j["tag"].is_string()) {
        obj.SetTag(j["tag"].get<std::string>());
    }
    if (j.contains("layer") && j["layer"].is_number_integer()) {
        obj.SetLayer(j["layer"].get<int>());
    }
    // "rect" wins when both "rect" and "transform" are objects.
    if (j.contains("rect") && j["rect"].is_object()) {
        const ComponentTypeInfo* rt = registry.Find("RectTransform");
        if (rt == nullptr || !rt->create) {
            Log::Warn("TEMPLATE: no RectTransform registered; {} keeps a plain transform",
                      reader.Where());
            // Only position, rotation and scale survive in this case; anchors, sizes and
            // "positionZ" are ignored.
            applyTransform(obj.GetTransform(), j["rect"]);
        } else {
            // Must come before the transform is filled in: the values below belong on the
            // transform the object has after this call.
            Component* c = rt->create(obj);
            applyTransform(obj.GetTransform(), j["rect"]);
            // The skipped keys are not fields of the type: the first three were just applied, and
            // "positionZ" follows below.
            applyFields(*c, *rt, j["rect"], reader, {"position", "rotation", "scale", "positionZ"});
            float z = 0.0f;
            if (j["rect"].contains("positionZ") && FromJson(j["rect"]["positionZ"], z)) {
                // Read after the fields were applied, so x and y stay as they are now and only z
                // is replaced.
                glm::vec3 p = obj.GetTransform().LocalPosition();
                p.z = z;
                obj.GetTransform().SetLocalPosition(p);
            }
        }
    } else if (j.contains("transform") && j["transform"].is_object()) {
        applyTransform(obj.GetTransform(), j["transform"]);
    }
    if (j.contains("components") && j["components"].is_array()) {
        for (const auto& cj : j["components"]) {
            if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
                Log::Warn("TEMPLATE: component without a type at {}", reader.Where());
                continue;
            }
            const std::string typeName = cj["type"].get<std::string>();
            const ComponentTypeInfo* type = registry.Find(typeName);
            if (type == nullptr || !type->create) {
                Log::Warn("TEMPLATE: unknown component type \"{}\" at {}", typeName,
                          reader.Where());
                // Only this component is lost; the object, its other components and its children
                // are still built.
                continue;
            }
            Component* c = type->create(obj);
            if (c == nullptr) {
                continue;
            }
            if (cj.contains("enabled") && cj["enabled"].is_boolean()) {
                c->SetEnabled(cj["enabled"].get<bool>());
            }
            applyFields(*c, *type, cj, reader, {"type", "enabled"});
        }
    }
    if (j.contains("children") && j["children"].is_array()) {
        if (depth >= MAX_DEPTH) {
            Log::Warn("TEMPLATE: nesting deeper than {} at {}; children dropped", MAX_DEPTH,
                      reader.Where());
        } else {
            for (const auto& cj : j["children"]) {
                if (!cj.is_object()) {
                    continue;
                }
                SceneObject& child = obj.AddChild(SceneObject::CreateDetached());
                // The child joins its parent before it is filled, so components are created on an
                // object that already has its place in the tree.
                buildNode(child, cj, registry, reader, depth + 1);
                // The recursive call left the reader on the child. Moving it back means that once
                // the whole walk is done it stands on the root again.
                reader.SetCurrent(&obj);
            }
        }
    }
}

// Fields without a writer are left out, so they can be read from a template but don't appear in a
// written one.
nlohmann::json writeFields(const Component& c, const ComponentTypeInfo& type,
                           TemplateWriter& writer) {
    nlohmann::json j = nlohmann::json::object();
    for (const auto& f : type.fields) {
        if (f.write) {
            j[f.name] = f.write(c, writer);
        }
    }
    return j;
}

nlohmann::json writeNode(const SceneObject& obj, const ComponentRegistry& registry,
                         TemplateWriter& writer) {
    writer.SetCurrent(&obj);
    nlohmann::json j;
    j["name"] = obj.Name();
    j["active"] = obj.ActiveSelf();
    j["tag"] = obj.Tag();
    j["layer"] = obj.Layer();
    const Transform& t = obj.GetTransform();
    nlohmann::json tj = {{"position", ToJson(t.LocalPosition())},
                         {"rotation", ToJson(t.LocalEulerAngles())},
                         {"scale", ToJson(t.LocalScale())}};
    const ComponentTypeInfo* tType = registry.Find(t.TypeName());
    // Any other transform, or an unregistered RectTransform, is written as a plain "transform"
    // with position, rotation and scale.
    if (tType != nullptr && tType->bTransform && t.TypeName() == "RectTransform") {
        tj.update(writeFields(t, *tType, writer));
        // The local position follows from the anchored position; writing both would conflict.
        tj.erase("position");
        // Depth isn't covered by the anchored position, so it gets its own key: a local z of 5
        // becomes "positionZ": 5, which buildNode puts back into z alone.
        tj["positionZ"] = t.LocalPosition().z;
        j["rect"] = tj;
    } else {
        j["transform"] = tj;
    }
    nlohmann::json comps = nlohmann::json::array();
    for (const Component* c : obj.Components()) {
        const ComponentTypeInfo* type = registry.Find(c->TypeName());
        if (type == nullptr) {
            Log::Warn("TEMPLATE: {} on {} is not registered; not written", c->TypeName(),
                      obj.Path());
            continue;
        }
        nlohmann::json cj = writeFields(*c, *type, writer);
        // Set after the fields so that these two keys hold the type name and the enabled state
        // even if a field shares their name; applyFields skips both when reading.
        cj["type"] = type->name;
        cj["enabled"] = c->Enabled();
        comps.push_back(std::move(cj));
    }
    j["components"] = std::move(comps);
    nlohmann::json children = nlohmann::json::array();
    for (std::size_t i = 0; i < obj.ChildCount(); ++i) {
        children.push_back(writeNode(*obj.Child(i), registry, writer));
    }
    j["children"] = std::move(children);
    return j;
}

// Walks the JSON and the built tree side by side, children before their parent. It relies on an
// object's first children being those buildNode added, in the same order.
void applyActive(SceneObject& obj, const nlohmann::json& j) {
    if (j.contains("children") && j["children"].is_array()) {
        std::size_t i = 0;
        for (const auto& cj : j["children"]) {
            if (!cj.is_object()) {
                // Skipped without counting, just as buildNode makes no object for it: with [{…},
                // 7, {…}] the last entry pairs with child 1, not 2.
                continue;
            }
            // Children dropped at MAX_DEPTH are still in the JSON but have no object.
            if (i < obj.ChildCount()) {
                applyActive(*obj.Child(i), cj);
            }
            ++i;
        }
    }
    if (j.contains("active") && j["active"].is_boolean()) {
        obj.SetActive(j["active"].get<bool>());
    }
}

}  // namespace

std::shared_ptr<Template> Template::Parse(std::string_view json, std::string path) {
    // With exceptions turned off, a syntax error gives a discarded value, which is not an object,
    // so broken text and a valid non-object such as [1] both end in the null below.
    auto j = nlohmann::json::parse(json, nullptr, false);
    if (!j.is_object()) {
        Log::Warn("TEMPLATE: {} is not a JSON object", path);
        return nullptr;
    }
    auto t = std::make_shared<Template>();
    t->_path = std::move(path);
    t->_json = std::move(j);
    return t;
}

std::shared_ptr<Template> Template::LoadFile(const std::string& file, std::string path) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Warn("TEMPLATE: cannot open {}", file);
        return nullptr;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Parse(text, std::move(path));
}

std::shared_ptr<Template> Template::Load(std::string_view path) {
    return Resources::Load<Template>(path);
}

// The stored JSON is only read, so one template can be instantiated many times, each call giving a
// separate tree owned by the caller.
std::unique_ptr<SceneObject> Template::Instantiate(const ComponentRegistry& registry) const {
    return Build(_json, registry, _path);
}

std::unique_ptr<SceneObject> Template::Build(const nlohmann::json& json,
                                             const ComponentRegistry& registry,
                                             std::string_view nameForLog) {
    // The default name is the part after the last slash: "prefabs/MenuPanel" gives "MenuPanel".
    // Without a slash, rfind gives npos, and npos + 1 wraps to 0, so the whole string is used. A
    // "name" in the JSON replaces it.
    auto root = SceneObject::CreateDetached(
        nameForLog.empty() ? std::string("Template")
                           : std::string(nameForLog.substr(nameForLog.rfind('/') + 1)));
    if (!json.is_object()) {
        Log::Warn("TEMPLATE: {} is not an object", nameForLog);
        // Unlike Parse, this answers a bare object rather than null.
        return root;
    }
    TemplateReader reader(*root);
    buildNode(*root, json, registry, reader, 0);
    // Runs once the whole tree exists, so deferred work can reach objects that come later in the
    // JSON than the one that asked.
    reader.RunDeferred();
    // Activity last, so every object was built active and references resolved alike.
    applyActive(*root, json);
    return root;
}

nlohmann::json Template::Serialize(const SceneObject& root, const ComponentRegistry& registry) {
    TemplateWriter writer(root);
    return writeNode(root, registry, writer);
}

}  // namespace engine
