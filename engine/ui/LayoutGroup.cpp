/*
 * Measures UI children and places them. RunLayout walks down the tree: it fits an object's own
 * rect, lets its group place the children, then visits those children. A group collects
 * participants with layoutChildren, measures them with LayoutSizesOf, passes plain numbers to
 * LayoutAlongAxis, LayoutAcrossAxis or LayoutGrid, and writes the results with SetChildAlongAxis.
 * Measuring recurses on its own, since LayoutSizesOf asks a nested group for its size and that
 * group measures its children in turn.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// Alignment along an axis measured from the start edge (left, top): 0, 0.5 or 1.
float alignmentOnAxis(TextAnchor a, int axis) {
    // The fraction's y runs upward while layout runs down from the top, hence the flip: y = 1
    // gives 0.
    const glm::vec2 f = AnchorFraction(a);
    return axis == 0 ? f.x : 1.0f - f.y;
}

float padStartOf(const Padding& p, int axis) { return axis == 0 ? p.left : p.top; }
float padEndOf(const Padding& p, int axis) { return axis == 0 ? p.right : p.bottom; }

}  // namespace

// Children get their preferred sizes when there is room, shrink evenly towards their minimums when
// there is not, and share any surplus by flexible weight. Take two controlled children of min 50
// and preferred 100, with padding 10 at both ends and spacing 10: the totals are 130 and 230. At
// 180 available each gets 75; at 300 with forceExpand each gets 135, at positions 10 and 155.
// Below 130 they stay at 50 and overflow.
std::vector<AxisSlot> LayoutAlongAxis(std::span<const ChildSizes> children, float available,
                                      float padStart, float padEnd, float spacing, bool controlSize,
                                      bool forceExpand, float alignment) {
    std::vector<AxisSlot> out;
    out.reserve(children.size());
    // The empty test matters because size() - 1 is unsigned and would wrap.
    const float gaps = children.empty() ? 0.0f : spacing * static_cast<float>(children.size() - 1);
    float totalMin = padStart + padEnd + gaps;
    float totalPreferred = totalMin;
    float totalFlexible = 0.0f;
    for (const ChildSizes& c : children) {
        // An uncontrolled child counts its current size as both minimum and preferred, so it
        // neither shrinks nor grows.
        const float min = controlSize ? c.min : c.current;
        const float pref = controlSize ? std::max(c.preferred, c.min) : c.current;
        // forceExpand raises the weight to at least 1; a larger flexible value keeps its greater
        // share.
        const float flex = std::max(c.flexible, forceExpand ? 1.0f : 0.0f);
        totalMin += min;
        totalPreferred += pref;
        totalFlexible += flex;
    }
    float pos = padStart;
    float flexMultiplier = 0.0f;
    const float surplus = available - totalPreferred;
    if (surplus > 0.0f) {
        // Alignment moves the whole row only when no child can take the surplus: with 60 left over
        // and alignment 0.5 the row starts 30 after the padding.
        if (totalFlexible == 0.0f) {
            pos = padStart + surplus * alignment;
        } else {
            flexMultiplier = surplus / totalFlexible;
        }
    }
    float minMaxLerp = 0.0f;
    // Equal totals would divide by zero, and there is then nothing to interpolate.
    if (totalMin != totalPreferred) {
        minMaxLerp = std::clamp((available - totalMin) / (totalPreferred - totalMin), 0.0f, 1.0f);
    }
    for (const ChildSizes& c : children) {
        const float flex = std::max(c.flexible, forceExpand ? 1.0f : 0.0f);
        if (controlSize) {
            const float pref = std::max(c.preferred, c.min);
            // The two adjustments do not overlap: flexMultiplier is above 0 only when every child
            // already has its preferred size.
            const float size = c.min + (pref - c.min) * minMaxLerp + flex * flexMultiplier;
            out.push_back({pos, size});
            pos += size + spacing;
        } else {
            // The child keeps its size; its share of the surplus becomes space around it.
            const float cell = c.current + flex * flexMultiplier;
            // A child of 40 in a cell of 100 at alignment 0.5 sits 30 into it. The next child
            // starts after the cell, not after the child.
            out.push_back({pos + (cell - c.current) * alignment, c.current});
            pos += cell + spacing;
        }
    }
    return out;
}

// Any positive flexible weight fills the inner length, since there is no sibling to share it with.
// Otherwise the size is the inner length held between minimum and preferred: with inner 100, min
// 20 and preferred 60 it is 60, offset by 20 when centred. A minimum larger than the inner length
// wins and the child overhangs, on both sides when centred.
AxisSlot LayoutAcrossAxis(const ChildSizes& c, float available, float padStart, float padEnd,
                          bool controlSize, bool forceExpand, float alignment) {
    const float inner = available - padStart - padEnd;
    float size = c.current;
    if (controlSize) {
        const float flex = std::max(c.flexible, forceExpand ? 1.0f : 0.0f);
        size = flex > 0.0f ? std::max(inner, c.min)
                           : std::clamp(inner, c.min, std::max(c.preferred, c.min));
    }
    return {padStart + (inner - size) * alignment, size};
}

std::vector<GridCell> LayoutGrid(const GridSettings& s, int n) {
    std::vector<GridCell> out;
    if (n <= 0) {
        return out;
    }
    const float padH = s.padding.left + s.padding.right;
    const float padV = s.padding.top + s.padding.bottom;
    int countX = 1;
    int countY = 1;
    // Keeps the divisions below valid when the count is zero or negative.
    const int k = std::max(1, s.constraintCount);
    if (s.constraint == GridLayoutGroup::Constraint::FixedColumnCount) {
        countX = k;
        // Integer division rounded up: 7 children in 3 columns need 3 rows.
        countY = (n + k - 1) / k;
    } else if (s.constraint == GridLayoutGroup::Constraint::FixedRowCount) {
        countY = k;
        countX = (n + k - 1) / k;
    } else {
        const float stepX = s.cellSize.x + s.spacing.x;
        const float stepY = s.cellSize.y + s.spacing.y;
        // N cells have only N - 1 gaps, so one spacing is added before dividing by the step. The
        // 0.001 keeps an exact fit from being rounded down: inner width 320 with cells of 100 and
        // spacing 10 gives 3 columns. At least one column is kept even if it does not fit, and a
        // step of zero or less puts all n in one line.
        countX = stepX > 0.0f ? std::max(1, static_cast<int>(std::floor(
                                                (s.size.x - padH + s.spacing.x + 0.001f) / stepX)))
                              : n;
        countY = stepY > 0.0f ? std::max(1, static_cast<int>(std::floor(
                                                (s.size.y - padV + s.spacing.y + 0.001f) / stepY)))
                              : n;
    }
    const bool horizontal = s.startAxis == GridLayoutGroup::StartAxis::Horizontal;
    // perMain is how many cells are filled before wrapping. actualX and actualY are the columns
    // and rows really occupied, so that two children in a five-column grid are aligned as a block
    // two wide.
    int perMain = 0;
    int actualX = 0;
    int actualY = 0;
    if (horizontal) {
        perMain = countX;
        actualX = std::clamp(countX, 1, n);
        actualY = std::clamp(countY, 1, (n + perMain - 1) / perMain);
    } else {
        perMain = countY;
        actualY = std::clamp(countY, 1, n);
        actualX = std::clamp(countX, 1, (n + perMain - 1) / perMain);
    }
    // Rows a flexible grid cannot fit still get laid out below the last one.
    if (horizontal && s.constraint == GridLayoutGroup::Constraint::Flexible) {
        actualY = (n + perMain - 1) / perMain;
    }
    if (!horizontal && s.constraint == GridLayoutGroup::Constraint::Flexible) {
        actualX = (n + perMain - 1) / perMain;
    }
    const glm::vec2 required(actualX * s.cellSize.x + (actualX - 1) * s.spacing.x,
                             actualY * s.cellSize.y + (actualY - 1) * s.spacing.y);
    // Space left after padding is split by alignment: 400 wide with a 320 block, centred and
    // unpadded, starts at 40. A block that is too large makes the remainder negative and
    // overhangs.
    const glm::vec2 start(
        s.padding.left + (s.size.x - padH - required.x) * alignmentOnAxis(s.childAlignment, 0),
        s.padding.top + (s.size.y - padV - required.y) * alignmentOnAxis(s.childAlignment, 1));
    // Relies on the order of Corner: odd values are the right-hand corners, and 2 and 3 are the
    // lower ones.
    const int corner = static_cast<int>(s.startCorner);
    for (int i = 0; i < n; ++i) {
        // With perMain 3, child 5 is at column 2, row 1 when filling horizontally, and at column
        // 1, row 2 when filling vertically.
        int x = horizontal ? i % perMain : i / perMain;
        int y = horizontal ? i / perMain : i % perMain;
        // Mirrors within the occupied block, so a partly filled last row hugs the right edge: with
        // 4 children in 3 columns, the last one goes to column 2.
        if (corner % 2 == 1) {
            x = actualX - 1 - x;
        }
        if (corner / 2 == 1) {
            y = actualY - 1 - y;
        }
        out.push_back({x,
                       y,
                       {start.x + (s.cellSize.x + s.spacing.x) * x,
                        start.y + (s.cellSize.y + s.spacing.y) * y}});
    }
    return out;
}

// An enabled layout group is asked before a Graphic, which supplies only a preferred size. An
// enabled LayoutElement then overrides single values; flexible comes from nowhere else.
ChildSizes LayoutSizesOf(RectTransform& child, int axis) {
    ChildSizes s;
    s.current = child.Rect().Size()[axis];
    SceneObject& o = child.GetSceneObject();
    float pref = -1.0f;
    float min = -1.0f;
    if (auto* group = o.GetComponent<LayoutGroup>(); group != nullptr && group->Enabled()) {
        pref = group->PreferredSize(axis);
        min = group->MinSize(axis);
    } else if (auto* g = o.GetComponent<Graphic>(); g != nullptr && g->Enabled()) {
        pref = axis == 0 ? g->PreferredWidth() : g->PreferredHeight();
    }
    // The initial -1 means nothing was reported and becomes 0 here.
    s.preferred = std::max(pref, 0.0f);
    s.min = std::max(min, 0.0f);
    if (auto* e = o.GetComponent<LayoutElement>(); e != nullptr && e->Enabled()) {
        const float eMin = axis == 0 ? e->minWidth : e->minHeight;
        const float ePref = axis == 0 ? e->preferredWidth : e->preferredHeight;
        const float eFlex = axis == 0 ? e->flexibleWidth : e->flexibleHeight;
        // Negative means not set, so 0 is a real override.
        if (eMin >= 0.0f) s.min = eMin;
        if (ePref >= 0.0f) s.preferred = ePref;
        if (eFlex >= 0.0f) s.flexible = eFlex;
    }
    // Repeated after the overrides: a minimum of 80 with a preferred size of 50 yields a preferred
    // size of 80.
    s.preferred = std::max(s.preferred, s.min);
    return s;
}

void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
    // Starting from the present placement leaves the other axis untouched, so the two axes can be
    // set in separate calls.
    RectPlacement p = child.Placement();
    // Anchored to the parent's top-left corner, positions measured right and down from it.
    p.anchorMin[axis] = axis == 0 ? 0.0f : 1.0f;
    p.anchorMax[axis] = p.anchorMin[axis];
    p.sizeDelta[axis] = size;
    // anchoredPosition locates the pivot, whose y counts from the bottom. With pos 10, size 100
    // and pivot 0.5, x becomes 60 and y becomes -60.
    p.anchoredPosition[axis] =
        axis == 0 ? pos + size * p.pivot.x : -pos - size * (1.0f - p.pivot.y);
    // Skips the write when nothing differs, so a settled layout does not set placements again
    // every frame.
    if (!(p.anchorMin == child.AnchorMin() && p.anchorMax == child.AnchorMax() &&
          p.sizeDelta == child.SizeDelta() && p.anchoredPosition == child.AnchoredPosition())) {
        child.SetPlacement(p);
    }
}

// Returns the participants in sibling order, which is the order they are laid out in. A disabled
// LayoutElement cannot exclude its child.
std::vector<RectTransform*> LayoutGroup::layoutChildren() const {
    std::vector<RectTransform*> out;
    const SceneObject& o = GetSceneObject();
    for (std::size_t i = 0; i < o.ChildCount(); ++i) {
        SceneObject* c = o.Child(i);
        if (!c->ActiveSelf()) {
            continue;
        }
        auto* rt = AsRectTransform(c->GetTransform());
        if (rt == nullptr) {
            continue;
        }
        if (auto* e = c->GetComponent<LayoutElement>();
            e != nullptr && e->Enabled() && e->ignoreLayout) {
            continue;
        }
        out.push_back(rt);
    }
    return out;
}

float HorizontalOrVerticalLayoutGroup::MinSize(int axis) { return contentSize(axis, false); }

float HorizontalOrVerticalLayoutGroup::PreferredSize(int axis) { return contentSize(axis, true); }

// Along the group's direction the children add up with the gaps; across it the largest one
// decides. A vertical group with padding 5 on all sides, spacing 10 and children 30 and 50 high is
// 100 high; if they are 30 and 50 wide, it is 60 wide.
float HorizontalOrVerticalLayoutGroup::contentSize(int axis, bool preferred) {
    const auto kids = layoutChildren();
    const bool along = (axis == 1) == isVertical();
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    float total = axis == 0 ? padding.left + padding.right : padding.top + padding.bottom;
    float best = 0.0f;
    for (RectTransform* k : kids) {
        const ChildSizes s = LayoutSizesOf(*k, axis);
        // The same choice as in LayoutAlongAxis, so the reported size matches what placement will
        // use.
        const float v = control ? (preferred ? s.preferred : s.min) : s.current;
        if (along)
            total += v;
        else
            best = std::max(best, v);
    }
    if (along && !kids.empty()) total += spacing * static_cast<float>(kids.size() - 1);
    return along ? total : total + best;
}

void HorizontalOrVerticalLayoutGroup::SetLayout() {
    auto* rt = AsRectTransform(GetTransform());
    if (rt == nullptr) {
        return;
    }
    auto kids = layoutChildren();
    // Only the order changes: positions and alignment still run from the start edge.
    if (reverseArrangement) {
        std::reverse(kids.begin(), kids.end());
    }
    const glm::vec2 size = rt->Rect().Size();
    const int alongAxis = isVertical() ? 1 : 0;
    const int acrossAxis = 1 - alongAxis;
    std::vector<ChildSizes> alongSizes;
    alongSizes.reserve(kids.size());
    // All children are measured before any is placed, because each slot depends on the totals.
    for (RectTransform* k : kids) {
        alongSizes.push_back(LayoutSizesOf(*k, alongAxis));
    }
    const bool controlAlong = alongAxis == 0 ? childControlWidth : childControlHeight;
    const bool expandAlong = alongAxis == 0 ? childForceExpandWidth : childForceExpandHeight;
    const bool controlAcross = acrossAxis == 0 ? childControlWidth : childControlHeight;
    const bool expandAcross = acrossAxis == 0 ? childForceExpandWidth : childForceExpandHeight;
    const auto slots = LayoutAlongAxis(alongSizes, size[alongAxis], padStartOf(padding, alongAxis),
                                       padEndOf(padding, alongAxis), spacing, controlAlong,
                                       expandAlong, alignmentOnAxis(childAlignment, alongAxis));
    for (std::size_t i = 0; i < kids.size(); ++i) {
        SetChildAlongAxis(*kids[i], alongAxis, slots[i].pos, slots[i].size);
        // Measured after the child's main-axis placement is written, as a preferred height can
        // depend on the width: a flexible grid's does. Keep this order.
        const AxisSlot across = LayoutAcrossAxis(
            LayoutSizesOf(*kids[i], acrossAxis), size[acrossAxis], padStartOf(padding, acrossAxis),
            padEndOf(padding, acrossAxis), controlAcross, expandAcross,
            alignmentOnAxis(childAlignment, acrossAxis));
        SetChildAlongAxis(*kids[i], acrossAxis, across.pos, across.size);
    }
}

// Cells have a fixed size, so a grid has no smaller minimum to offer.
float GridLayoutGroup::MinSize(int axis) { return PreferredSize(axis); }

float GridLayoutGroup::PreferredSize(int axis) {
    const int n = static_cast<int>(layoutChildren().size());
    const int k = std::max(1, constraintCount);
    int count = 0;
    if (constraint == Constraint::FixedColumnCount) {
        count = axis == 0 ? k : (n + k - 1) / k;
    } else if (constraint == Constraint::FixedRowCount) {
        count = axis == 1 ? k : (n + k - 1) / k;
    } else if (axis == 0) {
        // With no fixed count the preferred width aims at a roughly square grid: 10 children ask
        // for 4 columns.
        count = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
    } else {
        // The height follows from the columns that fit the present width, by the same formula as
        // LayoutGrid: 10 children in 3 columns need 4 rows. The width must therefore be settled
        // first.
        auto* rt = AsRectTransform(GetTransform());
        const float width = rt != nullptr ? rt->Rect().width : 0.0f;
        const float step = cellSize.x + spacing.x;
        const int cols =
            step > 0.0f
                ? std::max(1,
                           static_cast<int>(std::floor(
                               (width - padding.left - padding.right + spacing.x + 0.001f) / step)))
                : 1;
        count = (n + cols - 1) / cols;
    }
    const float pad = axis == 0 ? padding.left + padding.right : padding.top + padding.bottom;
    // The max keeps a count of zero from subtracting a spacing.
    return pad + count * cellSize[axis] + std::max(0, count - 1) * spacing[axis];
}

void GridLayoutGroup::SetLayout() {
    auto* rt = AsRectTransform(GetTransform());
    if (rt == nullptr) {
        return;
    }
    const auto kids = layoutChildren();
    GridSettings s;
    s.size = rt->Rect().Size();
    s.padding = padding;
    s.cellSize = cellSize;
    s.spacing = spacing;
    s.startCorner = startCorner;
    s.startAxis = startAxis;
    s.constraint = constraint;
    s.constraintCount = constraintCount;
    s.childAlignment = childAlignment;
    // Cells come back in child order, one per child, so the index pairs them. The children's own
    // sizes are not consulted.
    const auto cells = LayoutGrid(s, static_cast<int>(kids.size()));
    for (std::size_t i = 0; i < kids.size(); ++i) {
        SetChildAlongAxis(*kids[i], 0, cells[i].pos.x, cellSize.x);
        SetChildAlongAxis(*kids[i], 1, cells[i].pos.y, cellSize.y);
    }
}

void RunLayout(SceneObject& root) {
    // An inactive object ends the walk for its whole subtree.
    if (!root.ActiveInHierarchy()) {
        return;
    }
    if (auto* rt = AsRectTransform(root.GetTransform())) {
        // One pass over the components (this runs for every UI object every frame); fitters
        // are a final type, known by name.
        ContentSizeFitter* fitter = nullptr;
        LayoutGroup* group = nullptr;
        for (Component* c : root.Components()) {
            if (c->TypeName() == ContentSizeFitter::kTypeName) {
                // The first fitter found is kept, and likewise the first group.
                fitter = fitter != nullptr ? fitter : static_cast<ContentSizeFitter*>(c);
            } else if (group == nullptr) {
                group = dynamic_cast<LayoutGroup*>(c);
            }
        }
        // Fitting comes before SetLayout, which divides up the group's own rect. Width is fitted
        // before height because a height may be derived from the width.
        if (fitter != nullptr && fitter->Enabled()) {
            for (int axis = 0; axis < 2; ++axis) {
                const FitMode mode = axis == 0 ? fitter->horizontalFit : fitter->verticalFit;
                if (mode == FitMode::Unconstrained) {
                    continue;
                }
                // Measures the object itself, so a group on the same object supplies the size to
                // fit.
                const ChildSizes s = LayoutSizesOf(*rt, axis);
                rt->SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis),
                                              mode == FitMode::MinSize ? s.min : s.preferred);
            }
        }
        if (group != nullptr && group->Enabled()) {
            group->SetLayout();
        }
    }
    // Children come last: a child's own fitter runs after its parent has placed it and so
    // overrides the size given on the axes it fits.
    for (std::size_t i = 0; i < root.ChildCount(); ++i) {
        RunLayout(*root.Child(i));
    }
}

}  // namespace engine
