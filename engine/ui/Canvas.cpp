/*
 * Fits root canvases to the screen and flattens their object trees into ordered draw items. Each
 * enabled canvas hooks the layout phase, but only a root acts on it: UpdateLayout() sets the
 * scale, places the root rect, runs the layout and then lets collect() walk the tree. Nested
 * canvases are covered by their root's walk. A per-engine list of enabled canvases lets
 * RootCanvases() find the roots without searching the scene.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// Canvases that are enabled on active objects, so ray casts and the renderer find the root
// canvases without walking the whole scene. One list per engine.
struct EnabledCanvases {
    // Raw pointers in the order of enabling; OnDisable() and the destructor take them out.
    std::vector<Canvas*> canvases;
};
std::vector<Canvas*>& enabledCanvases() { return Services().Get<EnabledCanvases>().canvases; }

// The sibling indices from the scene root down to `o`.
std::vector<int> hierarchyPath(const SceneObject& o) {
    // Gathered from the object upwards, then reversed: index 2 under a root object of index 1
    // gives {1, 2}. Compared element by element, such paths sort in hierarchy order, parents
    // before their children.
    std::vector<int> path;
    for (const SceneObject* p = &o; p != nullptr; p = p->Parent()) {
        path.push_back(p->SiblingIndex());
    }
    std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace

// The layout hook and the draw items are left out on purpose: they belong to the source, and a
// copied hook id would keep OnEnable() from installing the copy's own.
Canvas::Canvas(const Canvas& other)
    : Component(other),
      renderMode(other.renderMode),
      sortingOrder(other.sortingOrder),
      _scaleFactor(other._scaleFactor) {}

Canvas::~Canvas() { std::erase(enabledCanvases(), this); }

// Combines the enabled groups from the object upwards: alphas multiply (0.5 under 0.8 gives 0.4),
// and one false flag is enough to turn a flag off. A group with ignoreParentGroups ends the walk
// after its own object, whose other groups still count.
GroupState GroupStateOf(const SceneObject& object) {
    GroupState s;
    for (const SceneObject* o = &object; o != nullptr; o = o->Parent()) {
        bool stop = false;
        for (CanvasGroup* g : o->GetComponents<CanvasGroup>()) {
            if (!g->Enabled()) {
                continue;
            }
            s.alpha *= g->alpha;
            s.interactable = s.interactable && g->interactable;
            s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) {
            break;
        }
    }
    return s;
}

// Answers the outermost enabled canvas's scale, as of its last UpdateLayout(); a nested canvas's
// own factor is not used.
float Canvas::ScaleFactor() const {
    const Canvas* root = this;
    for (const SceneObject* o = GetSceneObject().Parent(); o != nullptr; o = o->Parent()) {
        if (const Canvas* c = o->GetComponent<Canvas>(); c != nullptr && c->Enabled()) {
            root = c;
        }
    }
    return root->_appliedScale;
}

// Disabled canvases further up do not count, so disabling an outer canvas turns the inner one into
// a root.
bool Canvas::IsRootCanvas() const {
    for (const SceneObject* o = GetSceneObject().Parent(); o != nullptr; o = o->Parent()) {
        if (const Canvas* c = o->GetComponent<Canvas>(); c != nullptr && c->Enabled()) {
            return false;
        }
    }
    return true;
}

Canvas* Canvas::RootCanvas() {
    Canvas* root = this;
    for (const SceneObject* o = GetSceneObject().Parent(); o != nullptr; o = o->Parent()) {
        if (Canvas* c = o->GetComponent<Canvas>(); c != nullptr && c->Enabled()) {
            root = c;
        }
    }
    return root;
}

void Canvas::OnEnable() {
    if (std::find(enabledCanvases().begin(), enabledCanvases().end(), this) ==
        enabledCanvases().end()) {
        enabledCanvases().push_back(this);
    }
    Scene* scene = GetScene();
    Engine* engine = scene != nullptr ? scene->GetEngine() : nullptr;
    if (engine == nullptr || _hook != 0) {
        return;
    }
    // Nested canvases are hooked too, and the root test is repeated each frame, because enabling
    // or disabling an outer canvas changes the answer. The Ref lets the hook notice that the
    // canvas is gone.
    Ref<Canvas> self(this);
    _hookEngine = engine;
    _hook = engine->AddPhaseHook(FramePhase::Layout, [self] {
        Canvas* c = self.Get();
        if (c != nullptr && c->IsActiveAndEnabled() && c->IsRootCanvas()) {
            c->UpdateLayout(Screen::Width(), Screen::Height());
        }
    });
}

void Canvas::OnDisable() {
    std::erase(enabledCanvases(), this);
    // Uses the engine remembered at hooking time, so removal does not depend on what the scene
    // answers now. Resetting the id lets the next OnEnable() hook again.
    if (_hookEngine != nullptr && _hook != 0) {
        _hookEngine->RemovePhaseHook(_hook);
    }
    _hook = 0;
    _hookEngine = nullptr;
    _items.clear();
}

// The order matters: the scale decides the root's size, the layout works within that size, and
// collect() reads world rects that must be up to date by then. World-space canvases keep their own
// placement but are laid out and collected as well.
void Canvas::UpdateLayout(int screenWidth, int screenHeight) {
    SceneObject& obj = GetSceneObject();
    auto* rt = AsRectTransform(obj.GetTransform());
    const glm::vec2 screen(static_cast<float>(std::max(screenWidth, 1)),
                           static_cast<float>(std::max(screenHeight, 1)));
    if (const CanvasScaler* scaler = obj.GetComponent<CanvasScaler>();
        scaler != nullptr && scaler->Enabled()) {
        _appliedScale = scaler->ScaleFactorFor(screen);
    } else {
        _appliedScale = _scaleFactor;
    }
    // Written as a negated comparison so that NaN is caught too; the scale is a divisor below.
    if (!(_appliedScale > 0.0f) || !std::isfinite(_appliedScale)) {
        _appliedScale = 1.0f;
    }
    if (rt != nullptr && renderMode != RenderMode::WorldSpace) {
        RectPlacement p = rt->Placement();
        p.anchorMin = p.anchorMax = glm::vec2(0.0f);
        p.pivot = glm::vec2(0.5f);
        // A 1920x1080 screen at scale 1.5 gives a 1280x720 canvas. The local scale below brings it
        // back to 1920x1080 and the position centres it at (960, 540), so world units are screen
        // pixels.
        p.sizeDelta = screen / _appliedScale;
        if (!(p.sizeDelta == rt->SizeDelta() && p.anchorMin == rt->AnchorMin() &&
              p.anchorMax == rt->AnchorMax() && p.pivot == rt->Pivot())) {
            rt->SetPlacement(p);
        }
        rt->SetLocalScale(glm::vec3(_appliedScale, _appliedScale, 1.0f));
        rt->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        rt->SetPosition({screen.x * 0.5f, screen.y * 0.5f, 0.0f});
    }
    RunLayout(obj);
    if (rt != nullptr) {
        rt->ApplyPlacementTree();
    }
    _items.clear();
    int depth = 0;
    // Covers groups on the canvas object itself and above it, which the walk below does not count.
    const GroupState groups = GroupStateOf(obj);
    collect(obj, std::nullopt, std::nullopt, 0, groups.alpha, groups.blocksRaycasts, depth);
}

namespace {
std::optional<ScissorRect> intersect(const std::optional<ScissorRect>& a, const ScissorRect& b) {
    if (!a) {
        return b;
    }
    const int x0 = std::max(a->x, b.x);
    const int y0 = std::max(a->y, b.y);
    const int x1 = std::min(a->x + a->width, b.x + b.width);
    const int y1 = std::min(a->y + a->height, b.y + b.height);
    // Rects that don't overlap give zero size rather than no clip, which would mean unclipped.
    // Spans 0..100 and 80..180 leave x 80, width 20; with 120..220 the width would be -20 and
    // becomes 0.
    return ScissorRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}
std::optional<UiRect> intersect(const std::optional<UiRect>& a, const UiRect& b) {
    if (!a) {
        return b;
    }
    const glm::vec2 lo = glm::max(a->Min(), b.Min());
    // Raising hi to at least lo collapses rects that don't overlap to an empty one.
    const glm::vec2 hi = glm::max(lo, glm::min(a->Max(), b.Max()));
    return UiRect::FromMinMax(lo, hi);
}
}  // namespace

// Adds the object's graphic before its children. Clip, hit area, stencil, alpha and blocking are
// passed by value, so changes reach the descendants but not the siblings; depth is shared by
// reference and numbers the graphics across the whole tree.
void Canvas::collect(SceneObject& obj, std::optional<ScissorRect> clip, std::optional<UiRect> hit,
                     int stencil, float alpha, bool blocks, int& depth) {
    if (!obj.ActiveInHierarchy()) {
        return;
    }
    // One pass over the components: this walk visits every UI object each frame, and looking
    // each kind up on its own costs a dynamic_cast per component per kind. Groups and masks are
    // final types, so their names identify them.
    Graphic* graphic = nullptr;
    const Mask* mask = nullptr;
    const RectMask2D* rectMask = nullptr;
    const bool isRoot = &obj == &GetSceneObject();
    for (Component* c : obj.Components()) {
        const std::string_view type = c->TypeName();
        if (type == CanvasGroup::kTypeName) {
            const auto* g = static_cast<const CanvasGroup*>(c);
            // UpdateLayout() already put the root's groups into the starting values; counting them
            // again would turn an alpha of 0.5 into 0.25.
            if (isRoot || !g->Enabled()) {
                continue;
            }
            if (g->ignoreParentGroups) {
                alpha = g->alpha;
                blocks = g->blocksRaycasts;
            } else {
                alpha *= g->alpha;
                blocks = blocks && g->blocksRaycasts;
            }
        } else if (type == Mask::kTypeName) {
            mask = mask != nullptr ? mask : static_cast<const Mask*>(c);
        } else if (type == RectMask2D::kTypeName) {
            rectMask = rectMask != nullptr ? rectMask : static_cast<const RectMask2D*>(c);
        } else if (graphic == nullptr) {
            graphic = dynamic_cast<Graphic*>(c);
        }
    }
    auto* rt = AsRectTransform(obj.GetTransform());
    if (graphic != nullptr && !graphic->Enabled()) {
        graphic = nullptr;
    }
    // A mask takes its shape from the graphic on its own object, so without an enabled one it has
    // no effect.
    const bool masking = mask != nullptr && mask->Enabled() && graphic != nullptr;
    std::size_t pushIndex = 0;
    if (graphic != nullptr) {
        DrawItem item;
        item.graphic = graphic;
        item.clip = clip;
        item.hitClip = hit;
        // Bounds are filled in only for graphics that can take a ray cast.
        if (rt != nullptr && graphic->raycastTarget && blocks) {
            item.bounds = rt->WorldRect();
        }
        item.stencil = stencil;
        item.alpha = alpha;
        item.bBlocksRaycasts = blocks;
        // A hidden mask graphic stays in the list and keeps its depth; only its drawing is
        // switched off.
        item.bVisible = !masking || mask->showMaskGraphic;
        graphic->_depth = depth++;
        _items.push_back(std::move(item));
        if (masking) {
            DrawItem push;
            push.kind = DrawItem::Kind::MaskPush;
            push.graphic = graphic;
            push.clip = clip;
            // Outside other masks, the mask's own graphic has stencil 0, while its push and its
            // children have 1; a mask nested inside pushes 2.
            push.stencil = stencil + 1;
            // Kept as an index, because the children's items may reallocate the list.
            pushIndex = _items.size();
            _items.push_back(std::move(push));
            stencil += 1;
        }
    }
    if (rt != nullptr) {
        // Comes after the object's own item was added, so only descendants are narrowed. Both mask
        // kinds limit the hit area, but only a rect mask sets the scissor clip.
        if ((rectMask != nullptr && rectMask->Enabled()) || masking) {
            const UiRect world = rt->WorldRect();
            hit = intersect(hit, world);
            if (rectMask != nullptr && rectMask->Enabled()) {
                // Rounded outwards so that partly covered edge pixels are kept: 10.4 to 30.6
                // becomes 10 to 31, a width of 21.
                const int x0 = static_cast<int>(std::floor(world.x));
                const int y0 = static_cast<int>(std::floor(world.y));
                const int x1 = static_cast<int>(std::ceil(world.x + world.width));
                const int y1 = static_cast<int>(std::ceil(world.y + world.height));
                clip = intersect(clip, ScissorRect{x0, y0, x1 - x0, y1 - y0});
            }
        }
    }
    for (std::size_t i = 0; i < obj.ChildCount(); ++i) {
        collect(*obj.Child(i), clip, hit, stencil, alpha, blocks, depth);
    }
    if (masking) {
        // Follows all the children, closing the range its push opened. It repeats the push's
        // graphic, clip and stencil level, and pushIndex links the two.
        DrawItem pop = _items[pushIndex];
        pop.kind = DrawItem::Kind::MaskPop;
        pop.pushIndex = pushIndex;
        _items.push_back(std::move(pop));
    }
}

std::vector<Canvas*> Canvas::RootCanvases(const Scene& scene) {
    std::vector<Canvas*> roots;
    for (Canvas* c : enabledCanvases()) {
        // The list spans the whole engine, so canvases of other scenes are filtered out here.
        if (c->GetScene() == &scene && c->IsActiveAndEnabled() && c->IsRootCanvas()) {
            roots.push_back(c);
        }
    }
    if (roots.size() > 1) {
        // Paths are built once per canvas, not in each comparison. Canvases with equal
        // sortingOrder fall back to hierarchy order: {0, 3} comes before {1}, and {1} before {1,
        // 2}.
        std::vector<std::pair<Canvas*, std::vector<int>>> keyed;
        keyed.reserve(roots.size());
        for (Canvas* c : roots) {
            keyed.emplace_back(c, hierarchyPath(c->GetSceneObject()));
        }
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
            if (a.first->sortingOrder != b.first->sortingOrder) {
                return a.first->sortingOrder < b.first->sortingOrder;
            }
            return a.second < b.second;
        });
        for (std::size_t i = 0; i < keyed.size(); ++i) {
            roots[i] = keyed[i].first;
        }
    }
    return roots;
}

// Lays out at once instead of waiting for the layout phase, for callers that need current rects
// within the frame. It loops over a separate list, so canvases enabled or disabled meanwhile don't
// disturb the iteration.
void Canvas::ForceUpdateCanvases(const Scene& scene) {
    for (Canvas* c : RootCanvases(scene)) {
        c->UpdateLayout(Screen::Width(), Screen::Height());
    }
}

}  // namespace engine
