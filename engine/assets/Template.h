// Template ("prefab"): a JSON object tree that instantiates into scene objects with components.
// The format is documented in docs/templates.md. In short, one object is
//
//     {"name": "bg", "active": true, "tag": "Untagged", "layer": 5,
//      "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
//      "components": [{"type": "Image", "sprite": "atlas/bg", "color": "#FFFFFFFF"}],
//      "children": [ … ]}
//
// with "transform" {"position", "rotation" (Euler degrees), "scale"} instead of "rect" for
// objects without a rect transform. Components come from the ComponentRegistry; an unknown type
// or field is logged ("TEMPLATE: …") and skipped so that the rest of the tree still appears.
//
// Instantiate() builds a detached tree: its components awake when it joins the scene
// (Scene::AddRoot, SceneObject::AddChild, or AttachTemplate in engine/ui/UiUtils.h).
//
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/SceneObject.h"

namespace engine {

class Template {
public:
    // Null (logged) when the text is not a JSON object.
    static std::shared_ptr<Template> Parse(std::string_view json, std::string path);
    static std::shared_ptr<Template> LoadFile(const std::string& file, std::string path);
    // From the built-in resources ("prefabs/MenuPanel"); null when missing.
    static std::shared_ptr<Template> Load(std::string_view path);

    const std::string& Path() const { return _path; }
    const nlohmann::json& Json() const { return _json; }

    std::unique_ptr<SceneObject> Instantiate(
        const ComponentRegistry& registry = ComponentRegistry::Default()) const;

    // Writes a tree back in the same format (fields that have writers; references as paths).
    static nlohmann::json Serialize(
        const SceneObject& root, const ComponentRegistry& registry = ComponentRegistry::Default());
    // Builds a tree from JSON without a Template object.
    static std::unique_ptr<SceneObject> Build(
        const nlohmann::json& json,
        const ComponentRegistry& registry = ComponentRegistry::Default(),
        std::string_view nameForLog = {});

private:
    std::string _path;
    nlohmann::json _json;
};

}  // namespace engine
