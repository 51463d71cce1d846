// Automatic layout: layout groups place and size their children, content size fitters size their
// own rect to what the content prefers, layout elements override what a child reports.
//
// A child's sizes (min, preferred, flexible) per axis come from its LayoutElement where set
// (values ≥ 0), else from its Graphic (a Text's text size, an Image's sprite size), else from a
// layout group on it, else 0. Inactive children and those with ignoreLayout take no part.
//
// Coordinates of the arithmetic: positions along an axis run from the group's start edge —
// left for x, top for y — as a reader reads rows; children are anchored to the top-left corner
// of the group when placed.
//
// The canvas runs the layout of its tree once per frame (RunLayout) before re-placing rects.
#pragma once

#include <span>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/ui/RectMath.h"

namespace engine {

class RectTransform;
class SceneObject;

struct Padding {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
};

class LayoutElement : public Component {
    ORVELLA_COMPONENT(LayoutElement)

public:
    bool ignoreLayout = false;
    float minWidth = -1.0f;
    float minHeight = -1.0f;
    float preferredWidth = -1.0f;
    float preferredHeight = -1.0f;
    float flexibleWidth = -1.0f;
    float flexibleHeight = -1.0f;
};

enum class FitMode { Unconstrained, MinSize, PreferredSize };

class ContentSizeFitter : public Component {
    ORVELLA_COMPONENT(ContentSizeFitter)

public:
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;
};

class LayoutGroup : public Component {
public:
    Padding padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // The group's own sizes along an axis (0: x, 1: y), from its children.
    virtual float MinSize(int axis) = 0;
    virtual float PreferredSize(int axis) = 0;
    // Places the children; called by RunLayout.
    virtual void SetLayout() = 0;

protected:
    std::vector<RectTransform*> layoutChildren() const;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0.0f;
    bool childControlWidth = true;
    bool childControlHeight = true;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool reverseArrangement = false;

    float MinSize(int axis) override;
    float PreferredSize(int axis) override;
    void SetLayout() override;

protected:
    virtual bool isVertical() const = 0;

private:
    // The group's min (preferred false) or preferred size on an axis from its children's sizes.
    float contentSize(int axis, bool preferred);
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    ORVELLA_COMPONENT(HorizontalLayoutGroup)

protected:
    bool isVertical() const override { return false; }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    ORVELLA_COMPONENT(VerticalLayoutGroup)

protected:
    bool isVertical() const override { return true; }
};

class GridLayoutGroup : public LayoutGroup {
    ORVELLA_COMPONENT(GridLayoutGroup)

public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class StartAxis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    glm::vec2 cellSize{100.0f, 100.0f};
    glm::vec2 spacing{0.0f};
    Corner startCorner = Corner::UpperLeft;
    StartAxis startAxis = StartAxis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    float MinSize(int axis) override;
    float PreferredSize(int axis) override;
    void SetLayout() override;
};

// ---- the arithmetic, for the components and for tests ---------------------------------------
struct ChildSizes {
    float min = 0.0f;
    float preferred = 0.0f;
    float flexible = 0.0f;
    float current = 0.0f;  // the child's size now (used when the group does not control it)
};
struct AxisSlot {
    float pos = 0.0f;  // from the start edge (left / top)
    float size = 0.0f;
};

// Children in a row along the axis of a horizontal / vertical group of `available` length.
std::vector<AxisSlot> LayoutAlongAxis(std::span<const ChildSizes> children, float available,
                                      float padStart, float padEnd, float spacing, bool controlSize,
                                      bool forceExpand, float alignment);
// One child across the group's other axis.
AxisSlot LayoutAcrossAxis(const ChildSizes& child, float available, float padStart, float padEnd,
                          bool controlSize, bool forceExpand, float alignment);

struct GridCell {
    int column = 0;
    int row = 0;
    glm::vec2 pos{0.0f};  // from the top-left of the group
};
struct GridSettings {
    glm::vec2 size{0.0f};
    Padding padding;
    glm::vec2 cellSize{100.0f};
    glm::vec2 spacing{0.0f};
    GridLayoutGroup::Corner startCorner = GridLayoutGroup::Corner::UpperLeft;
    GridLayoutGroup::StartAxis startAxis = GridLayoutGroup::StartAxis::Horizontal;
    GridLayoutGroup::Constraint constraint = GridLayoutGroup::Constraint::Flexible;
    int constraintCount = 2;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
};
std::vector<GridCell> LayoutGrid(const GridSettings& settings, int childCount);

// A child's min / preferred / flexible size along an axis as layout sees it.
ChildSizes LayoutSizesOf(RectTransform& child, int axis);
// Puts a child at `pos` (from the parent's top-left) with `size` along an axis.
void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size);

// Runs every content size fitter and layout group below (and on) `root`, parents first.
void RunLayout(SceneObject& root);

}  // namespace engine
