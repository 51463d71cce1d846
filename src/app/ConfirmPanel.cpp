/*
 * Fills the confirmation dialog from its template, wires the buttons of the variant in use and
 * delivers the user's answer. Button actions and the back key all end in answer, which lets the
 * first one through, while Back undoes what Init set up with the window stack and the remote
 * control. Two flags record whether Init pushed a key listener and whether the focus timer has
 * fired, so that Back releases just what was taken.
 */
#include "src/app/ConfirmPanel.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiUtils.h"
#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/app/RemoteController.h"
#include "src/app/Timing.h"
#include "src/app/WindowManager.h"

namespace orvella {
namespace {

void SetLabel(engine::SceneObject* object, const std::string& text) {
    if (object == nullptr) {
        return;
    }
    if (auto* label = object->GetComponent<engine::Text>()) {
        label->SetText(text);
    }
}

}  // namespace

engine::SceneObject* ConfirmPanel::child(const char* path) const {
    engine::SceneObject* o = GetSceneObject().Find(path);
    if (o == nullptr) {
        engine::Log::Warn("APP: ConfirmPanel template has no {}", path);
    }
    return o;
}

void ConfirmPanel::wire(const char* path, std::function<void()> action) {
    engine::SceneObject* button = child(path);
    // A missing button is skipped, so a template without it still opens and merely lacks that
    // action.
    if (button == nullptr || button->GetComponent<engine::Button>() == nullptr) {
        return;
    }
    engine::Ref<ConfirmPanel> self(this);
    engine::ui::AddButtonListener(
        *button,
        [self, action = std::move(action)] {
            // Presses that arrive after closing are dropped here. This is also why the actions
            // given to wire can capture a plain this pointer: they run after the Ref has been
            // checked.
            if (self && !self->IsClosed()) {
                action();
            }
        },
        [] { AudioManager::Instance().PlayButtonAudio(); });
}

void ConfirmPanel::Init(const std::string& text, std::function<void(bool)> callback,
                        std::function<void()> isOnCallback, std::optional<std::string> btSureTxt) {
    _callback = std::move(callback);
    _isOnCallback = std::move(isOnCallback);
    SetLabel(child("bg/Text"), text);
    // Without a label the template's own text stays. The label applies to the plain variant's
    // button; the check-box variant keeps its template text.
    if (btSureTxt) {
        SetLabel(child("bg/normal/sure/Text"), *btSureTxt);
    }

    engine::SceneObject* normal = child("bg/normal");
    engine::SceneObject* toggle = child("bg/toggle");
    const bool remote = GameManager::Instance().RemoteControl;
    // The presence of isOnCallback alone picks the variant. Both groups are switched explicitly,
    // so the state saved in the template does not matter.
    if (_isOnCallback) {
        if (toggle != nullptr) toggle->SetActive(true);
        if (normal != nullptr) normal->SetActive(false);
        wire("bg/toggle/sure", [this] { onSure(); });
        wire("bg/toggle/back", [this] { Back(); });
    } else {
        if (normal != nullptr) normal->SetActive(true);
        if (toggle != nullptr) toggle->SetActive(false);
        wire("bg/normal/sure", [this] {
            // The dialog closes before it answers, so the callback runs with this window already
            // off the stack and can open another one.
            Back();
            answer(true);
        });
        wire("bg/normal/cancel", [this] {
            Back();
            answer(false);
        });
        if (remote) {
            // The back key closes the dialog as the top window first (RemoteController), then
            // reaches this listener.
            engine::Ref<ConfirmPanel> self(this);
            RemoteController::Instance().PushDialogKeyListener([self](int key) {
                if (key == RemoteController::KEY_BACK && self) {
                    self->answer(false);
                }
            });
            _bDialogKeys = true;
        }
    }

    // The focus goes to the sure button of the variant on screen; the plain variant's button
    // would be hidden in the check-box variant.
    engine::SceneObject* sure = child(_isOnCallback ? "bg/toggle/sure" : "bg/normal/sure");
    if (remote) {
        engine::Ref<ConfirmPanel> self(this);
        // The button is held by a Ref as well, because the timer runs later, when the object may
        // be gone.
        engine::Ref<engine::SceneObject> target(sure);
        Timing::Instance().AddTimingEvent(FOCUS_TIMER, FOCUS_DELAY, [self, target] {
            // Closed within the delay: the focus was already given back.
            if (self && !self->IsClosed()) {
                self->_bFocusTaken = true;
                RemoteController::Instance().ConfirmChangeSelectTarget(target.Get(), nullptr);
            }
        });
    } else {
        showHighlighted(child("bg/normal/sure"));
    }
}

void ConfirmPanel::showHighlighted(engine::SceneObject* sure) {
    auto* button = sure != nullptr ? sure->GetComponent<engine::Button>() : nullptr;
    engine::Image* image = button != nullptr ? button->GetImage() : nullptr;
    // Without a highlighted sprite the button keeps its normal picture.
    if (image != nullptr && button->spriteState.highlightedSprite) {
        image->SetSprite(button->spriteState.highlightedSprite);
    }
}

void ConfirmPanel::onSure() {
    engine::SceneObject* box = GetSceneObject().Find("bg/toggle/Toggle");
    auto* toggle = box != nullptr ? box->GetComponent<engine::Toggle>() : nullptr;
    // The box state and the callback are read before Back(), which destroys the dialog's scene
    // object. A missing box counts as off, so sure then just answers true.
    const bool on = toggle != nullptr && toggle->IsOn();
    std::function<void()> isOn = _isOnCallback;
    Back();
    if (on && isOn) {
        isOn();
    }
    answer(true);
}

void ConfirmPanel::answer(bool value) {
    // The back key and a button can both get here for one dialog. If sure has answered true, a
    // later false from the back key is dropped.
    if (_bAnswered) {
        return;
    }
    _bAnswered = true;
    // Runs a local copy, so the function object being called does not depend on the dialog's field
    // while the callback runs.
    if (auto callback = _callback) {
        callback(value);
    }
}

void ConfirmPanel::Back() {
    // A second call stops here; without that, the key listener could be popped and the focus
    // restored twice.
    if (!beginClose()) {
        return;
    }
    WindowManager::Instance().CloseWindow(this);
    GetSceneObject().Destroy();
    Timing::Instance().RemoveTimingEventsByBelong(kTypeName);
    RemoteController& remote = RemoteController::Instance();
    // The pop must match the push in Init, which happens just for the plain variant in
    // remote-control mode.
    if (_bDialogKeys) {
        remote.PopDialogKeyListener();
    }
    // Only a dialog that took the focus gives it back: before that the screen's focus listener
    // was not saved, and restoring would drop it.
    if (_bFocusTaken) {
        remote.RemoveConfirmChange();
    }
}

}  // namespace orvella
