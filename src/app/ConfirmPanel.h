// ConfirmPanel: the confirmation dialog, the one window opened by text
// (WindowManager::ShowConfirm) rather than by type.
//
// Template children: "bg/Text" the message; group "bg/normal" with the buttons
// "bg/normal/sure" (label "bg/normal/sure/Text") and "bg/normal/cancel"; group "bg/toggle" with
// the check box "bg/toggle/Toggle" and the buttons "bg/toggle/sure" and "bg/toggle/back".
//
// Variants:
// - plain: sure closes the dialog and answers true, cancel closes it and answers false; in
//   remote-control mode the back key answers false (the back key also closes the top window).
// - with a check box (isOnCallback given): sure closes the dialog, runs isOnCallback when the box
//   is on, then answers true; back only closes it, with no answer.
// Every dialog answers at most once.
//
// Focus: in remote-control mode, 0.1 s after opening (timer "changeConfirmTarget") the visible
// sure button takes the focus and the screen's arrow and OK listeners are suspended until the
// dialog closes; the screen's key listener is back from the frame after it closed. In touch mode
// the sure button shows its highlighted picture.
//
// Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "src/app/Window.h"

namespace engine {
class Button;
class SceneObject;
}  // namespace engine

namespace orvella {

class ConfirmPanel : public Window {
    ORVELLA_COMPONENT(ConfirmPanel)

public:
    static constexpr const char* FOCUS_TIMER = "changeConfirmTarget";
    static constexpr float FOCUS_DELAY = 0.1f;

    using Window::Init;
    void Init(const std::string& text, std::function<void(bool)> callback,
              std::function<void()> isOnCallback, std::optional<std::string> btSureTxt);

    // Leaves the stack, destroys the dialog, cancels its timers and gives the focus back. It
    // neither stops sounds nor reports to analytics.
    void Back() override;

    bool HasCheckBox() const { return static_cast<bool>(_isOnCallback); }

private:
    void answer(bool value);
    void onSure();
    engine::SceneObject* child(const char* path) const;
    void wire(const char* path, std::function<void()> action);
    void showHighlighted(engine::SceneObject* sure);

    std::function<void(bool)> _callback;
    std::function<void()> _isOnCallback;
    bool _bAnswered = false;
    bool _bDialogKeys = false;
    bool _bFocusTaken = false;
};

}  // namespace orvella
