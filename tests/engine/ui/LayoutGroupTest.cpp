// Layout groups: the arithmetic along and across an axis, grids, and groups placing real
// children (with padding, spacing, child alignment and layout elements).
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <vector>

#include "UiTestScene.h"
#include "engine/testing/HeadlessHarness.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

using uitest::MakeBox;
using uitest::MakeCanvas;

// A table drives LayoutAlongAxis through its switches: whether the group sets the child sizes,
// whether surplus length is shared out, and where the block sits when surplus remains. Positions
// count from the start of the axis with the padding included. Padding leaves 400 - 10 - 10 = 380
// for the children.
TEST(LayoutGroup, AlongTheAxis) {
    struct Case {
        const char* name;
        bool controlSize;
        bool forceExpand;
        float alignment;
        // One slot per child, in child order.
        std::vector<AxisSlot> expected;
    };
    // Two children preferring 100 and 50 (min 20 and 10, now 80 and 40) in 400 with padding
    // 10 / 10 and spacing 5.
    std::vector<ChildSizes> children = {{20, 100, 0, 80}, {10, 50, 0, 40}};
    // Own sizes use 80 + 40 + 5 = 125 of the 380, leaving 255: end alignment starts at 10 + 255 =
    // 265, the middle at 10 + 127.5. Expansion splits the surplus evenly. Controlled, 380 - 155 =
    // 225 adds 112.5 to each preferred size. With own sizes, 127.5 follows the first child
    // instead, so the second starts at 10 + 80 + 127.5 + 5 = 222.5.
    const Case cases[] = {
        {"own sizes, start", false, false, 0.0f, {{10, 80}, {95, 40}}},
        {"own sizes, end", false, false, 1.0f, {{265, 80}, {350, 40}}},
        {"own sizes, middle", false, false, 0.5f, {{137.5f, 80}, {222.5f, 40}}},
        {"controlled, preferred", true, false, 0.0f, {{10, 100}, {115, 50}}},
        {"controlled and expanded: the surplus is shared",
         true,
         true,
         0.0f,
         {{10, 212.5f}, {227.5f, 162.5f}}},
        {"own sizes, expanded: the surplus becomes space",
         false,
         true,
         0.0f,
         {{10, 80}, {222.5f, 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto slots =
            LayoutAlongAxis(children, 400, 10, 10, 5, c.controlSize, c.forceExpand, c.alignment);
        // A wrong count has to stop the test here, because the loop indexes the expected list by
        // slot.
        ASSERT_EQ(slots.size(), c.expected.size());
        for (std::size_t i = 0; i < slots.size(); ++i) {
            EXPECT_FLOAT_EQ(slots[i].pos, c.expected[i].pos) << "child " << i;
            EXPECT_FLOAT_EQ(slots[i].size, c.expected[i].size) << "child " << i;
        }
    }
    // Too little room: controlled sizes shrink from preferred towards min, never below it.
    const auto tight = LayoutAlongAxis(children, 60, 0, 0, 0, true, false, 0.0f);
    // The minimums take 30 of the 60. The other 30 covers a quarter of the 120 between minimum and
    // preferred, so the sizes are 20 + 80 / 4 = 40 and 10 + 40 / 4 = 20.
    EXPECT_FLOAT_EQ(tight[0].size, 40.0f);
    EXPECT_FLOAT_EQ(tight[1].size, 20.0f);
    const auto tiny = LayoutAlongAxis(children, 5, 0, 0, 0, true, false, 0.0f);
    // The minimums total 30 in a length of 5, so the children overrun the axis.
    EXPECT_FLOAT_EQ(tiny[0].size, 20.0f);
    EXPECT_FLOAT_EQ(tiny[1].size, 10.0f);
}

// Lays out five cells per case and checks one of them. Positions are offsets from the grid's
// upper-left corner with y growing downwards, so the second row starts at 5 + 50 + 10 = 65.
TEST(LayoutGroup, Grid) {
    struct Case {
        const char* name;
        GridLayoutGroup::Constraint constraint;
        // The number of columns or rows to hold; the Flexible cases pass 0 and let the width
        // decide.
        int count;
        GridLayoutGroup::Corner corner;
        TextAnchor alignment;
        int child;
        glm::vec2 pos;
    };
    // 340 wide, 100 × 50 cells, spacing 10, padding 5: three columns fit.
    const Case cases[] = {
        {"flexible: fourth child starts row 2",
         GridLayoutGroup::Constraint::Flexible,
         0,
         GridLayoutGroup::Corner::UpperLeft,
         TextAnchor::UpperLeft,
         3,
         {5, 65}},
        {"two fixed columns",
         GridLayoutGroup::Constraint::FixedColumnCount,
         2,
         GridLayoutGroup::Corner::UpperLeft,
         TextAnchor::UpperLeft,
         3,
         {115, 65}},
        {"two fixed rows fill columns first in a horizontal grid",
         GridLayoutGroup::Constraint::FixedRowCount,
         2,
         GridLayoutGroup::Corner::UpperLeft,
         TextAnchor::UpperLeft,
         2,
         {225, 5}},
        {"from the upper right",
         GridLayoutGroup::Constraint::Flexible,
         0,
         GridLayoutGroup::Corner::UpperRight,
         TextAnchor::UpperLeft,
         0,
         {225, 5}},
        {"centred block",
         GridLayoutGroup::Constraint::FixedColumnCount,
         2,
         GridLayoutGroup::Corner::UpperLeft,
         TextAnchor::UpperCenter,
         0,
         {65, 5}},
        {"from the lower left: the first row is the bottom one",
         GridLayoutGroup::Constraint::FixedColumnCount,
         3,
         GridLayoutGroup::Corner::LowerLeft,
         TextAnchor::UpperLeft,
         0,
         {5, 65}},
    };
    // Columns start at 5, 115 and 225. Five children in two fixed rows need three columns, so
    // child 2 ends the first row at 225. Two centred columns are 210 wide within the inner 330, so
    // they start at 5 + 120 / 2 = 65.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridSettings s;
        s.size = {340, 400};
        s.padding = {5, 5, 5, 5};
        s.cellSize = {100, 50};
        s.spacing = {10, 10};
        s.constraint = c.constraint;
        s.constraintCount = c.count;
        s.startCorner = c.corner;
        s.childAlignment = c.alignment;
        const auto cells = LayoutGrid(s, 5);
        ASSERT_EQ(cells.size(), 5u);
        EXPECT_FLOAT_EQ(cells[c.child].pos.x, c.pos.x);
        EXPECT_FLOAT_EQ(cells[c.child].pos.y, c.pos.y);
    }
    EXPECT_TRUE(LayoutGrid(GridSettings{}, 0).empty());
}

// Runs the groups on real scene objects, where results appear only after a step and are read back
// as world rects.
TEST(LayoutGroup, GroupsPlaceTheirChildren) {
    HeadlessHarness h;
    Scene& scene = h.GetScene();
    SceneObject* canvas = MakeCanvas(scene, "canvas");
    SceneObject* row = MakeBox(scene, "row", canvas, {100, 100}, {520, 80});
    auto* hg = row->AddComponent<HorizontalLayoutGroup>();
    hg->padding = {10, 10, 5, 5};
    hg->spacing = 20;
    // The preferred widths and two gaps need 100 + 150 + 200 + 40 = 490 of the 500 inside the
    // padding. With expansion off, the spare 10 stays at the right end instead of widening the
    // children.
    hg->childForceExpandWidth = false;
    hg->childAlignment = TextAnchor::MiddleLeft;
    std::vector<RectTransform*> kids;
    for (int i = 0; i < 3; ++i) {
        SceneObject* k = MakeBox(scene, fmt::format("k{}", i), row, {0, 0}, {10, 10});
        auto* le = k->AddComponent<LayoutElement>();
        le->preferredWidth = 100.0f + 50.0f * i;
        kids.push_back(static_cast<RectTransform*>(&k->GetTransform()));
    }
    // An inactive child and one that ignores layout take no room.
    MakeBox(scene, "hidden", row, {0, 0}, {10, 10})->SetActive(false);
    SceneObject* free = MakeBox(scene, "free", row, {7, 7}, {10, 10});
    free->AddComponent<LayoutElement>()->ignoreLayout = true;
    h.Step();

    // Each child starts after the previous width plus the gap: 100 + 10 = 110, 110 + 100 + 20 =
    // 230, 230 + 150 + 20 = 400.
    const float xs[] = {110, 230, 400};
    const float ws[] = {100, 150, 200};
    for (int i = 0; i < 3; ++i) {
        const UiRect r = kids[i]->WorldRect();
        EXPECT_FLOAT_EQ(r.x, xs[i]) << i;
        EXPECT_FLOAT_EQ(r.width, ws[i]) << i;
        EXPECT_FLOAT_EQ(r.y, 105.0f) << i;  // stretched across between the paddings
        EXPECT_FLOAT_EQ(r.height, 70.0f) << i;
    }
    // The ignored child keeps its own offset of 7 from the row's left edge at 100.
    EXPECT_FLOAT_EQ(static_cast<RectTransform&>(free->GetTransform()).WorldRect().x, 107.0f);

    // A vertical group under a content size fitter grows to its children.
    SceneObject* column = MakeBox(scene, "column", canvas, {700, 100}, {200, 10});
    auto* vg = column->AddComponent<VerticalLayoutGroup>();
    vg->spacing = 4;
    vg->childForceExpandHeight = false;
    column->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
    for (int i = 0; i < 4; ++i) {
        MakeBox(scene, fmt::format("r{}", i), column, {0, 0}, {10, 10})
            ->AddComponent<LayoutElement>()
            ->preferredHeight = 30;
    }
    // The column starts only 10 high, so the fitter has to resize it during this step before the
    // checks hold.
    h.Step();
    const auto& crt = static_cast<RectTransform&>(column->GetTransform());
    EXPECT_FLOAT_EQ(crt.Rect().height, 4 * 30 + 3 * 4);
    // Rows run from the top down.
    const auto* first = static_cast<RectTransform*>(&column->Child(0)->GetTransform());
    const auto* last = static_cast<RectTransform*>(&column->Child(3)->GetTransform());
    EXPECT_GT(first->WorldRect().y, last->WorldRect().y);
    // World y points up, so the first row's upper edge meets the column's upper edge.
    EXPECT_FLOAT_EQ(first->WorldRect().Max().y, crt.WorldRect().Max().y);
}

}  // namespace
}  // namespace engine
