/*
 * Turns key presses and changes of UI selection into calls to the listeners that screens and
 * dialogs install. Update first settles a pending listener restore, then reads arrows and OK, then
 * back and Home, and compares the focus last, so a listener that moves the selection has it
 * noticed in the same frame. Key listeners and focus listeners are set aside for dialogs by two
 * separate mechanisms: a depth count with a delayed restore for keys, and the _bIgnoreArrow flag
 * with its remembered callback and object for focus.
 */
#include "src/app/RemoteController.h"

#include <array>

#include "engine/core/Input.h"
#include "engine/core/KeyCode.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/EventSystem.h"
#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/app/Timing.h"
#include "src/app/Toast.h"
#include "src/app/WindowManager.h"
#include "src/net/UserInfoManager.h"

namespace orvella {
namespace {

using engine::Input;
using engine::KeyCode;

bool RemoteMode() { return GameManager::Instance().RemoteControl; }

bool OkPressed() {
    return Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::JoystickButton0) ||
           Input::GetKeyDown(KeyCode::Joystick1Button0) ||
           Input::GetKeyDown(KeyCode::Joystick5Button0);
}

bool LaunchedDirectly() {
    // A missing user manager counts as a normal launch, so back then follows the ordinary window
    // and menu rules.
    const UserInfoManager* user = UserInfoManager::Instance();
    return user != nullptr && user->DirectlyOpen;
}

}  // namespace

void RemoteController::Start() {
    if (RemoteMode()) {
        _lastWindowSelectedGo.Reset();
    }
}

engine::EventSystem* RemoteController::eventSystem() const {
    if (engine::EventSystem* own = UiEventSource.Get()) {
        return own;
    }
    // The event system assigned in the scene wins; the global current one is only the fallback,
    // and it can be null, which the helpers below check for.
    return engine::EventSystem::Current();
}

engine::SceneObject* RemoteController::currentSelected() const {
    engine::EventSystem* es = eventSystem();
    return es != nullptr ? es->CurrentSelectedSceneObject() : nullptr;
}

engine::SceneObject* RemoteController::firstSelected() const {
    engine::EventSystem* es = eventSystem();
    return es != nullptr ? es->FirstSelectedSceneObject() : nullptr;
}

void RemoteController::select(engine::SceneObject* go) {
    if (engine::EventSystem* es = eventSystem()) {
        es->SetSelectedSceneObject(go);
    }
}

// ---- Listeners ----------------------------------------------------------------------------

void RemoteController::AddKeyDownListener(KeyCallback callback) {
    // Cancels any pending restore first; otherwise the next Update could put the saved listener
    // back over the one installed here.
    dropSavedKeyListener();
    _callback = std::move(callback);
}

void RemoteController::AddRotateListener(KeyCallback callback) {
    _rotateCallback = std::move(callback);
}

void RemoteController::RemoveAllListener() {
    dropSavedKeyListener();
    _callback = nullptr;
    _rotateCallback = nullptr;
    _selectedCallback = nullptr;
}

void RemoteController::PushDialogKeyListener(KeyCallback callback) {
    // Saves the screen's listener only for the outermost dialog. If one dialog closes and another
    // opens in the same frame, the restore is still pending and _callback is still the closed
    // dialog's listener, so the copy saved earlier must be kept.
    if (_dialogDepth == 0 && !_bRestorePending) {
        _savedKeyCallback = _callback;
    }
    _bRestorePending = false;
    ++_dialogDepth;
    _callback = std::move(callback);
}

void RemoteController::PopDialogKeyListener() {
    if (_dialogDepth == 0) {
        return;
    }
    // With two pushes, the first pop only lowers the depth from 2 to 1 and leaves _callback alone;
    // the second reaches 0 and schedules the restore.
    if (--_dialogDepth == 0) {
        _bRestorePending = true;
        _restoreAfterFrame = GetTime().FrameCount();
    }
}

void RemoteController::dropSavedKeyListener() {
    _dialogDepth = 0;
    _bRestorePending = false;
    _savedKeyCallback = nullptr;
}

// ---- Focus --------------------------------------------------------------------------------

void RemoteController::ChangeSelectedTarget(engine::SceneObject* go, bool btIsChange,
                                            SelectedCallback selectedCallback) {
    if (!RemoteMode()) {
        return;
    }
    if (_bIgnoreArrow) {
        // A confirmation dialog holds the focus: the screen's new focus and its listener are
        // what the dialog gives back when it closes. Selecting them now would put OK on the
        // screen under the dialog.
        _lastSelectedCallback = std::move(selectedCallback);
        _lastWindowSelectedGo = go != nullptr ? go : firstSelected();
        _btIsChange = btIsChange;
        return;
    }
    _selectedCallback = std::move(selectedCallback);
    // Passing nullptr records the present focus, so this must run before select moves it.
    // ResetLastSelectedTarget can then return to the old control.
    SetLastWindowSelectedGo(nullptr);
    select(go != nullptr ? go : firstSelected());
    _btIsChange = btIsChange;
}

void RemoteController::SetLastWindowSelectedGo(engine::SceneObject* go) {
    if (!RemoteMode()) {
        return;
    }
    _lastWindowSelectedGo = go != nullptr ? go : currentSelected();
}

void RemoteController::ConfirmChangeSelectTarget(engine::SceneObject* go,
                                                 SelectedCallback selectedCallback) {
    if (!RemoteMode()) {
        return;
    }
    _bIgnoreArrow = true;
    // The screen's focus listener waits here until RemoveConfirmChange moves it back. Unlike
    // ChangeSelectedTarget, a null go is passed on without falling back to the first selected
    // control.
    _lastSelectedCallback = std::move(_selectedCallback);
    _selectedCallback = std::move(selectedCallback);
    SetLastWindowSelectedGo(nullptr);
    select(go);
}

void RemoteController::RemoveConfirmChange() {
    if (!RemoteMode()) {
        return;
    }
    _bIgnoreArrow = false;
    _selectedCallback = std::move(_lastSelectedCallback);
    _lastSelectedCallback = nullptr;
    // The listener has already been moved back above, so false asks for the focus alone.
    ResetLastSelectedTarget(false);
}

void RemoteController::ResetLastSelectedTarget(bool lastListener) {
    if (!RemoteMode()) {
        return;
    }
    // Nothing is remembered when no control had the focus at the time, or after Start cleared it;
    // the event system's first control stands in.
    if (!_lastWindowSelectedGo) {
        _lastWindowSelectedGo = firstSelected();
    }
    if (lastListener && _lastSelectedCallback) {
        _selectedCallback = _lastSelectedCallback;
    }
    select(_lastWindowSelectedGo.Get());
}

void RemoteController::ResetFirstTarget() {
    if (!RemoteMode()) {
        return;
    }
    _lastWindowSelectedGo = firstSelected();
}

// ---- Per frame ----------------------------------------------------------------------------

void RemoteController::Update() {
    // A pop in frame 100 stores 100, so the restore waits for an Update with a count of at least
    // 101. Until then the dialog's listener takes the rest of that frame's keys.
    if (_bRestorePending && GetTime().FrameCount() > _restoreAfterFrame) {
        _bRestorePending = false;
        _callback = std::move(_savedKeyCallback);
        _savedKeyCallback = nullptr;
    }

    if (!_bIgnoreArrow) {
        if (_rotateCallback) {
            // Copies throughout: a listener may replace itself while it runs.
            KeyCallback rotate = _rotateCallback;
            if (Input::GetKey(KeyCode::Left)) {
                rotate(KEY_LEFT);
            } else if (Input::GetKey(KeyCode::Right)) {
                rotate(KEY_RIGHT);
            }
        }
        static constexpr std::array<KeyCode, 4> ARROWS = {KeyCode::Left, KeyCode::Up,
                                                          KeyCode::Right, KeyCode::Down};
        for (KeyCode arrow : ARROWS) {
            if (Input::GetKeyDown(arrow)) {
                if (KeyCallback callback = _callback) {
                    callback(static_cast<int>(arrow));
                }
                break;
            }
        }
        // _callback is read again after the arrows, so if an arrow's listener replaced itself, OK
        // in the same frame goes to the new one.
        if (KeyCallback callback = _callback; callback && OkPressed()) {
            callback(KEY_OK);
        }
    }

    // Back is handled even while _bIgnoreArrow suspends arrows and OK. A true answer also skips
    // Home and the focus check.
    if (Input::GetKeyDown(KeyCode::Escape) && handleBack()) {
        return;
    }
    if (Input::GetKeyDown(KeyCode::Home)) {
        GameManager::QuitApp();
    }
    handleFocus();
}

bool RemoteController::handleBack() {
    WindowManager& windows = WindowManager::Instance();
    GameManager& game = GameManager::Instance();
    Window* top = windows.GetCurWinodw();
    if (LaunchedDirectly() && top != nullptr && top->GetSceneObject().Name() == game.DirectlyName) {
        windows.ShowConfirm("小朋友确定要退出吗？", [](bool ok) {
            if (ok) {
                GameManager::QuitApp();
            }
        });
        return true;
    }
    if (top != nullptr) {
        windows.CloseCurentWindow();
    } else if (game.GetMenuPanelObject() != nullptr) {
        if (game.Signal == SignalType::duzodAudio || game.Signal == SignalType::rezerar) {
            GameManager::QuitApp();
        } else {
            // The first press finds 0, shows the toast and leaves 1; a second before the timer
            // fires leaves 2, which passes the test below and quits.
            const int before = _clickQuitNum++;
            if (before == 0) {
                Toast::Show("再按一次返回键退出应用!");
                AudioManager::Instance().PlaySound("sounds/quit");
            }
            if (_clickQuitNum > 1) {
                GameManager::QuitApp();
            }
        }
        // The timer can outlive this component, so it holds a Ref and checks it instead of
        // capturing the raw pointer.
        engine::Ref<RemoteController> self(this);
        Timing::Instance().AddTimingEvent(QUIT_TIMER, QUIT_WINDOW, [self] {
            if (RemoteController* rc = self.Get()) {
                rc->_clickQuitNum = 0;
            }
        });
    }
    // Runs after the window was closed, so a listener changed by that closing is the one that gets
    // the key.
    if (KeyCallback callback = _callback) {
        callback(KEY_BACK);
    }
    return false;
}

void RemoteController::handleFocus() {
    if (!RemoteMode()) {
        return;
    }
    engine::SceneObject* current = currentSelected();
    // Losing the selection leaves the last control enlarged and remembered, so focus returning to
    // it is not reported again.
    if (current == nullptr || current == _lastSelectGo.Get()) {
        return;
    }
    if (_btIsChange) {
        if (engine::SceneObject* previous = _lastSelectGo.Get()) {
            previous->GetTransform().SetLocalScale(glm::vec3(1.0f));
        }
        current->GetTransform().SetLocalScale(glm::vec3(FOCUS_SCALE));
    }
    if (SelectedCallback callback = _selectedCallback) {
        callback(current);
    }
    _lastSelectGo = current;
}

}  // namespace orvella
