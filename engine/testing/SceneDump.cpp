/*
 * Writes a scene or a single object as indented text by walking the hierarchy depth first, parent
 * before children. Both entry points start the same recursive helper at depth 0 and let it append
 * to one string.
 */
#include "engine/testing/SceneDump.h"

#include <fmt/format.h>

namespace engine {
namespace {

void dump(const SceneObject& o, int depth, const SceneDumpOptions& opt, std::string& out) {
    // Returning here drops the whole subtree, because the children are visited further down. Only
    // the object's own flag is tested, so a child that is itself active under an inactive parent
    // gets no marker.
    if (!opt.includeInactive && !o.ActiveSelf()) {
        return;
    }
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += o.Name();
    if (!o.ActiveSelf()) {
        out += " [inactive]";
    }
    if (o.Tag() != SceneObject::DEFAULT_TAG) {
        out += fmt::format(" tag={}", o.Tag());
    }
    if (o.Layer() != 0) {
        out += fmt::format(" layer={}", o.Layer());
    }
    if (opt.positions) {
        const glm::vec3 p = o.GetTransform().Position();
        out += fmt::format(" pos=({:.2f}, {:.2f}, {:.2f})", p.x, p.y, p.z);
    }
    if (opt.components) {
        const auto components = o.Components();
        if (!components.empty()) {
            out += " components:";
            for (std::size_t i = 0; i < components.size(); ++i) {
                out += i == 0 ? " " : ", ";
                out += components[i]->TypeName();
            }
        }
    }
    out += '\n';
    for (std::size_t i = 0; i < o.ChildCount(); ++i) {
        dump(*o.Child(i), depth + 1, opt, out);
    }
}

}  // namespace

std::string DumpObject(const SceneObject& root, const SceneDumpOptions& options) {
    std::string out;
    dump(root, 0, options, out);
    return out;
}

// Roots follow one another without a separator, and a scene without roots gives an empty string.
std::string DumpScene(const Scene& scene, const SceneDumpOptions& options) {
    std::string out;
    for (const SceneObject* root : scene.Roots()) {
        dump(*root, 0, options, out);
    }
    return out;
}

}  // namespace engine
