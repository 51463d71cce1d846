// Selectable: the base of controls the user can press and move between — Button, Toggle,
// InputField. It keeps the control's state (normal, highlighted under the pointer, pressed,
// selected, disabled), shows it on its target graphic (colour tint or sprite swap through the
// sprite state), and answers arrow-key navigation:
// - Automatic: the nearest interactable selectable in the key's direction, scored by how far it
//   lies along that direction against its distance (measured from this control's edge);
// - Horizontal / Vertical: the same, for left/right or up/down only;
// - Explicit: the selectables named in selectOnUp/Down/Left/Right (none means stay);
// - None: not reachable by keys and not selected by a press.
// A control is interactable when its own flag and every canvas group above allow it.
#pragma once

#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/assets/Sprite.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/UiEvents.h"

namespace engine {

class Graphic;
class Image;

class Selectable : public Component, public UiEventHandler {
    ORVELLA_COMPONENT(Selectable)

public:
    enum class Transition { None, ColorTint, SpriteSwap };
    enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

    struct ColorBlock {
        glm::vec4 normalColor{1.0f};
        glm::vec4 highlightedColor{245 / 255.0f, 245 / 255.0f, 245 / 255.0f, 1.0f};
        glm::vec4 pressedColor{200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1.0f};
        glm::vec4 selectedColor{245 / 255.0f, 245 / 255.0f, 245 / 255.0f, 1.0f};
        glm::vec4 disabledColor{200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 128 / 255.0f};
        float colorMultiplier = 1.0f;
    };
    struct SpriteState {
        SpritePtr highlightedSprite;
        SpritePtr pressedSprite;
        SpritePtr selectedSprite;
        SpritePtr disabledSprite;
    };
    struct Navigation {
        enum class Mode { None, Horizontal, Vertical, Automatic, Explicit };
        Mode mode = Mode::Automatic;
        Ref<Selectable> selectOnUp;
        Ref<Selectable> selectOnDown;
        Ref<Selectable> selectOnLeft;
        Ref<Selectable> selectOnRight;
    };

    Selectable() = default;
    Selectable(const Selectable& other);
    ~Selectable() override;

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    SpriteState spriteState;
    Navigation navigation;
    Ref<Graphic> targetGraphic;

    bool IsInteractable() const;
    void SetInteractable(bool value);
    Graphic* TargetGraphic() const { return targetGraphic.Get(); }
    // The target graphic as an Image (sprite swap needs one), or nullptr.
    Image* GetImage() const;

    SelectionState CurrentSelectionState() const;
    bool IsPointerInside() const { return _bPointerInside; }
    bool IsPointerDown() const { return _bPointerDown; }
    bool HasSelection() const { return _bHasSelection; }

    // Makes this the event system's selection.
    void Select();

    Selectable* FindSelectable(glm::vec3 worldDirection) const;
    Selectable* FindSelectableOnLeft() const;
    Selectable* FindSelectableOnRight() const;
    Selectable* FindSelectableOnUp() const;
    Selectable* FindSelectableOnDown() const;

    // Enabled selectables on active objects, in the order they were enabled.
    static const std::vector<Selectable*>& AllSelectables();

    // UiEventHandler
    std::uint32_t HandledUiEvents() const override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnSelect(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;
    void OnMove(AxisEventData& e) override;

    // Re-applies the look of the current state (after changing sprites or colours by hand).
    void RefreshState() { DoStateTransition(CurrentSelectionState()); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // A copy's references point into the copy (its own target graphic, its own neighbours).
    void OnCloned(const CloneMap& map) override;
    virtual void DoStateTransition(SelectionState state);

private:
    void navigate(Selectable* target);

    bool _bPointerInside = false;
    bool _bPointerDown = false;
    bool _bHasSelection = false;
    bool _bRegistered = false;
};

}  // namespace engine
