// glTF 2.0 binary (.glb) import into scene-object hierarchies.
//
//     // On a worker (pure data, textures decoded too):
//     engine::GltfParseResult parsed = engine::ParseGlb(bytes);
//     // On the main thread:
//     std::unique_ptr<engine::SceneObject> tree = engine::BuildGltfHierarchy(*parsed.model, "bee");
//     scene.AddRoot(std::move(tree));   // components awake now
//
// or both at once with ImportGlb(). What a model becomes:
//   - a root object (the scene's single top node, or an object holding its several top nodes)
//     named `rootName` when given; below it one object per node with the node's name and
//     placement;
//   - MeshRenderer / SkinnedMeshRenderer (joints are the node objects of the skin) with the
//     model's shared materials: shader "Standard" with "_Color", "_MainTex", "_Metallic",
//     "_Glossiness" (1 − roughness), "_EmissionColor", "_Cull" 0 for double-sided, "_Mode" 3
//     for blended and 1 (with "_Cutoff") for masked materials; "Unlit" for KHR_materials_unlit
//     ("Transparent" when also blended); a material's extras {"shader": n} names the shader
//     and {"textures": {"_NightTex": i}} gives it more pictures by texture index (property
//     names of "_" and letters, digits or "_"; others are logged and skipped);
//   - Light components from KHR_lights_punctual (they shine along the node's -Z as glTF says: a
//     light-only node is turned half round so its Forward() is that direction; other nodes get a
//     child object "<name> Light" carrying the light);
//   - an Animator on the root with one state per animation (see engine/anim/Animator.h), events
//     from each animation's extras {"events": [{"time": s, "function": "name",
//     "parameter": "text"}]}; a node whose extras say {"animator": true} gets its own Animator
//     with the animations that move only its subtree ({"legacyAnimation": {"loop": true,
//     "playAutomatically": true}} a legacy Animation instead), curve paths then start there;
//   - from each node's extras: "tag", "layer", "active", "collider" (see GltfCollider) and
//     "components": [{"type": "TypeName", "fields": {…}}] made through the ComponentRegistry with
//     the same field JSON as templates.
//
// Hostile files: every index, accessor and buffer range is checked; a file that cannot be read
// answers an error, never a crash. References to outside files are refused (a .glb carries its
// data). Any one accessor is held to MAX_GLTF_ELEMENTS elements, the node tree to MAX_GLTF_DEPTH
// levels and the JSON to MAX_GLTF_JSON_DEPTH levels of nesting.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/SceneObject.h"
#include "engine/gltf/GltfModel.h"

namespace engine {

inline constexpr std::size_t MAX_GLTF_ELEMENTS = std::size_t{1} << 24;
inline constexpr int MAX_GLTF_DEPTH = 128;
inline constexpr int MAX_GLTF_JSON_DEPTH = 64;

struct GltfParseResult {
    std::shared_ptr<const GltfModel> model;  // null on failure
    std::string error;
    explicit operator bool() const { return model != nullptr; }
};

// Any thread.
GltfParseResult ParseGlb(std::span<const std::uint8_t> bytes, std::string_view nameForLog = {});

// Main thread. A detached tree (join it with Scene::AddRoot or SceneObject::AddChild).
std::unique_ptr<SceneObject> BuildGltfHierarchy(
    const GltfModel& model, std::string rootName = {},
    const ComponentRegistry& registry = ComponentRegistry::Default());

// Main thread: ParseGlb then BuildGltfHierarchy. Null (and `error` set) when the file is bad.
std::unique_ptr<SceneObject> ImportGlb(std::span<const std::uint8_t> bytes, std::string rootName,
                                       std::string* error = nullptr);

}  // namespace engine
