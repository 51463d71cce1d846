// DragTouchScreen: what the touch handler of a model screen calls on the screen it serves. The
// model screen and the AR model screen implement it and hand themselves to their DragTouch; the
// defaults are the model screen's (the AR model operations do nothing there).
//
// Main thread only.
#pragma once

#include <glm/vec2.hpp>

namespace orvella {

class DragTouchScreen {
public:
    virtual ~DragTouchScreen() = default;

    // A tap on the model's body: play its next animation.
    virtual void PlayAnim() = 0;
    // An orbit step: the child is busy, restart the idle count (the model screen's NoOperaTimer).
    virtual void ResetNoOperaTimer() {}

    // The AR model screen moves and scales the model itself instead of zooming the camera.
    virtual bool IsARScreen() const { return false; }
    virtual void ChangeModelSize(float offset) { (void)offset; }
    virtual void StartChangeModelPos(glm::vec2 touchPos) { (void)touchPos; }
    virtual void ChangeModelPos(glm::vec2 touchPos) { (void)touchPos; }
};

}  // namespace orvella
