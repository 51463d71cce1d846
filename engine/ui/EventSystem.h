// EventSystem: turns touches, the mouse and the arrow/OK keys into UI events, once per frame in
// the pre-update phase (before other components update).
//
// Pointers: each frame every pointer is ray cast against the canvases' graphics, topmost first
// (higher canvas sorting order, then later in draw order); graphics that are not raycast targets,
// sit under a canvas group that does not block ray casts, or lie outside a mask above them are
// passed through. Touches drive the pointers when there are any (each finger its own pointer),
// otherwise the mouse does (its buttons are three pointers). Press, release, click (release on
// the object that took the press), enter/exit, and drags that begin once the pointer moved
// pixelDragThreshold pixels from where it went down (a drag cancels the click).
//
// Selection: one current selection, changed by SetSelectedSceneObject (which sends deselect to
// the old and select to the new object) — selectables select themselves when pressed. The
// selection gets update-selected every frame. The arrow keys send move events to it (held keys
// repeat after repeatDelay, then repeatRate times a second); with nothing selected an arrow key
// selects firstSelectedSceneObject. Return, keypad Enter and joystick button 0 submit the
// selection; Escape cancels.
//
// One event system is current (the last enabled); Current() is null when there is none.
#pragma once

#include <map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/KeyCode.h"
#include "engine/core/Ref.h"
#include "engine/ui/UiEvents.h"

namespace engine {

class EventSystem : public Component {
    ORVELLA_COMPONENT(EventSystem)

public:
    EventSystem() = default;
    // Copies the settings; pointer state, the selection and the frame hook stay with the
    // original.
    EventSystem(const EventSystem& other);

    static EventSystem* Current();

    Ref<SceneObject> firstSelectedSceneObject;
    int pixelDragThreshold = 10;
    bool sendNavigationEvents = true;
    float repeatDelay = 0.5f;
    float repeatRate = 10.0f;

    SceneObject* CurrentSelectedSceneObject() const { return _selected.Get(); }
    SceneObject* FirstSelectedSceneObject() const { return firstSelectedSceneObject.Get(); }
    void SetSelectedSceneObject(SceneObject* object);
    bool AlreadySelecting() const { return _bSelecting; }

    // Graphics under a screen point, topmost first.
    std::vector<RaycastResult> RaycastAll(glm::vec2 screenPosition) const;
    // Whether a pointer (finger id, or -1 for the mouse; any pointer when -1 and no mouse data)
    // is over a UI object.
    bool IsPointerOverSceneObject(int pointerId = -1) const;

    // One frame of input; the pre-update hook calls it.
    void Process();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnCloned(const CloneMap& map) override;

private:
    PointerEventData& pointerData(int id, bool& created);
    void processPointer(PointerEventData& data, bool pressed, bool released);
    void processPress(PointerEventData& data, bool pressed, bool released);
    void processMove(PointerEventData& data);
    void processDrag(PointerEventData& data);
    void handleEnterExit(PointerEventData& data, SceneObject* newEnter);
    void processMouse();
    void processTouches();
    void sendNavigation();
    void deselectIfSelectionChanged(SceneObject* currentOver, BaseEventData& data);

    Ref<SceneObject> _selected;
    bool _bSelecting = false;
    std::map<int, PointerEventData> _pointers;
    Engine::HookId _hook = 0;
    Engine* _hookEngine = nullptr;
    MoveDirection _lastMove = MoveDirection::None;
    double _nextMoveTime = 0.0;
    int _consecutiveMoves = 0;
    bool _bTouchActive = false;
};

}  // namespace engine
