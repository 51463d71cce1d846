// Button: runs its click listeners when clicked (left pointer released on it after pressing it,
// without a drag) or submitted (OK key while selected), if interactable.
//
// Toggle: a check box; a click or submit flips isOn (within a ToggleGroup, turning one on turns
// the others off, and the last one stays on unless the group allows all off). The checkmark
// graphic is shown while on. onValueChanged gets the new value.
#pragma once

#include <vector>

#include "engine/ui/Selectable.h"

namespace engine {

class Button : public Selectable {
    ORVELLA_COMPONENT(Button)

public:
    ActionList<> onClick;

    // Runs the click as if the user pressed it (nothing when not interactable).
    void Press();

    std::uint32_t HandledUiEvents() const override {
        return Selectable::HandledUiEvents() | UI_POINTER_CLICK | UI_SUBMIT;
    }
    void OnPointerClick(PointerEventData& e) override;
    void OnSubmit(BaseEventData& e) override;
};

class ToggleGroup;

class Toggle : public Selectable {
    ORVELLA_COMPONENT(Toggle)

public:
    Ref<Graphic> graphic;  // the checkmark
    Ref<ToggleGroup> group;
    ActionList<bool> onValueChanged;

    bool IsOn() const { return _bIsOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    std::uint32_t HandledUiEvents() const override {
        return Selectable::HandledUiEvents() | UI_POINTER_CLICK | UI_SUBMIT;
    }
    void OnPointerClick(PointerEventData& e) override;
    void OnSubmit(BaseEventData& e) override;

    // Template field; the same as SetIsOnWithoutNotify before the toggle is live.
    bool isOn = false;

protected:
    void Start() override;
    void OnCloned(const CloneMap& map) override;

private:
    void set(bool on, bool notify);
    void applyGraphic();
    bool _bIsOn = false;
    bool _bStarted = false;
};

class ToggleGroup : public Component {
    ORVELLA_COMPONENT(ToggleGroup)

public:
    bool allowSwitchOff = false;

    // Toggles of this group that are on.
    std::vector<Toggle*> ActiveToggles() const;
    bool AnyTogglesOn() const { return !ActiveToggles().empty(); }
    void SetAllTogglesOff();
};

}  // namespace engine
