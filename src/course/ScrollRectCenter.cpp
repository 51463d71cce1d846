/*
 * Pages a scroll view by easing it towards the position of the current page. InitPageArray spreads
 * the active children of UIGrid evenly over the scroll range; drags, ToLeft, ToRight and
 * SetCurrentPageIndex merely choose currentPage and targetPagePosition, and Update does the
 * moving. While a drag lasts, Update keeps its hands off.
 */
#include "src/course/ScrollRectCenter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/CloneMap.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/ScrollRect.h"

namespace orvella {

void ScrollRectCenter::Start() {
    if (!scrollRect) {
        scrollRect = GetSceneObject().GetComponent<engine::ScrollRect>();
    }
    InitPageArray();
}

// The page list is not remapped, since Start rebuilds it from the grid.
void ScrollRectCenter::OnCloned(const engine::CloneMap& map) {
    UIGrid = map.Remap(UIGrid);
    scrollRect = map.Remap(scrollRect);
}

// Inactive children get no page, so this has to run again after children are added, removed or
// toggled.
void ScrollRectCenter::InitPageArray() {
    items.clear();
    pageArray.clear();
    if (engine::Transform* grid = UIGrid.Get()) {
        for (std::size_t i = 0; i < grid->ChildCount(); ++i) {
            engine::Transform* child = grid->GetChild(i);
            if (child->GetSceneObject().ActiveSelf()) {
                items.emplace_back(child);
            }
        }
    }
    pageCount = static_cast<int>(items.size());
    for (int i = 0; i < pageCount; ++i) {
        // Five pages lie at 0, 0.25, 0.5, 0.75 and 1. A single page gets 0, which avoids dividing
        // by zero.
        pageArray.push_back(pageCount > 1 ? static_cast<float>(i) / (pageCount - 1) : 0.0f);
    }
    // The inner max keeps the upper bound at 0 for an empty grid; std::clamp needs bounds in
    // order.
    currentPage = std::clamp(currentPage, 0, std::max(pageCount - 1, 0));
    targetPagePosition = pageCount > 0 ? pageArray[currentPage] : 0.0f;
}

float ScrollRectCenter::position() const {
    const engine::ScrollRect* s = scrollRect.Get();
    if (s == nullptr) {
        return 0.0f;
    }
    return s->horizontal ? s->HorizontalNormalizedPosition() : s->VerticalNormalizedPosition();
}

void ScrollRectCenter::Update() {
    engine::ScrollRect* s = scrollRect.Get();
    if (s == nullptr || isDrag) {
        return;
    }
    // The share of the remaining way covered this frame: speed 4 and a frame of 0.05 s give 0.2,
    // so from 0 towards 0.5 the view moves to 0.1. The cap at 1 keeps a long frame from
    // overshooting.
    const float t = std::clamp(scrollSpeed * static_cast<float>(GetTime().DeltaTime()), 0.0f, 1.0f);
    if (s->horizontal) {
        const float x = s->HorizontalNormalizedPosition();
        s->SetHorizontalNormalizedPosition(x + (targetPagePosition - x) * t);
    } else if (s->vertical) {
        const float y = s->VerticalNormalizedPosition();
        s->SetVerticalNormalizedPosition(y + (targetPagePosition - y) * t);
    }
}

void ScrollRectCenter::OnBeginDrag(engine::PointerEventData&) { isDrag = true; }

void ScrollRectCenter::OnEndDrag(engine::PointerEventData&) {
    isDrag = false;
    if (pageCount == 0) {
        return;
    }
    // Released at 0.4 among five pages, page 2 (0.5) is 0.1 away and page 1 (0.25) is 0.15, so
    // page 2 wins.
    const float pos = position();
    int nearest = 0;
    for (int i = 1; i < pageCount; ++i) {
        // Strictly nearer only: on a tie the lower page stays.
        if (std::fabs(pageArray[i] - pos) < std::fabs(pageArray[nearest] - pos)) {
            nearest = i;
        }
    }
    currentPage = nearest;
    targetPagePosition = pageArray[nearest];
}

void ScrollRectCenter::ToLeft() {
    if (currentPage > 0) {
        SetCurrentPageIndex(currentPage - 1);
    }
}

void ScrollRectCenter::ToRight() {
    if (currentPage + 1 < pageCount) {
        SetCurrentPageIndex(currentPage + 1);
    }
}

// An index out of range changes nothing. During a drag the choice is overwritten by the page
// nearest the release point.
void ScrollRectCenter::SetCurrentPageIndex(int index) {
    if (index < 0 || index >= pageCount) {
        engine::Log::Warn("COURSE: page {} is outside the {} pages", index, pageCount);
        return;
    }
    currentPage = index;
    targetPagePosition = pageArray[index];
}

}  // namespace orvella
