// ScrollRectCenter: turns a scroll view into pages. The pages are the active children of UIGrid;
// page i of n sits at the normalized position i / (n - 1) (a single page at 0). When a drag ends
// the view glides to the nearest page (the lower one on a tie); ToLeft / ToRight step one page.
//
// The glide runs every frame while not dragging: the position moves towards the target by
// linear interpolation with the factor scrollSpeed × frame time (horizontal views along x,
// otherwise y). Sits on the scroll view's object so that it hears the view's drags.
//
// Main thread only.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/UiEvents.h"

namespace engine {
class ScrollRect;
class Transform;
}  // namespace engine

namespace orvella {

class ScrollRectCenter : public engine::Component, public engine::UiEventHandler {
    ORVELLA_COMPONENT(ScrollRectCenter)

public:
    float scrollSpeed = 8.0f;
    // The transform whose children are the pages (set in the template).
    engine::Ref<engine::Transform> UIGrid;

    engine::Ref<engine::ScrollRect> scrollRect;
    std::vector<float> pageArray;
    float targetPagePosition = 0.0f;
    bool isDrag = false;
    int pageCount = 0;
    int currentPage = 0;
    std::vector<engine::Ref<engine::Transform>> items;

    // Collects the pages again (also after the template's children changed).
    void InitPageArray();
    void ToLeft();
    void ToRight();
    int GetCurrentPageIndex() const { return currentPage; }
    // Makes `index` the current page and glides there; an index outside the pages is refused.
    void SetCurrentPageIndex(int index);
    int GetTotalPages() const { return pageCount; }

    std::uint32_t HandledUiEvents() const override {
        return engine::UI_BEGIN_DRAG | engine::UI_END_DRAG;
    }
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;

protected:
    void Start() override;
    void Update() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    // The scroll position along the paging axis.
    float position() const;
};

}  // namespace orvella
