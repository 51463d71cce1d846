/*
 * Caches a graphic's mesh and rebuilds it on demand when its content, rect size or canvas scale
 * changed, and tests points against its rect. Position and colour are not among the triggers,
 * since the mesh is in local space and the colour is applied later.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// Corners run bottom left, top left, top right, bottom right. Indices start at the current vertex
// count, so a second quad uses 4 to 7 and one part can hold many.
void UiMeshPart::AddQuad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax,
                         glm::vec4 c) {
    const auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.push_back({{min.x, min.y}, {uvMin.x, uvMin.y}, c});
    vertices.push_back({{min.x, max.y}, {uvMin.x, uvMax.y}, c});
    vertices.push_back({{max.x, max.y}, {uvMax.x, uvMax.y}, c});
    vertices.push_back({{max.x, min.y}, {uvMax.x, uvMin.y}, c});
    for (std::uint32_t i : {0u, 1u, 2u, 2u, 3u, 0u}) {
        indices.push_back(base + i);
    }
}

// The mesh, built size and depth are not copied, so a copy starts dirty and undrawn.
Graphic::Graphic(const Graphic& other)
    : Component(other), color(other.color), raycastTarget(other.raycastTarget), tint(other.tint) {}

RectTransform* Graphic::GetRectTransform() const { return AsRectTransform(GetTransform()); }

Canvas* Graphic::GetCanvas() const { return GetSceneObject().GetComponentInParent<Canvas>(); }

const std::vector<UiMeshPart>& Graphic::Mesh() {
    const RectTransform* rt = GetRectTransform();
    const glm::vec2 size = rt != nullptr ? rt->Rect().Size() : glm::vec2(0.0f);
    const Canvas* canvas = GetCanvas();
    const float scale = canvas != nullptr ? canvas->ScaleFactor() : 1.0f;
    // ContentChanged is skipped when the dirty flag is already set, so overrides must record their
    // built state in PopulateMesh, not here.
    if (_bDirty || ContentChanged() || size != _builtSize || scale != _builtScale) {
        _mesh.clear();
        PopulateMesh(_mesh);
        _builtSize = size;
        _builtScale = scale;
        _bDirty = false;
    }
    return _mesh;
}

bool Graphic::RaycastHit(glm::vec2 p) const {
    const RectTransform* rt = GetRectTransform();
    if (rt == nullptr) {
        return false;
    }
    // UI is nearly always unrotated: then the world point maps back by scale and offset alone,
    // which spares a matrix inverse per graphic and pointer.
    const glm::mat4& m = rt->LocalToWorldMatrix();
    glm::vec2 local;
    // With scale 2 and offset 100, a point at 140 maps to 20. A zero scale takes the other branch,
    // which avoids dividing by it.
    if (m[0][1] == 0.0f && m[1][0] == 0.0f && m[2][0] == 0.0f && m[2][1] == 0.0f &&
        m[0][0] != 0.0f && m[1][1] != 0.0f) {
        local = {(p.x - m[3][0]) / m[0][0], (p.y - m[3][1]) / m[1][1]};
    } else {
        const glm::vec3 l = rt->InverseTransformPoint({p.x, p.y, 0.0f});
        local = {l.x, l.y};
    }
    return rt->Rect().Contains(local);
}

}  // namespace engine
