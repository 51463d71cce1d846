/*
 * Keeps a control's pointer, press and selection flags, derives one visual state from them, and
 * moves the selection between controls. Event handlers set a flag and then pass the freshly
 * computed state to DoStateTransition, which writes the tint or override sprite of the target
 * graphic. Enabled controls sit in a registry shared through the engine's services, and the
 * directional search scans it for the best neighbour. Selection itself belongs to the EventSystem:
 * Select asks for it, and the flag here follows through OnSelect and OnDeselect.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>
#include <limits>

#include <glm/geometric.hpp>

#include "engine/core/CloneMap.h"
#include "engine/core/EngineServices.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {
// The selectables of the active engine, for navigation by direction.
struct EnabledSelectables {
    std::vector<Selectable*> all;
};
// The list holds raw, non-owning pointers, so a control has to remove itself before it dies;
// OnDisable and the destructor both do so.
std::vector<Selectable*>& registry() { return Services().Get<EnabledSelectables>().all; }
}  // namespace

// Copies settings only. The pointer, press, selection and registered flags keep their false
// defaults; a copied _bRegistered would make OnEnable skip adding the copy to the registry.
Selectable::Selectable(const Selectable& other)
    : Component(other),
      UiEventHandler(other),
      interactable(other.interactable),
      transition(other.transition),
      colors(other.colors),
      spriteState(other.spriteState),
      navigation(other.navigation),
      targetGraphic(other.targetGraphic) {}

// Erasing a pointer that is no longer listed does nothing, so this is harmless after OnDisable has
// already run.
Selectable::~Selectable() { std::erase(registry(), this); }

// Hands out the live list, not a snapshot: enabling or disabling a control while iterating over it
// changes the vector and can invalidate the iterators.
const std::vector<Selectable*>& Selectable::AllSelectables() { return registry(); }

// Click, drag and scroll are left out of this mask, so this class does not hold those events back
// from a parent that handles them.
std::uint32_t Selectable::HandledUiEvents() const {
    return UI_POINTER_ENTER | UI_POINTER_EXIT | UI_POINTER_DOWN | UI_POINTER_UP | UI_SELECT |
           UI_DESELECT | UI_MOVE;
}

void Selectable::Awake() {
    if (!targetGraphic) {
        targetGraphic = GetComponent<Graphic>();
    }
}

void Selectable::OnCloned(const CloneMap& map) {
    targetGraphic = map.Remap(targetGraphic);
    navigation.selectOnUp = map.Remap(navigation.selectOnUp);
    navigation.selectOnDown = map.Remap(navigation.selectOnDown);
    navigation.selectOnLeft = map.Remap(navigation.selectOnLeft);
    navigation.selectOnRight = map.Remap(navigation.selectOnRight);
}

void Selectable::OnEnable() {
    // The flag keeps a control from being listed twice.
    if (!_bRegistered) {
        registry().push_back(this);
        _bRegistered = true;
    }
    DoStateTransition(CurrentSelectionState());
}

void Selectable::OnDisable() {
    std::erase(registry(), this);
    _bRegistered = false;
    _bPointerInside = false;
    _bPointerDown = false;
    // Only the control that holds the selection clears it; another object's selection stays
    // untouched.
    if (EventSystem* es = EventSystem::Current();
        es != nullptr && es->CurrentSelectedSceneObject() == &GetSceneObject()) {
        es->SetSelectedSceneObject(nullptr);
    }
    // Reset directly, so the flag is false whether or not a deselect event reached this control.
    _bHasSelection = false;
    // Normal is passed outright because the computed state would be Disabled for a control that is
    // not interactable.
    DoStateTransition(SelectionState::Normal);
}

bool Selectable::IsInteractable() const {
    return interactable && GroupStateOf(GetSceneObject()).interactable;
}

void Selectable::SetInteractable(bool value) {
    if (interactable == value) {
        return;
    }
    interactable = value;
    // A control that can't be used gives up the selection before its look is recomputed. Writing
    // the public field directly skips both steps.
    if (!value) {
        if (EventSystem* es = EventSystem::Current();
            es != nullptr && es->CurrentSelectedSceneObject() == &GetSceneObject()) {
            es->SetSelectedSceneObject(nullptr);
        }
    }
    DoStateTransition(CurrentSelectionState());
}

Image* Selectable::GetImage() const { return dynamic_cast<Image*>(targetGraphic.Get()); }

// The order of the checks is the priority. A selected control held down shows Pressed, returns to
// Selected on release even with the pointer still over it, and shows Highlighted only once it
// loses the selection.
Selectable::SelectionState Selectable::CurrentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (_bPointerDown) return SelectionState::Pressed;
    if (_bHasSelection) return SelectionState::Selected;
    if (_bPointerInside) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::DoStateTransition(SelectionState state) {
    Graphic* g = targetGraphic.Get();
    if (g == nullptr) {
        return;
    }
    switch (transition) {
        case Transition::None:
            break;
        case Transition::ColorTint: {
            glm::vec4 c = colors.normalColor;
            switch (state) {
                case SelectionState::Normal:
                    c = colors.normalColor;
                    break;
                case SelectionState::Highlighted:
                    c = colors.highlightedColor;
                    break;
                case SelectionState::Pressed:
                    c = colors.pressedColor;
                    break;
                case SelectionState::Selected:
                    c = colors.selectedColor;
                    break;
                case SelectionState::Disabled:
                    c = colors.disabledColor;
                    break;
            }
            // The multiplier scales alpha as well: the default disabled alpha of 128/255 with a
            // multiplier of 2 gives about 1.004.
            g->tint = c * colors.colorMultiplier;
            break;
        }
        case Transition::SpriteSwap: {
            Image* image = GetImage();
            if (image == nullptr) {
                break;
            }
            // Stays empty for Normal and for states without a sprite, so the override left by the
            // previous state is replaced.
            SpritePtr s;
            switch (state) {
                case SelectionState::Normal:
                    break;
                case SelectionState::Highlighted:
                    s = spriteState.highlightedSprite;
                    break;
                case SelectionState::Pressed:
                    s = spriteState.pressedSprite;
                    break;
                case SelectionState::Selected:
                    s = spriteState.selectedSprite;
                    break;
                case SelectionState::Disabled:
                    s = spriteState.disabledSprite;
                    break;
            }
            image->SetOverrideSprite(std::move(s));
            break;
        }
    }
}

void Selectable::Select() {
    EventSystem* es = EventSystem::Current();
    // Does nothing while a selection change is under way, so a select or deselect handler can't
    // start a nested one through here.
    if (es == nullptr || es->AlreadySelecting()) {
        return;
    }
    es->SetSelectedSceneObject(&GetSceneObject());
}

void Selectable::OnPointerEnter(PointerEventData&) {
    _bPointerInside = true;
    DoStateTransition(CurrentSelectionState());
}

void Selectable::OnPointerExit(PointerEventData&) {
    _bPointerInside = false;
    DoStateTransition(CurrentSelectionState());
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != PointerButton::Left) {
        return;
    }
    if (IsInteractable() && navigation.mode != Navigation::Mode::None) {
        Select();
    }
    // Recorded even when the control is not interactable. The look stays Disabled, since that
    // check comes first in CurrentSelectionState.
    _bPointerDown = true;
    DoStateTransition(CurrentSelectionState());
}

void Selectable::OnPointerUp(PointerEventData& e) {
    if (e.button != PointerButton::Left) {
        return;
    }
    _bPointerDown = false;
    DoStateTransition(CurrentSelectionState());
}

void Selectable::OnSelect(BaseEventData&) {
    _bHasSelection = true;
    DoStateTransition(CurrentSelectionState());
}

void Selectable::OnDeselect(BaseEventData&) {
    _bHasSelection = false;
    DoStateTransition(CurrentSelectionState());
}

Selectable* Selectable::FindSelectable(glm::vec3 dir) const {
    const auto* rt = AsRectTransform(GetTransform());
    // A zero vector can't be normalized; the division by its length would yield NaNs.
    if (glm::length(dir) <= 0.0f) {
        return nullptr;
    }
    dir = glm::normalize(dir);
    // Start from the point of this control's edge that faces the direction.
    glm::vec3 from = GetTransform().Position();
    if (rt != nullptr) {
        const UiRect r = rt->Rect();
        glm::vec3 local = rt->InverseTransformDirection(dir);
        // Dividing by the larger component pushes the point out to the rectangle's border. For a
        // 100 by 40 rect, local (1, 0) gives the centre plus (50, 0), and an even diagonal gives
        // the corner at (50, 20).
        const float m = std::max(std::abs(local.x), std::abs(local.y));
        glm::vec2 edge = r.Center();
        if (m > 0.0f) {
            edge += glm::vec2(r.width * 0.5f * local.x / m, r.height * 0.5f * local.y / m);
        }
        from = rt->TransformPoint({edge.x, edge.y, 0.0f});
    }
    float best = -std::numeric_limits<float>::infinity();
    Selectable* bestSel = nullptr;
    for (Selectable* s : registry()) {
        if (s == this || !s->IsInteractable() || s->navigation.mode == Navigation::Mode::None ||
            !s->GetSceneObject().ActiveInHierarchy()) {
            continue;
        }
        const auto* srt = AsRectTransform(s->GetTransform());
        const glm::vec3 center = srt != nullptr ? srt->WorldCenter() : s->GetTransform().Position();
        const glm::vec3 v = center - from;
        const float dot = glm::dot(dir, v);
        // Drops targets behind or exactly beside the start point. It also ensures v is not zero,
        // so the division below is defined.
        if (dot <= 0.0f) {
            continue;
        }
        // Equals the cosine of the angle divided by the distance. A centre 100 units straight
        // ahead scores 100/10000 = 0.01, and one at (50, 50) scores 50/5000 = 0.01 too; on such a
        // tie the earlier registered control wins.
        const float score = dot / glm::dot(v, v);
        if (score > best) {
            best = score;
            bestSel = s;
        }
    }
    return bestSel;
}

// Explicit mode returns the configured neighbour, possibly null, without searching. Otherwise the
// direction turns with the control's rotation, so left means the control's own left.
Selectable* Selectable::FindSelectableOnLeft() const {
    if (navigation.mode == Navigation::Mode::Explicit) return navigation.selectOnLeft.Get();
    if (navigation.mode == Navigation::Mode::Automatic ||
        navigation.mode == Navigation::Mode::Horizontal)
        return FindSelectable(GetTransform().Rotation() * glm::vec3(-1, 0, 0));
    return nullptr;
}
Selectable* Selectable::FindSelectableOnRight() const {
    if (navigation.mode == Navigation::Mode::Explicit) return navigation.selectOnRight.Get();
    if (navigation.mode == Navigation::Mode::Automatic ||
        navigation.mode == Navigation::Mode::Horizontal)
        return FindSelectable(GetTransform().Rotation() * glm::vec3(1, 0, 0));
    return nullptr;
}
Selectable* Selectable::FindSelectableOnUp() const {
    if (navigation.mode == Navigation::Mode::Explicit) return navigation.selectOnUp.Get();
    if (navigation.mode == Navigation::Mode::Automatic ||
        navigation.mode == Navigation::Mode::Vertical)
        return FindSelectable(GetTransform().Rotation() * glm::vec3(0, 1, 0));
    return nullptr;
}
Selectable* Selectable::FindSelectableOnDown() const {
    if (navigation.mode == Navigation::Mode::Explicit) return navigation.selectOnDown.Get();
    if (navigation.mode == Navigation::Mode::Automatic ||
        navigation.mode == Navigation::Mode::Vertical)
        return FindSelectable(GetTransform().Rotation() * glm::vec3(0, -1, 0));
    return nullptr;
}

// A null or inactive target leaves the current selection where it is.
void Selectable::navigate(Selectable* target) {
    if (target != nullptr && target->IsActiveAndEnabled()) {
        target->Select();
    }
}

void Selectable::OnMove(AxisEventData& e) {
    switch (e.moveDir) {
        case MoveDirection::Left:
            navigate(FindSelectableOnLeft());
            break;
        case MoveDirection::Right:
            navigate(FindSelectableOnRight());
            break;
        case MoveDirection::Up:
            navigate(FindSelectableOnUp());
            break;
        case MoveDirection::Down:
            navigate(FindSelectableOnDown());
            break;
        case MoveDirection::None:
            break;
    }
}

}  // namespace engine
