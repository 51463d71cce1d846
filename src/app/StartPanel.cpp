/*
 * Runs a paged carousel by sliding one content row sideways. Init wires the drag relay and the
 * closing button to the panel; drags and SetChooseTarget both end in goTo, which starts the slide
 * and switches off the old dot. The slide's completion lights the new dot and only then moves
 * _curIndex, so a request made during a slide still counts from the page being left.
 */
#include "src/app/StartPanel.h"

#include <cmath>

#include "engine/tween/Tween.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventTriggerListener.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiUtils.h"
#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/app/MainPanel.h"

namespace orvella {

void StartPanel::Init() {
    Window::Init();
    MainPanel* main = GameManager::Instance().GetMainPanel();
    if (main != nullptr && main->CanvasScaler() != nullptr) {
        _referX = main->CanvasScaler()->ReferenceResolution().x;
    }
    _curIndex = 0;
    // Wiring and scaling happen once. Repeating them would multiply the scales again, so a rate of
    // 0.8 would end up as 0.64.
    if (_bWired) {
        return;
    }
    _bWired = true;
    engine::Ref<StartPanel> self(this);
    if (engine::SceneObject* view = GetSceneObject().Find("Scroll View")) {
        engine::EventTriggerListener* relay = engine::EventTriggerListener::Get(*view);
        relay->onBeginDrag = [self, relay](engine::SceneObject*) {
            if (StartPanel* p = self.Get()) p->OnBeginDrag(relay->LastPointerEvent().position.x);
        };
        relay->onEndDrag = [self, relay](engine::SceneObject*) {
            if (StartPanel* p = self.Get()) p->OnEndDrag(relay->LastPointerEvent().position.x);
        };
    }
    const float rate = main != nullptr ? main->GetScreenAutoSizeRate() : 1.0f;
    if (TrContent) {
        const auto pages = TrContent->Children();
        // The button sits on the fourth page, so a shorter row gets no closing button here.
        if (pages.size() > 3) {
            if (engine::SceneObject* button = pages[3]->Find("Button")) {
                engine::ui::AddButtonListener(
                    *button,
                    [self] {
                        StartPanel* p = self.Get();
                        if (p == nullptr) return;
                        // Copied before Back(), so the completion can still run if closing
                        // destroys the panel.
                        std::function<void()> done = p->_callback;
                        p->Back();
                        if (done) done();
                    },
                    [] { AudioManager::Instance().PlayButtonAudio(); });
            }
        }
        // Scales what is on the pages, not the pages themselves, leaving the page spacing that
        // goTo relies on unchanged.
        for (engine::SceneObject* page : pages) {
            for (engine::SceneObject* child : page->Children()) {
                child->GetTransform().SetLocalScale(child->GetTransform().LocalScale() * rate);
            }
        }
    }
    if (TrDot) {
        TrDot->GetTransform().SetLocalScale(TrDot->GetTransform().LocalScale() * rate);
    }
}

int StartPanel::PageCount() const {
    return TrContent ? static_cast<int>(TrContent->Children().size()) : 0;
}

float StartPanel::rowX() const {
    auto* rt = TrContent ? TrContent->GetComponent<engine::RectTransform>() : nullptr;
    return rt != nullptr ? rt->AnchoredPosition().x : 0.0f;
}

void StartPanel::OnBeginDrag(float pointerX) {
    _startGridPosX = rowX();
    _startDragPosX = pointerX;
}

void StartPanel::OnEndDrag(float pointerX) {
    // A drag from 600 to 450 gives -150 and moves to the next page; one to 550 gives -50, within
    // the 100 limit, and slides the row back to where the drag began.
    const float d = pointerX - _startDragPosX;
    if (d > FIX_POS_X) {
        goTo(_curIndex - 1);
    } else if (d < -FIX_POS_X) {
        goTo(_curIndex + 1);
    } else if (auto* rt = TrContent ? TrContent->GetComponent<engine::RectTransform>() : nullptr) {
        engine::DoAnchorPosX(*rt, _startGridPosX, 0.2f);
    }
}

void StartPanel::SetChooseTarget(bool isLeft) { goTo(_curIndex + (isLeft ? -1 : 1)); }

void StartPanel::goTo(int index) {
    const int count = PageCount();
    if (index >= count) {
        return;
    }
    if (index < 0) {
        _curIndex = 0;
        return;
    }
    _selectIndex = index;
    // The dot row is hidden on the last page and comes back on any other.
    const bool last = index == count - 1;
    if (TrDot) {
        TrDot->SetActive(!last);
        const auto dots = TrDot->Children();
        // There may be fewer dots than pages, so the index is checked against the dots' own count.
        if (_curIndex >= 0 && _curIndex < static_cast<int>(dots.size())) {
            if (engine::SceneObject* sel = dots[_curIndex]->Find("select")) sel->SetActive(false);
        }
    }
    if (last) {
        AudioManager::Instance().PlaySound(LAST_PAGE_SOUND);
    }
    auto* rt = TrContent ? TrContent->GetComponent<engine::RectTransform>() : nullptr;
    if (rt == nullptr) {
        return;
    }
    // Page 2 at a width of 1280 rests at -2560. Coming from -1280 the distance is 1280, which at
    // 4000 units a second takes 0.32 seconds, so longer distances take proportionally longer.
    const float target = -_referX * static_cast<float>(index);
    const float seconds = std::abs(rt->AnchoredPosition().x - target) / MOVE_SPEED;
    engine::Ref<StartPanel> self(this);
    engine::DoAnchorPosX(*rt, target, seconds)
        .SetEase(engine::Ease::Linear)
        .OnComplete([self, index] {
            StartPanel* p = self.Get();
            if (p == nullptr) return;
            if (p->TrDot) {
                // Looks the dots up again, since the row may have changed while the slide ran.
                const auto dots = p->TrDot->Children();
                if (index < static_cast<int>(dots.size())) {
                    if (engine::SceneObject* sel = dots[index]->Find("select")) {
                        sel->SetActive(true);
                    }
                }
            }
            p->_curIndex = index;
        });
}

}  // namespace orvella
