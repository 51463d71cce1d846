/*
 * Walks the prepared draw items of each active root canvas in order and adds them to a DrawList as
 * triangles, mask pushes and mask pops. Mesh parts go through transformMesh, which applies the
 * graphic's matrix and colours. BuildUiDrawList clears the list first; AppendCanvasToDrawList only
 * adds, so several canvases share one list.
 */
#include "engine/ui/UiDraw.h"

#include <unordered_map>

#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// Replaces the contents of out, so one scratch vector serves all parts. A vertex with its own
// colour keeps its rgb and takes only the alpha of g.color; tint applies to both kinds. Own alpha
// 1, g.color.a 0.5, tint 1 and item alpha 0.5 give 0.25.
void transformMesh(Graphic& g, const UiMeshPart& part, float alpha, std::vector<UiVertex>& out) {
    const glm::mat4& m = g.GetTransform().LocalToWorldMatrix();
    const glm::vec4 base = g.color * g.tint;
    out.clear();
    out.reserve(part.vertices.size());
    for (const UiMeshVertex& v : part.vertices) {
        const glm::vec4 p = m * glm::vec4(v.position, 0.0f, 1.0f);
        glm::vec4 c =
            v.ownColor ? glm::vec4(v.color.r, v.color.g, v.color.b, v.color.a * g.color.a) * g.tint
                       : v.color * base;
        c.a *= alpha;
        out.push_back({{p.x, p.y}, v.uv, ToColor32(c)});
    }
}

}  // namespace

void AppendCanvasToDrawList(const Canvas& canvas, DrawList& out) {
    if (canvas.renderMode == RenderMode::WorldSpace) {
        return;
    }
    std::vector<UiVertex> verts;
    std::unordered_map<std::size_t, std::size_t> pushCommand;  // item index → command index
    const auto& items = canvas.DrawItems();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Canvas::DrawItem& item = items[i];
        Graphic* g = item.graphic.Get();
        if (g == nullptr) {
            continue;
        }
        switch (item.kind) {
            case Canvas::DrawItem::Kind::Graphic: {
                if (!item.bVisible || item.alpha <= 0.0f) {
                    break;
                }
                for (const UiMeshPart& part : g->Mesh()) {
                    transformMesh(*g, part, item.alpha, verts);
                    out.AddTriangles(verts, part.indices, part.texture, part.bGlyphs, item.clip,
                                     item.stencil);
                }
                break;
            }
            case Canvas::DrawItem::Kind::MaskPush: {
                // Read before PushMask, as the matching pop finds its command through this index.
                // Earlier canvases may already have filled the list, so it can differ from i.
                pushCommand[i] = out.commands.size();
                std::vector<UiVertex> all;
                std::vector<std::uint32_t> idx;
                for (const UiMeshPart& part : g->Mesh()) {
                    // The mask shape ignores item.alpha.
                    transformMesh(*g, part, 1.0f, verts);
                    // Part indices count from that part's first vertex: after a part of 4
                    // vertices, index 2 becomes 6.
                    const auto base = static_cast<std::uint32_t>(all.size());
                    all.insert(all.end(), verts.begin(), verts.end());
                    for (std::uint32_t k : part.indices) {
                        idx.push_back(base + k);
                    }
                }
                TexturePtr tex = g->Mesh().empty() ? nullptr : g->Mesh().front().texture;
                out.PushMask(all, idx, tex, item.clip, item.stencil);
                break;
            }
            case Canvas::DrawItem::Kind::MaskPop: {
                auto it = pushCommand.find(item.pushIndex);
                if (it != pushCommand.end()) {
                    out.PopMask(it->second);
                }
                break;
            }
        }
    }
}

void BuildUiDrawList(const Scene& scene, DrawList& out, int screenWidth, int screenHeight) {
    out.Clear();
    out.screenWidth = screenWidth;
    out.screenHeight = screenHeight;
    for (const Canvas* c : Canvas::RootCanvases(scene)) {
        if (c->IsActiveAndEnabled()) {
            AppendCanvasToDrawList(*c, out);
        }
    }
}

}  // namespace engine
