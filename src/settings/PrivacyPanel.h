// PrivacyPanel: asks for consent to the terms of use and the privacy policy on the first start.
// The two links open the pages in the system browser; "sure" and "cancel" close the window and
// answer true or false (the menu quits the app on false).
//
// Closing differs from the base window's: the window leaves the stack, is destroyed with its
// timers, and the remote-control focus returns to what it was before the dialog (selection
// callback, arrow keys, selected target). In remote-control mode the window takes the focus on
// "sure" a moment after it opens. There is no page record, sound stop or bundle release.
//
// Template: "bg/Text/user_bt", "bg/Text/privacy_bt", "bg/normal" with "sure" and "cancel".
//
// Main thread only.
#pragma once

#include <functional>

#include "src/app/Window.h"

namespace orvella {

class PrivacyPanel : public Window {
    ORVELLA_COMPONENT(PrivacyPanel)

public:
    // The base window's opening is not used: the window is prepared by Init(callback).
    void Init() override {}
    static constexpr const char* FOCUS_TIMER = "privacyFocus";
    static constexpr float FOCUS_DELAY = 0.1f;

    void Init(std::function<void(bool)> callback);
    void Back() override;

private:
    void answer(bool agreed);

    std::function<void(bool)> _callback;
    bool _bWired = false;
    bool _bFocusTaken = false;
};

}  // namespace orvella
