// StartPanel: the welcome carousel of the very first start on a touch device — a row of
// full-width pages the child swipes through, with a row of page dots. The button on the fourth
// page closes it and runs the completion (the menu then plays its intro); the back button, if the
// template has one, closes it without the completion.
//
// Template: "Scroll View" whose pages row is TrContent (each page a child; page 3 has a child
// "Button"), and TrDot, the dot row (dot i has a child "select").
//
// Main thread only.
#pragma once

#include <functional>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "src/app/Window.h"

namespace orvella {

class StartPanel : public Window {
    ORVELLA_COMPONENT(StartPanel)

public:
    static constexpr float FIX_POS_X = 100.0f;
    static constexpr float MOVE_SPEED = 4000.0f;
    static constexpr const char* LAST_PAGE_SOUND = "sounds/other/letter";

    engine::Ref<engine::SceneObject> TrContent;
    engine::Ref<engine::SceneObject> TrDot;

    void Init() override;
    // The completion (the menu passes it once the window is shown).
    void Init(std::function<void()> callback) { _callback = std::move(callback); }
    // One page left (true) or right (false).
    void SetChooseTarget(bool isLeft);

    // The drag handlers (also reached by the relay on "Scroll View").
    void OnBeginDrag(float pointerX);
    void OnEndDrag(float pointerX);

    int CurrentIndex() const { return _curIndex; }
    int PageCount() const;
    float ReferX() const { return _referX; }

private:
    void goTo(int index);
    float rowX() const;

    std::function<void()> _callback;
    int _curIndex = 0;
    int _selectIndex = 0;
    float _startGridPosX = 0.0f;
    float _startDragPosX = 0.0f;
    float _referX = 1280.0f;
    bool _bWired = false;
};

}  // namespace orvella
