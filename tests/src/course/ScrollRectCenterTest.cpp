// Paged scroll views: page positions, the nearest page after a drag (ties go to the lower page),
// stepping at the ends, the glide towards the target, and drags relayed by ScrollRectCallback.
#include <gtest/gtest.h>

#include "ListSceneFixture.h"
#include "src/course/ScrollRectCallback.h"
#include "src/course/ScrollRectCenter.h"

namespace orvella {
namespace {

// The items of the list scene serve as pages: they are the children of the content, which the
// pager gets as its UIGrid.
struct PagedScene : testing::ListScene {
    ScrollRectCenter* pager = nullptr;

    explicit PagedScene(int pages) : ListScene(pages) {
        pager = view->AddComponent<ScrollRectCenter>();
        // Assigned before the first step, because the tests expect the pages to be counted once
        // the constructor returns.
        pager->UIGrid = &content->GetSceneObject().GetTransform();
        h.Step();
    }
    // Calls the drag handlers directly, with no pointer movement between them, so the pager sees
    // exactly the given position at release.
    void ReleaseAt(float position) {
        scroll->SetHorizontalNormalizedPosition(position);
        engine::PointerEventData e;
        pager->OnBeginDrag(e);
        pager->OnEndDrag(e);
    }
};

TEST(ScrollRectCenter, PagesSpreadEvenlyAndADragEndsOnTheNearest) {
    PagedScene s(5);
    ASSERT_EQ(s.pager->GetTotalPages(), 5);
    EXPECT_EQ(s.pager->pageArray, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f}));

    struct Case {
        float released;
        int page;
    };
    // Pages lie 0.25 apart. 0.6 is 0.1 from page 2 and 0.15 from page 3, so page 2 wins. 0.625 and
    // 0.125 are exact halfway points, and floats hold them without rounding, so they are true
    // ties.
    const Case cases[] = {{0.6f, 2}, {0.625f, 2}, {0.63f, 3}, {0.1f, 0}, {0.99f, 4}, {0.125f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.released);
        // No frame runs between the cases, so the target is checked as soon as the drag ends,
        // before any glide.
        s.ReleaseAt(c.released);
        EXPECT_EQ(s.pager->GetCurrentPageIndex(), c.page);
        EXPECT_FLOAT_EQ(s.pager->targetPagePosition, s.pager->pageArray[c.page]);
    }
}

TEST(ScrollRectCenter, GlidesToTheTargetButNotWhileDragging) {
    PagedScene s(5);
    s.ReleaseAt(0.6f);
    s.h.StepSeconds(2.0);
    EXPECT_NEAR(s.scroll->HorizontalNormalizedPosition(), 0.5f, 1e-3);

    s.scroll->SetHorizontalNormalizedPosition(0.9f);
    engine::PointerEventData e;
    // The drag is left open on purpose. The target is still 0.5 from the release above, so a glide
    // during the drag would pull the view away from 0.9.
    s.pager->OnBeginDrag(e);
    s.h.StepSeconds(1.0);
    EXPECT_NEAR(s.scroll->HorizontalNormalizedPosition(), 0.9f, 1e-4);
}

TEST(ScrollRectCenter, StepsStopAtTheEndsAndBadIndicesAreRefused) {
    PagedScene s(3);
    s.pager->ToLeft();
    EXPECT_EQ(s.pager->GetCurrentPageIndex(), 0);
    s.pager->ToRight();
    s.pager->ToRight();
    s.pager->ToRight();
    EXPECT_EQ(s.pager->GetCurrentPageIndex(), 2);
    EXPECT_FLOAT_EQ(s.pager->targetPagePosition, 1.0f);
    // With three pages, 3 is the first index past the end. Both bad values leave the current page
    // at 2.
    s.pager->SetCurrentPageIndex(3);
    s.pager->SetCurrentPageIndex(-1);
    EXPECT_EQ(s.pager->GetCurrentPageIndex(), 2);
    s.pager->SetCurrentPageIndex(1);
    // Page 1 of 3 sits at 1 / (3 − 1) = 0.5.
    EXPECT_FLOAT_EQ(s.pager->targetPagePosition, 0.5f);
}

TEST(ScrollRectCenter, OnlyActivePagesCountAndASinglePageSitsAtZero) {
    PagedScene s(4);
    s.items[1]->SetActive(false);
    s.items[2]->SetActive(false);
    s.items[3]->SetActive(false);
    // The pages were counted while all four were active, so the array has to be rebuilt after
    // hiding three.
    s.pager->InitPageArray();
    EXPECT_EQ(s.pager->GetTotalPages(), 1);
    // Spreading pages by i / (n − 1) has no meaning for n = 1, hence the fixed position 0.
    EXPECT_EQ(s.pager->pageArray, (std::vector<float>{0.0f}));
    s.ReleaseAt(0.8f);
    EXPECT_EQ(s.pager->GetCurrentPageIndex(), 0);
}

TEST(ScrollRectCenter, ARealDragGlidesToAPageAndTheCallbackSeesItsEnds) {
    PagedScene s(9);
    // The relay sits on the same object as the scroll view and the pager, and all of them have to
    // get the same drag.
    auto* relay = s.view->AddComponent<ScrollRectCallback>();
    std::vector<glm::vec2> begins, ends;
    relay->onBeginDrag = [&](glm::vec2 p) { begins.push_back(p); };
    relay->onEndDrag = [&](glm::vec2 p) { ends.push_back(p); };
    // 250 px of the 500 px hidden part: released near 0.5, the middle one of nine pages.
    s.h.Drag({450, 150}, {200, 150}, 10);
    s.h.StepSeconds(2.0);
    ASSERT_EQ(begins.size(), 1u);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_NEAR(ends[0].x, 200.0f, 1.0f);
    // Nine pages lie 0.125 apart, so 0.5 is page 4.
    EXPECT_EQ(s.pager->GetCurrentPageIndex(), 4);
    EXPECT_NEAR(s.scroll->HorizontalNormalizedPosition(), 0.5f, 1e-3);
}

}  // namespace
}  // namespace orvella
