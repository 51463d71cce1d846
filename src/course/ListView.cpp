/*
 * Keeps a row of cards scaled around the viewport centre and, once a drag has died down, settles
 * the list on one card. StartFitter gathers the cards and the scroll limits; until it succeeds,
 * LateUpdate does nothing. After that LateUpdate clamps the scroll position, rescales the cards
 * and picks the current one. OnEndDrag arms checkScrollStop, which glides the picked card to the
 * centre and passes the choice on to the CourseItem components. The steps share _curIndex:
 * updateSelect recomputes it, centring and selecting read it.
 */
#include "src/course/ListView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "src/course/CourseItem.h"
#include "src/course/ScrollGeometry.h"

namespace orvella {

void ListView::Start() { StartFitter(); }

// _bStart drops first, so a rebuild that finds no content or no cards leaves the per-frame work
// off. The viewport centre and the limits are measured once here, so they go stale if the cards or
// the viewport change before the next call.
void ListView::StartFitter() {
    _bStart = false;
    _contentRectList.clear();
    engine::ScrollRect* scroll = GetSceneObject().GetComponent<engine::ScrollRect>();
    if (scroll == nullptr || !scroll->content) {
        engine::Log::Warn("COURSE: ListView on {} has no scroll view with a content",
                          GetSceneObject().Path());
        return;
    }
    _scrollRect = scroll;
    _contentTransform = scroll->content;
    _viewPointTransform = scroll->ViewRect();
    _targetPositionInScroll = ViewportCentreInScroll(*scroll);
    engine::SceneObject& content = _contentTransform->GetSceneObject();
    for (std::size_t i = 1; i < content.ChildCount(); ++i) {
        if (auto* rt = engine::AsRectTransform(content.Child(i)->GetTransform())) {
            _contentRectList.emplace_back(rt);
        }
    }
    if (_contentRectList.empty()) {
        return;
    }
    // The list may rest anywhere between centring its first and centring its last card.
    const glm::vec2 first = getNewNormalizedPosition(*_contentRectList.front());
    const glm::vec2 last = getNewNormalizedPosition(*_contentRectList.back());
    // Ordered per axis, so the limits hold whichever end the first card lies at.
    _minScrollPos = glm::min(first, last);
    _maxScrollPos = glm::max(first, last);
    // After a rebuild with fewer cards the old index could lie past the end: 6 with 4 cards
    // becomes 3.
    _curIndex = std::clamp(_curIndex, 0, CardCount() - 1);
    _bStart = true;
}

// Negative for a card right of the centre, positive for one left of it. _scrollRect must be live
// when this is called.
float ListView::offsetX(const engine::RectTransform& rt) const {
    return CenteringOffset(*_scrollRect, rt, _targetPositionInScroll).x;
}

// A card 150 units right of the centre, with 600 units of content hidden, has the offset -0.25;
// from position 0.5 the result is 0.75.
glm::vec2 ListView::getNewNormalizedPosition(const engine::RectTransform& rt) const {
    const engine::ScrollRect* scroll = _scrollRect.Get();
    if (scroll == nullptr) {
        return glm::vec2(0.0f);
    }
    return scroll->NormalizedPosition() - CenteringOffset(*scroll, rt, _targetPositionInScroll);
}

void ListView::LateUpdate() {
    engine::ScrollRect* scroll = _scrollRect.Get();
    if (!_bStart || scroll == nullptr) {
        return;
    }
    const float x = scroll->HorizontalNormalizedPosition();
    if (x < _minScrollPos.x) {
        // Without the stop, leftover inertia would push past the limit again on the next frame.
        scroll->StopMovement();
        scroll->SetNormalizedPosition(_minScrollPos);
    } else if (x > _maxScrollPos.x) {
        scroll->StopMovement();
        scroll->SetNormalizedPosition(_maxScrollPos);
    }
    updateSelect();
    checkScrollStop(static_cast<float>(GetTime().DeltaTime()));
}

void ListView::updateSelect() {
    if (!_bStart || !_scrollRect) {
        return;
    }
    float best = 0.0f;
    int nearest = -1;
    for (int k = 0; k < CardCount(); ++k) {
        engine::RectTransform* rt = _contentRectList[k].Get();
        if (rt == nullptr) {
            continue;
        }
        // An offset of 0.25 gives the scale 0.75; from 1 on the card shrinks to nothing.
        const float n = offsetX(*rt);
        // Cards on either side shrink alike with their distance from the centre.
        rt->SetLocalScale(glm::vec3(1.0f - std::clamp(std::fabs(n), 0.0f, 1.0f)));
        if (nearest < 0 || std::fabs(n) < best) {
            best = std::fabs(n);
            nearest = k;
        }
    }
    if (nearest < 0) {
        return;
    }
    _curIndex = nearest;
    // Lean towards the way the child last dragged: a card just past the centre in that
    // direction counts as reached.
    if (!_bDragged) {
        return;
    }
    // With _isLeftDir the content moved left, so a positive offset means the nearest card is
    // already past the centre and its right neighbour is taken. The index was recomputed just
    // above, so the shift is at most one card.
    const float d = offsetX(*_contentRectList[_curIndex]);
    if (_isLeftDir && d > 0.0f && _curIndex + 1 < CardCount()) {
        ++_curIndex;
    } else if (!_isLeftDir && d < 0.0f && _curIndex > 0) {
        --_curIndex;
    }
}

void ListView::checkScrollStop(float deltaTime) {
    engine::ScrollRect* scroll = _scrollRect.Get();
    if (!_checkScroll || scroll == nullptr) {
        return;
    }
    _timer += deltaTime;
    if (_timer < STOP_CHECK_INTERVAL) {
        return;
    }
    _timer = 0.0f;
    const float x = scroll->HorizontalNormalizedPosition();
    // Released at 0.30 and found at 0.45, the list has moved 0.15 and is still running; found at
    // 0.50 on the next check, it has moved 0.05 and settles.
    if (std::fabs(x - _lastScrollPosX) >= STOP_THRESHOLD) {
        _lastScrollPosX = x;
        return;
    }
    updateSelect();
    _checkScroll = false;
    if (engine::RectTransform* card = _contentRectList[_curIndex].Get()) {
        centerOnChild(*card);
    }
    selectCurrent();
}

void ListView::centerOnChild(engine::RectTransform& target) {
    engine::ScrollRect* scroll = _scrollRect.Get();
    if (scroll == nullptr) {
        return;
    }
    GlideScrollTo(*scroll, getNewNormalizedPosition(target), CENTER_DURATION);
}

void ListView::selectCurrent() {
    for (int k = 0; k < CardCount(); ++k) {
        engine::RectTransform* rt = _contentRectList[k].Get();
        CourseItem* item =
            rt != nullptr ? rt->GetSceneObject().GetComponent<CourseItem>() : nullptr;
        if (item == nullptr) {
            continue;
        }
        if (k == _curIndex) {
            item->SelectItem();
        } else {
            item->LostItem();
        }
    }
}

void ListView::OnBeginDrag(engine::PointerEventData&) {
    if (engine::ScrollRect* scroll = _scrollRect.Get()) {
        // A glide still running would fight the finger for the scroll position.
        engine::KillTweens(scroll);
        _startDragPosX = scroll->HorizontalNormalizedPosition();
    }
}

void ListView::OnEndDrag(engine::PointerEventData&) {
    engine::ScrollRect* scroll = _scrollRect.Get();
    if (scroll == nullptr) {
        return;
    }
    const float x = scroll->HorizontalNormalizedPosition();
    _isLeftDir = x > _startDragPosX;
    _bDragged = true;
    // Measuring starts at the release point, so the list settles one check interval after the
    // release at the earliest.
    _lastScrollPosX = x;
    _timer = 0.0f;
    _checkScroll = true;
}

}  // namespace orvella
