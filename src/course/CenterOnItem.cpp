/*
 * Turns a request or a focus change into a scroll tween: Center waits for the end of the frame,
 * Update reacts at once, and both end in centerOnChild, which glides to the position
 * CenteredPositionFor computes. The scroll view is looked up once and kept in _scrollRect; without
 * one, centring does nothing.
 */
#include "src/course/CenterOnItem.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "src/app/GameManager.h"
#include "src/course/ScrollGeometry.h"

namespace orvella {

glm::vec3 CenterOnItem::GetWidgetWorldPoint(const engine::RectTransform& target) {
    // The orvella:: prefix selects the free function; without it the name would find this member
    // and recurse forever.
    return orvella::GetWidgetWorldPoint(target);
}

glm::vec3 CenterOnItem::GetWorldPointInWidget(const engine::RectTransform& target,
                                              const glm::vec3& worldPoint) {
    return orvella::GetWorldPointInWidget(target, worldPoint);
}

void CenterOnItem::Start() { findViews(); }

// Also called from centerOnChild, so centring works before Start has run and the search is
// repeated if it found nothing.
void CenterOnItem::findViews() {
    if (_scrollRect) {
        return;
    }
    engine::ScrollRect* scroll = GetSceneObject().GetComponentInParent<engine::ScrollRect>();
    if (scroll == nullptr) {
        scroll = GetSceneObject().GetComponentInChildren<engine::ScrollRect>(true);
    }
    if (scroll == nullptr) {
        engine::Log::Warn("COURSE: CenterOnItem on {} finds no scroll view",
                          GetSceneObject().Path());
        return;
    }
    _scrollRect = scroll;
    _contentTransform = scroll->content;
    _viewPointTransform = scroll->ViewRect();
}

void CenterOnItem::StartFitter() {
    if (AutoFitter || _bFitterPending) {
        return;
    }
    // Stops a second call in the same frame from starting another coroutine. Clearing AutoFitter
    // meanwhile does not cancel the pending switch.
    _bFitterPending = true;
    StartCoroutine(fitterAtEndOfFrame());
}

engine::Coroutine CenterOnItem::fitterAtEndOfFrame() {
    co_await engine::EndOfFrame();
    _bFitterPending = false;
    AutoFitter = true;
}

void CenterOnItem::Center(engine::SceneObject* tr) {
    if (tr == nullptr) {
        return;
    }
    // A Ref, not the pointer, crosses the wait, since the item may be destroyed before the frame
    // ends.
    StartCoroutine(centerAtEndOfFrame(tr->GetRef()));
}

engine::Coroutine CenterOnItem::centerAtEndOfFrame(engine::Ref<engine::SceneObject> item) {
    co_await engine::EndOfFrame();
    if (engine::SceneObject* obj = item.Get()) {
        if (auto* rect = engine::AsRectTransform(obj->GetTransform())) {
            centerOnChild(*rect);
        }
    }
}

glm::vec2 CenterOnItem::CenteredPositionFor(const engine::RectTransform& target) const {
    const engine::ScrollRect* scroll = _scrollRect.Get();
    if (scroll == nullptr) {
        return glm::vec2(0.0f);
    }
    const glm::vec2 d = CenteringOffset(*scroll, target, ViewportCentreInScroll(*scroll));
    // At 0.9 with an offset of -0.3 the sum is 1.2, clamped to 1: the list stops at its end.
    return glm::clamp(scroll->NormalizedPosition() - d, glm::vec2(0.0f), glm::vec2(1.0f));
}

void CenterOnItem::centerOnChild(engine::RectTransform& target) {
    findViews();
    engine::ScrollRect* scroll = _scrollRect.Get();
    if (scroll == nullptr) {
        return;
    }
    GlideScrollTo(*scroll, CenteredPositionFor(target), CENTER_DURATION);
}

void CenterOnItem::Update() {
    if (!AutoFitter || !GameManager::Instance().RemoteControl) {
        return;
    }
    engine::EventSystem* es = engine::EventSystem::Current();
    engine::SceneObject* focused = es != nullptr ? es->CurrentSelectedSceneObject() : nullptr;
    if (focused == _lastSelected.Get()) {
        return;
    }
    // Stored before the dialog buttons are filtered out, so returning from "sure" to the same item
    // counts as a change and centres it again.
    _lastSelected = focused;
    if (focused == nullptr || focused->Name() == "sure" || focused->Name() == "cancel") {
        return;
    }
    if (auto* rect = engine::AsRectTransform(focused->GetTransform())) {
        centerOnChild(*rect);
    }
}

}  // namespace orvella
