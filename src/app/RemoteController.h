// RemoteController: reads the remote's keys every frame and hands them to the screen that
// registered as listener, tracks the focused control, enlarges it, remembers the focus while a
// dialog is open and runs the global back behaviour.
//
// Every frame (Update):
//   1. unless a confirmation dialog suspended them: the held-arrow listener gets 276 while Left
//      is held, else 275 while Right is held; the key listener gets the first of Left, Up, Right,
//      Down pressed this frame (at most one arrow a frame), and 13 for Return or game-pad button
//      0 of pad 0, 1 or 5;
//   2. back (Escape): in a direct launch, back on the launched window asks "小朋友确定要退出吗？"
//      and nothing else happens this frame; else the top window closes; else, on the main menu, a
//      first press toasts "再按一次返回键退出应用!" and a second within 2 s (timer "quitApp")
//      quits (at once on the duzodAudio and rezerar channels); then the key listener gets 27;
//   3. Home quits the app;
//   4. remote-control mode: a new focused control is enlarged to 1.1 (when enlargement is on,
//      the previous one goes back to 1) and reported to the focus-change listener.
//
// The focus operations (ChangeSelectedTarget … ResetFirstTarget) do nothing unless
// GameManager::RemoteControl is set; the listener operations always work. Focus moves by the UI
// event system's own key navigation; this controller only watches the selection.
//
// Dialog key listeners: a confirmation dialog installs its key listener over the screen's with
// PushDialogKeyListener and gives it back with PopDialogKeyListener; the screen's listener
// returns from the next frame on, so the key that closed the dialog does not reach the screen
// too. Installing or removing listeners in the meantime drops the saved one.
//
// A scene component found or made on first use (ComponentSingleton).
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "src/app/ComponentSingleton.h"

namespace engine {
class EventSystem;
}

namespace orvella {

class RemoteController : public ComponentSingleton<RemoteController> {
    ORVELLA_COMPONENT(RemoteController)

public:
    static constexpr int KEY_LEFT = 276;
    static constexpr int KEY_RIGHT = 275;
    static constexpr int KEY_UP = 273;
    static constexpr int KEY_DOWN = 274;
    static constexpr int KEY_OK = 13;
    static constexpr int KEY_BACK = 27;
    static constexpr int KEY_HOME = 278;
    static constexpr const char* QUIT_TIMER = "quitApp";
    static constexpr float QUIT_WINDOW = 2.0f;
    static constexpr float FOCUS_SCALE = 1.1f;

    using KeyCallback = std::function<void(int key)>;
    using SelectedCallback = std::function<void(engine::SceneObject*)>;

    // The event system whose selection is the focus (set in the scene; the current one when
    // unset).
    engine::Ref<engine::EventSystem> UiEventSource;

    void AddKeyDownListener(KeyCallback callback);
    void AddRotateListener(KeyCallback callback);
    void RemoveAllListener();

    void ChangeSelectedTarget(engine::SceneObject* go, bool btIsChange,
                              SelectedCallback selectedCallback);
    void SetLastWindowSelectedGo(engine::SceneObject* go);
    void ConfirmChangeSelectTarget(engine::SceneObject* go, SelectedCallback selectedCallback);
    void RemoveConfirmChange();
    void ResetLastSelectedTarget(bool lastListener);
    void ResetFirstTarget();

    // See "Dialog key listeners" above.
    void PushDialogKeyListener(KeyCallback callback);
    void PopDialogKeyListener();

    // ---- Queries ----
    bool HasKeyDownListener() const { return static_cast<bool>(_callback); }
    bool HasRotateListener() const { return static_cast<bool>(_rotateCallback); }
    bool HasSelectedListener() const { return static_cast<bool>(_selectedCallback); }
    bool IsIgnoringArrows() const { return _bIgnoreArrow; }
    int ClickQuitNum() const { return _clickQuitNum; }
    engine::SceneObject* LastWindowSelectedGo() const { return _lastWindowSelectedGo.Get(); }

protected:
    void Start() override;
    void Update() override;

private:
    engine::EventSystem* eventSystem() const;
    engine::SceneObject* currentSelected() const;
    engine::SceneObject* firstSelected() const;
    void select(engine::SceneObject* go);
    // Answers true when nothing else may happen this frame.
    bool handleBack();
    void handleFocus();
    void dropSavedKeyListener();

    engine::Ref<engine::SceneObject> _lastWindowSelectedGo;
    engine::Ref<engine::SceneObject> _lastSelectGo;
    int _clickQuitNum = 0;
    bool _bIgnoreArrow = false;
    KeyCallback _callback;
    KeyCallback _rotateCallback;
    bool _btIsChange = false;
    SelectedCallback _selectedCallback;
    SelectedCallback _lastSelectedCallback;

    KeyCallback _savedKeyCallback;
    int _dialogDepth = 0;
    std::uint64_t _restoreAfterFrame = 0;
    bool _bRestorePending = false;
};

}  // namespace orvella
