/*
 * Turns clicks and submits into button presses and toggle flips, and keeps grouped toggles
 * consistent. Toggle input ends in set, which updates the live state, the template field and the
 * checkmark together, consulting the group through ActiveToggles.
 */
#include "engine/ui/Button.h"

#include "engine/core/CloneMap.h"
#include "engine/core/Scene.h"
#include "engine/ui/Graphic.h"

namespace engine {

void Button::Press() {
    if (!IsActiveAndEnabled() || !IsInteractable()) {
        return;
    }
    onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerButton::Left) {
        return;
    }
    Press();
}

void Button::OnSubmit(BaseEventData&) { Press(); }

// Points the references at the clone's own counterparts instead of the source's.
void Toggle::OnCloned(const CloneMap& map) {
    Selectable::OnCloned(map);
    graphic = map.Remap(graphic);
    group = map.Remap(group);
}

// Adopts the template field silently, unless set ran earlier and already decided the state.
void Toggle::Start() {
    if (!_bStarted) {
        _bStarted = true;
        _bIsOn = isOn;
        applyGraphic();
    }
}

void Toggle::applyGraphic() {
    if (Graphic* g = graphic.Get()) {
        g->SetEnabled(_bIsOn);
    }
}

void Toggle::set(bool on, bool notify) {
    _bStarted = true;
    // No change means no notification, but isOn must still follow: with isOn true before Start,
    // SetIsOn(false) lands here and clears it.
    if (_bIsOn == on) {
        isOn = on;
        applyGraphic();
        return;
    }
    ToggleGroup* g = group.Get();
    if (!on && g != nullptr && !g->allowSwitchOff) {
        // The last toggle of a group stays on.
        bool otherOn = false;
        for (Toggle* t : g->ActiveToggles()) {
            otherOn = otherOn || t != this;
        }
        if (!otherOn) {
            return;
        }
    }
    // Updated before the others switch off, so their listeners already see this toggle on.
    _bIsOn = on;
    isOn = on;
    applyGraphic();
    if (on && g != nullptr) {
        for (Toggle* t : g->ActiveToggles()) {
            if (t != this) {
                t->_bIsOn = false;
                t->isOn = false;
                t->applyGraphic();
                if (notify) {
                    t->onValueChanged.Invoke(false);
                }
            }
        }
    }
    if (notify) {
        onValueChanged.Invoke(on);
    }
}

void Toggle::SetIsOn(bool on) { set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { set(on, false); }

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button == PointerButton::Left && IsActiveAndEnabled() && IsInteractable()) {
        SetIsOn(!_bIsOn);
    }
}

void Toggle::OnSubmit(BaseEventData&) {
    if (IsActiveAndEnabled() && IsInteractable()) {
        SetIsOn(!_bIsOn);
    }
}

// Inactive or disabled toggles do not count, so they neither satisfy the last-on rule nor get
// switched off.
std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    const Scene* scene = GetScene();
    if (scene == nullptr) {
        return out;
    }
    for (Toggle* t : scene->FindObjectsOfType<Toggle>()) {
        if (t->group.Get() == this && t->IsOn() && t->IsActiveAndEnabled()) {
            out.push_back(t);
        }
    }
    return out;
}

void ToggleGroup::SetAllTogglesOff() {
    // Lifted for the loop, since otherwise the last toggle would refuse to go off.
    const bool allow = allowSwitchOff;
    allowSwitchOff = true;
    for (Toggle* t : ActiveToggles()) {
        t->SetIsOn(false);
    }
    allowSwitchOff = allow;
}

}  // namespace engine
