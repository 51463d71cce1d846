// Window: the base of every pop-up window. A window is made by WindowManager::Show from the
// template "prefabs/windows/" + its class name, lives on the high layer and on the window stack
// until its Back(), and owns the bundles it loaded (LoadAbList) and the timers whose owner is its
// class name.
//
// Template conventions: a child named "back" is the window's back button.
//
// Subclasses put ORVELLA_COMPONENT(ClassName) in their body (the class name is the window's
// name for analytics and timers) and, when they override Init / Back, call the base's Init first
// and the base's Back (usually last).
//
// Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace orvella {

class Window : public engine::Component {
    ORVELLA_COMPONENT(Window)

public:
    // The template the window was made from; set by WindowManager::Show.
    std::string AbPath;
    // Asset bundles this window loaded; released when it closes.
    std::optional<std::vector<std::string>> LoadAbList;

    // Closes the window: page end to analytics, stops narration and effects, leaves the stack,
    // destroys the object, cancels the window's timers, releases its bundles. A second call
    // does nothing.
    virtual void Back();
    // Prepares the window after it was made: page start to analytics, wires the "back" child
    // (hidden in remote-control mode) to Back() with the click sound.
    virtual void Init();

    // The back button of a window or screen: the child "back", else the first deeper one.
    static engine::SceneObject* FindBack(engine::SceneObject& root);

    // Back() has run.
    bool IsClosed() const { return _bClosed; }

protected:
    void releaseAB();
    // Marks the window closed; answers false when it already was.
    bool beginClose();

private:
    bool _bClosed = false;
    bool _bBackWired = false;
};

}  // namespace orvella
