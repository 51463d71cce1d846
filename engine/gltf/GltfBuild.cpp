// GltfModel → scene objects (main thread).
#include <fmt/format.h>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/gltf/GltfImport.h"
#include "engine/physics/Collider.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/SkinnedMeshRenderer.h"

namespace engine {

namespace {

// Turns a parsed model's plain node data into a detached tree of scene objects. Build() first
// places the objects recursively, recording each one by node index in _objects, and then attaches
// renderers, lights, colliders and registered components, which look up other nodes through that
// table. Work the field readers deferred runs next, then clips go to their players, and inactive
// flags come last. Meshes, materials and clips travel as shared pointers, so trees built from one
// model use the same assets. _objects describes a single tree, so each build takes a fresh
// Builder.
class Builder {
public:
    // Model and registry are held by reference and must outlive the Builder. _objects gets one
    // null slot per node, so a node index can be used on it directly.
    Builder(const GltfModel& model, const ComponentRegistry& registry)
        : _model(model), _registry(registry), _objects(model.nodes.size(), nullptr) {}

    std::unique_ptr<SceneObject> Build(std::string rootName) {
        std::unique_ptr<SceneObject> root;
        // A lone top node becomes the root itself, which fits the curve paths from ParseGlb: they
        // leave that node's name out. With no top node or several, a holder object named "Scene"
        // by default takes the root's place.
        if (_model.roots.size() == 1) {
            const auto index = static_cast<std::size_t>(_model.roots.front());
            root = SceneObject::CreateDetached(rootName.empty() ? _model.nodes[index].name
                                                                : std::move(rootName));
            place(*root, index);
        } else {
            root = SceneObject::CreateDetached(rootName.empty() ? std::string("Scene")
                                                                : std::move(rootName));
            for (int r : _model.roots) {
                SceneObject& child = root->AddChild(SceneObject::CreateDetached());
                place(child, static_cast<std::size_t>(r));
            }
        }
        // Components after the whole tree exists: skins and references need every object.
        TemplateReader reader(*root);
        for (std::size_t i = 0; i < _objects.size(); ++i) {
            // A null slot is a node that place() never reached from the roots; it gets no object
            // and so no components.
            if (_objects[i] != nullptr) {
                addComponents(*_objects[i], _model.nodes[i], reader);
            }
        }
        // Runs after the loop so that deferred reads see the components of all nodes, also of
        // those with a higher index than the node that asked.
        reader.RunDeferred();
        addAnimations(*root);
        // Inactive objects last, so that nothing above sees a half-made tree.
        for (std::size_t i = 0; i < _objects.size(); ++i) {
            if (_objects[i] != nullptr && !_model.nodes[i].bActive) {
                _objects[i]->SetActive(false);
            }
        }
        return root;
    }

private:
    // Recurses once per level. ParseGlb limits the depth and lists each node under one parent at
    // most, so the recursion ends and no slot of _objects is written twice.
    void place(SceneObject& obj, std::size_t index) {
        const GltfNode& node = _model.nodes[index];
        _objects[index] = &obj;
        // Only an object still carrying this name takes the node's. A root created as "bee"
        // therefore keeps "bee", while the top nodes under a holder, created without a name, are
        // named here.
        if (obj.Name() == "SceneObject") {
            obj.SetName(node.name);
        }
        Transform& t = obj.GetTransform();
        t.SetLocalPosition(node.translation);
        t.SetLocalRotation(node.rotation);
        t.SetLocalScale(node.scale);
        if (!node.tag.empty()) {
            obj.SetTag(node.tag);
        }
        if (node.layer >= 0) {
            obj.SetLayer(node.layer);
        }
        for (int c : node.children) {
            SceneObject& child = obj.AddChild(
                SceneObject::CreateDetached(_model.nodes[static_cast<std::size_t>(c)].name));
            place(child, static_cast<std::size_t>(c));
        }
    }

    // Every clip goes to its owner: the root's Animator, a marked node's Animator, or a marked
    // node's legacy Animation.
    void addAnimations(SceneObject& root) {
        for (std::size_t i = 0; i < _model.clips.size(); ++i) {
            // A clip with no entry in clipOwners counts as -1 and goes to the root object.
            const int owner = i < _model.clipOwners.size() ? _model.clipOwners[i] : -1;
            SceneObject* o = owner >= 0 ? _objects[static_cast<std::size_t>(owner)] : &root;
            if (o == nullptr) {
                continue;
            }
            const AnimationClipPtr& clip = _model.clips[i];
            if (owner >= 0 && _model.nodes[static_cast<std::size_t>(owner)].bLegacyAnimation) {
                auto* legacy = o->GetComponent<Animation>();
                // The first clip for an owner creates the component, sets its autoplay flag and
                // becomes its default clip; later clips for the same owner are only appended to
                // the list.
                if (legacy == nullptr) {
                    legacy = o->AddComponent<Animation>();
                    legacy->bPlayAutomatically =
                        _model.nodes[static_cast<std::size_t>(owner)].bLegacyPlayAutomatically;
                }
                if (!legacy->clip) {
                    legacy->clip = clip;
                }
                legacy->clips.push_back(clip);
                continue;
            }
            auto* animator = o->GetComponent<Animator>();
            if (animator == nullptr) {
                animator = o->AddComponent<Animator>();
            }
            animator->AddClip(clip);
        }
    }

    // The result runs parallel to the mesh's sub-meshes: {2, -1} gives material 2 and then the
    // default one. A mesh without entries still gets one default material, so the list is never
    // empty.
    std::vector<MaterialPtr> materialsOf(const GltfMesh& mesh) const {
        std::vector<MaterialPtr> out;
        for (int m : mesh.materials) {
            out.push_back(m >= 0 ? _model.materials[static_cast<std::size_t>(m)]
                                 : _model.defaultMaterial);
        }
        if (out.empty()) {
            out.push_back(_model.defaultMaterial);
        }
        return out;
    }

    void addComponents(SceneObject& obj, const GltfNode& node, TemplateReader& reader) {
        if (node.mesh >= 0) {
            const GltfMesh& mesh = _model.meshes[static_cast<std::size_t>(node.mesh)];
            if (node.skin >= 0) {
                addSkin(obj, mesh, _model.skins[static_cast<std::size_t>(node.skin)]);
            } else {
                auto* r = obj.AddComponent<MeshRenderer>(mesh.mesh);
                r->SetSharedMaterials(materialsOf(mesh));
            }
        }
        if (node.light >= 0) {
            const GltfLight& gl = _model.lights[static_cast<std::size_t>(node.light)];
            SceneObject* holder = &obj;
            // The complement of the test in convertNodes(), which turns the node itself when it
            // has neither mesh nor children. Turning a node that has them would turn its mesh and
            // children too, so a child object takes the rotation here.
            if (node.mesh >= 0 || !node.children.empty()) {
                // The light shines along the node's -Z: a child turned half round carries it.
                holder = &obj.AddChild(SceneObject::CreateDetached(obj.Name() + " Light"));
                holder->GetTransform().SetLocalRotation(
                    glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0)));
            }
            auto* light = holder->AddComponent<Light>();
            light->type = gl.type;
            light->color = gl.color;
            light->intensity = gl.intensity;
            light->range = gl.range;
        }
        if (node.collider) {
            addCollider(obj, *node.collider, node.mesh >= 0);
        }
        if (node.components.is_array()) {
            reader.SetCurrent(&obj);
            for (const nlohmann::json& cj : node.components) {
                addRegistered(obj, cj, reader);
            }
        }
    }

    // Bones and inverse bind matrices are parallel arrays indexed by the vertices' joint numbers,
    // so they have to grow together. With 4 joints in the skin and a maxJoint of 5, both end up
    // with 6 entries, the last two being an empty reference and an identity matrix.
    void addSkin(SceneObject& obj, const GltfMesh& mesh, const GltfSkin& skin) {
        auto* r = obj.AddComponent<SkinnedMeshRenderer>();
        r->mesh = mesh.mesh;
        r->SetSharedMaterials(materialsOf(mesh));
        for (int j : skin.joints) {
            r->bones.push_back(j >= 0 ? Ref<SceneObject>(_objects[static_cast<std::size_t>(j)])
                                      : Ref<SceneObject>());
        }
        r->inverseBindMatrices = skin.inverseBindMatrices;
        // Vertices that name joints the skin lacks hold still (identity) rather than reading
        // past the matrices.
        if (mesh.maxJoint >= 0 && static_cast<std::size_t>(mesh.maxJoint) >= r->bones.size()) {
            r->bones.resize(static_cast<std::size_t>(mesh.maxJoint) + 1);
            r->inverseBindMatrices.resize(r->bones.size(), glm::mat4(1.0f));
        }
        if (skin.skeleton >= 0) {
            r->rootBone = _objects[static_cast<std::size_t>(skin.skeleton)];
        }
    }

    static void addCollider(SceneObject& obj, const GltfCollider& c, bool bHasMesh) {
        Collider* collider = nullptr;
        switch (c.type) {
            case GltfColliderType::Box: {
                auto* box = obj.AddComponent<BoxCollider>();
                box->center = c.center;
                box->size = c.size;
                collider = box;
                break;
            }
            case GltfColliderType::Sphere: {
                auto* sphere = obj.AddComponent<SphereCollider>();
                sphere->center = c.center;
                sphere->radius = c.radius;
                collider = sphere;
                break;
            }
            case GltfColliderType::Mesh:
                if (!bHasMesh) {
                    Log::Warn("GLTF: {}: a mesh collider on a node without a mesh", obj.Path());
                }
                collider = obj.AddComponent<MeshCollider>();
                break;
        }
        collider->bIsTrigger = c.bTrigger;
    }

    // Creates one component from its JSON entry. A missing type or an unregistered one drops the
    // entry with a warning, while an unknown field or a bad value drops just that field, so the
    // rest of the component is still filled in.
    void addRegistered(SceneObject& obj, const nlohmann::json& cj, TemplateReader& reader) {
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
            Log::Warn("GLTF: {}: a component entry without a type", obj.Path());
            return;
        }
        const std::string type = cj["type"].get<std::string>();
        const ComponentTypeInfo* info = _registry.Find(type);
        if (info == nullptr) {
            Log::Warn("GLTF: {}: component type \"{}\" is not registered", obj.Path(), type);
            return;
        }
        Component* c = info->create(obj);
        if (c == nullptr) {
            return;
        }
        if (cj.contains("enabled") && cj["enabled"].is_boolean()) {
            c->SetEnabled(cj["enabled"].get<bool>());
        }
        // Both {"type": "Spin", "fields": {"speed": 2}} and {"type": "Spin", "speed": 2} set
        // speed. In the inline form "type" and "enabled" sit among the fields and are skipped
        // below; inside "fields" they would be looked up as ordinary field names.
        const bool bNested = cj.contains("fields") && cj["fields"].is_object();
        const nlohmann::json& fields = bNested ? cj["fields"] : cj;
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            if (!bNested && (it.key() == "type" || it.key() == "enabled")) {
                continue;
            }
            const ComponentField* field = info->FindField(it.key());
            if (field == nullptr) {
                Log::Warn("GLTF: {}: {} has no field \"{}\"", obj.Path(), type, it.key());
            } else if (!field->read(*c, it.value(), reader)) {
                Log::Warn(
                    "GLTF: {}: bad value for {}.{}: {}", obj.Path(), type, it.key(),
                    it.value().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
            }
        }
    }

    const GltfModel& _model;
    const ComponentRegistry& _registry;
    std::vector<SceneObject*> _objects;  // per node; null for nodes outside the scene
};

}  // namespace

std::unique_ptr<SceneObject> BuildGltfHierarchy(const GltfModel& model, std::string rootName,
                                                const ComponentRegistry& registry) {
    return Builder(model, registry).Build(std::move(rootName));
}

std::unique_ptr<SceneObject> ImportGlb(std::span<const std::uint8_t> bytes, std::string rootName,
                                       std::string* error) {
    // rootName also labels the log messages. It is passed as a view here and moved from only after
    // parsing has finished. The caller's error string is written on failure and left alone on
    // success.
    GltfParseResult parsed = ParseGlb(bytes, rootName);
    if (!parsed) {
        if (error != nullptr) {
            *error = parsed.error;
        }
        return nullptr;
    }
    return BuildGltfHierarchy(*parsed.model, std::move(rootName));
}

}  // namespace engine
