/*
 * Shows two links and two answer buttons, and reports the answer through a callback. Init stores
 * the callback, wires the buttons and, in remote-control mode, sets a timer that takes the focus.
 * Both answers go through answer(), which closes the window with Back() before it calls back.
 * Back() called directly closes without reporting anything.
 */
#include "src/settings/PrivacyPanel.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UiUtils.h"
#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/app/RemoteController.h"
#include "src/app/Timing.h"
#include "src/app/WindowManager.h"
#include "src/net/Constant.h"

namespace orvella {

void PrivacyPanel::Init(std::function<void(bool)> callback) {
    // Replaced on each call, while the buttons are wired once: they reach _callback at the moment
    // of the press, so a later Init needs no new listeners.
    _callback = std::move(callback);
    engine::SceneObject& root = GetSceneObject();
    if (!_bWired) {
        _bWired = true;
        engine::Ref<PrivacyPanel> self(this);
        auto click = [] { AudioManager::Instance().PlayButtonAudio(); };
        auto wire = [&](const char* path, std::function<void()> action) {
            if (engine::SceneObject* o = root.Find(path)) {
                engine::ui::AddButtonListener(*o, std::move(action), click);
            } else {
                engine::Log::Warn("SETTINGS: PrivacyPanel template has no {}", path);
            }
        };
        wire("bg/Text/user_bt", [] { engine::Application::OpenURL(Constant::URL_USER_TERMS); });
        wire("bg/Text/privacy_bt",
             [] { engine::Application::OpenURL(Constant::URL_PRIVACY_POLICY); });
        wire("bg/normal/sure", [self] {
            if (PrivacyPanel* p = self.Get()) {
                p->answer(true);
            }
        });
        wire("bg/normal/cancel", [self] {
            if (PrivacyPanel* p = self.Get()) {
                p->answer(false);
            }
        });
    }
    if (engine::SceneObject* normal = root.Find("bg/normal")) {
        normal->SetActive(true);
    }
    // On a TV the focus goes to "sure" once the window is laid out, and comes back on closing.
    if (GameManager::Instance().RemoteControl) {
        engine::Ref<PrivacyPanel> self(this);
        engine::Ref<engine::SceneObject> target(root.Find("bg/normal/sure"));
        Timing::Instance().AddTimingEvent(
            FOCUS_TIMER, FOCUS_DELAY,
            [self, target] {
                // The window may have been answered during the delay, or the template may have no
                // "sure"; in both cases the focus is left alone.
                if (self && !self->IsClosed() && target) {
                    self->_bFocusTaken = true;
                    RemoteController::Instance().ConfirmChangeSelectTarget(target.Get(), nullptr);
                }
            },
            std::string(kTypeName));
    }
}

void PrivacyPanel::answer(bool agreed) {
    if (IsClosed()) {
        return;
    }
    // Taken out of the panel before Back() destroys its scene object, so the call below uses a
    // local.
    std::function<void(bool)> callback = std::move(_callback);
    Back();
    if (callback) {
        callback(agreed);
    }
}

void PrivacyPanel::Back() {
    // The first close goes on; once beginClose() answers false, the teardown and the focus return
    // are not repeated.
    if (!beginClose()) {
        return;
    }
    WindowManager::Instance().CloseWindow(this);
    GetSceneObject().Destroy();
    // Drops a focus timer still waiting, as when the answer comes within 0.1 s of opening.
    Timing::Instance().RemoveTimingEventsByBelong(kTypeName);
    // Only a window that took the focus gives it back: before that the screen's focus listener
    // was not saved, and restoring would drop it.
    if (_bFocusTaken) {
        RemoteController::Instance().RemoveConfirmChange();
    }
}

}  // namespace orvella
