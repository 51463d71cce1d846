// The recycling list: items for visible indices only, pooled items that keep their init flag,
// unbounded index mapping, snap distances, animated snaps and the nearest-item notification.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestScene.h"
#include "engine/testing/HeadlessHarness.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RecyclingListView.h"

namespace engine {
namespace {

using uitest::AddImage;
using uitest::MakeBox;
using uitest::MakeCanvas;

// The remainder taken as non-negative: index -1 shows the last entry.
int Wrap(int index, int n) { return ((index % n) + n) % n; }

// A 500-unit-wide list at (100, 100) whose "item" template is 100 wide; the provider names each
// item after the food at its index (modulo the food list) and counts one-time set-ups.
struct ListScene {
    std::vector<std::string> foods = {"apple", "bone", "carrot"};
    std::vector<int> nearest;  // item indices the notification reported
    int inits = 0;
    int provided = 0;
    HeadlessHarness h;
    RecyclingListView* list = nullptr;

    explicit ListScene(int count = -1) {
        h.CreateWith<EventSystem>("EventSystem");
        SceneObject* canvas = MakeCanvas(h.GetScene(), "canvas");
        SceneObject* view = MakeBox(h.GetScene(), "foodList", canvas, {100, 100}, {500, 120});
        AddImage(view);
        SceneObject* tpl = MakeBox(h.GetScene(), "itemTemplate", view, {0, 0}, {100, 100});
        AddImage(tpl);
        tpl->SetActive(false);
        list = view->AddComponent<RecyclingListView>();
        list->itemTemplates.push_back({"item", tpl, {}, 0.0f});
        list->onSnapNearestChanged.AddListener([this](RecyclingListView&, RecyclingListItem& item) {
            nearest.push_back(item.ItemIndex);
        });
        h.Step();
        list->InitListView(count, [this](RecyclingListView& l, int index) {
            ++provided;
            RecyclingListItem* item = l.NewListViewItem("item");
            const std::string& food = foods[Wrap(index, static_cast<int>(foods.size()))];
            item->GetSceneObject().SetName(food);
            item->UserStringData = food;
            if (!item->IsInitHandlerCalled) {
                item->IsInitHandlerCalled = true;
                ++inits;
            }
            return item;
        });
    }
    std::vector<int> Shown() const {
        std::vector<int> out;
        for (int i = 0; i < list->ShownItemCount(); ++i) {
            out.push_back(list->GetShownItemByIndex(i)->ItemIndex);
        }
        return out;
    }
    // Steps until a snap settles (or gives up).
    void Settle() {
        h.Step(2);  // the glide has begun
        h.RunUntil(
            [&] {
                return !list->IsDraging() && std::abs(list->Velocity()) < 1.0f &&
                       std::abs(SnapDistance()) < 0.2f;
            },
            600);
        h.Step();
    }
    float SnapDistance() const {
        const auto* item = list->GetShownItemByItemIndex(list->CurSnapNearestItemIndex());
        return item != nullptr ? item->DistanceWithViewPortSnapCenter : 1e9f;
    }
};

TEST(RecyclingListView, CreatesItemsForVisibleIndicesOnly) {
    ListScene s;
    EXPECT_EQ(s.Shown(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(s.provided, 5);
    // Positions along the list, in the order shown.
    for (int i = 0; i < s.list->ShownItemCount(); ++i) {
        RecyclingListItem* item = s.list->GetShownItemByIndex(i);
        EXPECT_EQ(s.list->GetIndexInShownItemList(item), i);
        EXPECT_FLOAT_EQ(item->CachedRectTransform()->WorldRect().x, 100.0f + 100.0f * i);
    }
    // The centre item (200..300 of 500) is nearest and was reported at once.
    EXPECT_EQ(s.nearest, (std::vector<int>{2}));
    struct Distance {
        int itemIndex;
        float distance;
    };
    for (const Distance d : {Distance{0, 200}, Distance{2, 0}, Distance{4, -200}}) {
        EXPECT_FLOAT_EQ(
            s.list->GetShownItemByItemIndex(d.itemIndex)->DistanceWithViewPortSnapCenter,
            d.distance);
    }
    EXPECT_EQ(s.list->GetShownItemByItemIndex(7), nullptr);
}

TEST(RecyclingListView, UnboundedIndicesMapOntoTheEntries) {
    ListScene s;
    struct Case {
        int index;
        const char* food;
    };
    s.list->MovePanelToItemIndex(-3);
    s.h.Step();
    const Case cases[] = {{-3, "apple"}, {-2, "bone"}, {-1, "carrot"}, {0, "apple"}, {1, "bone"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        RecyclingListItem* item = s.list->GetShownItemByItemIndex(c.index);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->UserStringData, c.food);
        EXPECT_EQ(item->GetSceneObject().Name(), c.food);
    }
}

TEST(RecyclingListView, AnimatedSnapReportsEachNewNearestItem) {
    ListScene s;
    s.nearest.clear();
    // Two steps left of the first food: the list glides there, through index 1 and 0.
    s.list->SetSnapTargetItemIndex(-2);
    int finished = 0;
    s.list->onSnapItemFinished.AddListener([&](RecyclingListView&, RecyclingListItem& item) {
        ++finished;
        EXPECT_EQ(item.ItemIndex, -2);
    });
    s.Settle();
    s.h.Step(30);  // idle frames after the snap must not report it again
    EXPECT_EQ(s.nearest, (std::vector<int>{1, 0, -1, -2}));
    EXPECT_EQ(s.list->CurSnapNearestItemIndex(), -2);
    EXPECT_EQ(finished, 1);
    RecyclingListItem* centre = s.list->GetShownItemByItemIndex(-2);
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->UserStringData, "bone");
    EXPECT_NEAR(centre->DistanceWithViewPortSnapCenter, 0.0f, 0.2f);
    // Only the visible window exists, however far it scrolled; pooled items were reused, so
    // the one-time set-up ran once per item object, not once per index shown.
    EXPECT_LE(s.list->ShownItemCount(), 6);
    EXPECT_GT(s.provided, s.inits);
    EXPECT_LE(s.inits, 7);
}

TEST(RecyclingListView, DragThenSnapToTheNearestItem) {
    {
        ListScene s;
        s.list->inertia = false;
        // Drag left by 130 units: item 3 is nearest to the centre when released.
        s.h.Drag({350, 150}, {220, 150}, 10);
        s.Settle();
        EXPECT_EQ(s.list->CurSnapNearestItemIndex(), 3);
        EXPECT_NEAR(s.SnapDistance(), 0.0f, 0.2f);
        EXPECT_NEAR(s.list->GetShownItemByItemIndex(3)->CachedRectTransform()->WorldRect().x,
                    300.0f, 0.2f);
    }
    {
        ListScene s;
        // The same drag as a fling glides on before it snaps.
        s.h.Drag({350, 150}, {220, 150}, 4);
        s.Settle();
        EXPECT_GT(s.list->CurSnapNearestItemIndex(), 3);
        EXPECT_NEAR(s.SnapDistance(), 0.0f, 0.2f);
    }
}

TEST(RecyclingListView, BoundedListStaysInItsRange) {
    ListScene s(3);
    EXPECT_EQ(s.Shown(), (std::vector<int>{0, 1, 2}));
    s.list->SetSnapTargetItemIndex(10);  // past the end: the last item
    s.Settle();
    EXPECT_EQ(s.list->CurSnapNearestItemIndex(), 2);
    for (int index : s.Shown()) {
        EXPECT_TRUE(index >= 0 && index < 3) << index;
    }
    // Growing the count keeps the position and fills in new items; zero shows none.
    s.list->SetListItemCount(10, false);
    s.h.Step();
    EXPECT_EQ(s.list->CurSnapNearestItemIndex(), 2);
    EXPECT_GT(s.list->ShownItemCount(), 3);
    const int before = s.provided;
    s.list->SetListItemCount(0, true);
    s.h.Step(5);
    EXPECT_EQ(s.list->ShownItemCount(), 0);
    EXPECT_EQ(s.provided, before);  // never asked for an item of an empty list
}

TEST(RecyclingListView, TopToBottom) {
    ListScene s;
    // The same list turned vertical: a 500-unit-high view of 100-unit-high items.
    auto& view = static_cast<RectTransform&>(s.list->GetTransform());
    view.SetSizeDelta({120, 500});
    s.list->arrangement = RecyclingListView::Arrangement::TopToBottom;
    s.list->inertia = false;
    s.list->InitListView(-1, [](RecyclingListView& l, int) { return l.NewListViewItem("item"); });
    s.h.Step();
    ASSERT_EQ(s.Shown(), (std::vector<int>{0, 1, 2, 3, 4}));
    // Item 0 hangs from the top edge (y 100 + 500), the rest below it.
    EXPECT_FLOAT_EQ(s.list->GetShownItemByIndex(0)->CachedRectTransform()->WorldRect().Max().y,
                    600.0f);
    EXPECT_FLOAT_EQ(s.list->GetShownItemByIndex(4)->CachedRectTransform()->WorldRect().y, 100.0f);
    // Above the centre is negative, below positive.
    EXPECT_FLOAT_EQ(s.list->GetShownItemByItemIndex(0)->DistanceWithViewPortSnapCenter, -200.0f);
    EXPECT_FLOAT_EQ(s.list->GetShownItemByItemIndex(4)->DistanceWithViewPortSnapCenter, 200.0f);
    // Dragging up brings later items to the centre.
    s.h.Drag({160, 300}, {160, 420}, 10);
    s.Settle();
    EXPECT_EQ(s.list->CurSnapNearestItemIndex(), 3);
    EXPECT_NEAR(s.SnapDistance(), 0.0f, 0.2f);
    // An animated snap in a vertical list heads the right way too.
    s.list->SetSnapTargetItemIndex(-2);
    s.Settle();
    EXPECT_EQ(s.list->CurSnapNearestItemIndex(), -2);
    EXPECT_NEAR(s.SnapDistance(), 0.0f, 0.2f);
}

TEST(RecyclingListView, ExtraSpacingSeparatesItems) {
    ListScene s;
    s.list->inertia = false;
    s.list->InitListView(-1, [](RecyclingListView& l, int) {
        RecyclingListItem* item = l.NewListViewItem("item");
        item->Padding = 40;  // after the item
        return item;
    });
    // Items every 140 units: 0..3 reach into the 500-unit view (before any snap moves it).
    ASSERT_EQ(s.Shown(), (std::vector<int>{0, 1, 2, 3}));
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(s.list->GetShownItemByIndex(i)->CachedRectTransform()->WorldRect().x,
                        100.0f + 140.0f * i);
    }
    // Going back, item -1 ends 40 units before item 0 starts.
    s.list->SetSnapTargetItemIndex(-1);
    s.Settle();
    RecyclingListItem* last = s.list->GetShownItemByItemIndex(-1);
    RecyclingListItem* first = s.list->GetShownItemByItemIndex(0);
    ASSERT_NE(last, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->CachedRectTransform()->WorldRect().x -
                    last->CachedRectTransform()->WorldRect().Max().x,
                40.0f, 0.01f);
    EXPECT_NEAR(s.SnapDistance(), 0.0f, 0.2f);
}

TEST(RecyclingListView, MissingTemplateIsReportedNotFatal) {
    ListScene s;
    EXPECT_EQ(s.list->NewListViewItem("nope"), nullptr);
    EXPECT_TRUE(s.h.Log().Contains("no item template \"nope\""));
}

}  // namespace
}  // namespace engine
