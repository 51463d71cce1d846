// WindowManager: the stack of open pop-up windows, most recent last, and the operations that
// open and close them.
//
// Show<T>(callback) opens the window of class T from "prefabs/windows/" + T's class name on the
// high layer, pushes it, clears the remote-control listeners of the screen below (the window
// installs its own), runs its Init(), sets its AbPath and then runs callback(window). A missing
// template (or one without a T on its root) fails the opening as a whole: nothing is pushed and
// the callback never runs.
//
// ShowConfirm opens the confirmation dialog ("prefabs/windows/ConfirmPanel"); the key listeners
// of the window below are not cleared.
//
// Windows leave the stack only through Back() (CloseWindow). A window object destroyed without
// Back() can no longer be closed, so the stack forgets it instead of keeping a dead top entry
// that would swallow every later back press.
//
// Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "src/app/PersistentSingleton.h"
#include "src/app/Window.h"

namespace engine {
class SceneObject;
}

namespace orvella {

class ConfirmPanel;

class WindowManager : public PersistentSingleton<WindowManager> {
    ORVELLA_COMPONENT(WindowManager)

public:
    static constexpr std::string_view WINDOW_PATH = "prefabs/windows/";

    template <typename T>
    T* Show(std::function<void(T*)> callback = {}) {
        static_assert(std::is_base_of_v<Window, T>, "Show opens Window types");
        Window* window = openWindow(
            T::kTypeName, [](engine::SceneObject& o) -> Window* { return o.GetComponent<T>(); });
        T* typed = static_cast<T*>(window);
        if (typed != nullptr && callback) {
            callback(typed);
        }
        return typed;
    }

    // Opens the window of the class named `className` (any Window subclass on the template's
    // root), for callers that reach a screen by its name; otherwise as Show<T>.
    Window* ShowByName(std::string_view className, std::function<void(Window*)> callback = {});

    // Opens a confirmation dialog. callback(bool) gets the answer; isOnCallback (may be empty)
    // selects the variant with a check box; btSureTxt replaces the confirm button's label.
    // Answers the dialog, or nullptr when it could not be made.
    ConfirmPanel* ShowConfirm(const std::string& text, std::function<void(bool)> callback,
                              std::function<void()> isOnCallback = {},
                              std::optional<std::string> btSureTxt = std::nullopt);

    int GetCurWindowCount();
    // The top window, or nullptr.
    Window* GetCurWinodw();
    // Closes the top window through its Back().
    void CloseCurentWindow();
    // Closes every window from the top down — and any window a back opens meanwhile, for at
    // most CLOSE_ALL_ROUNDS rounds — then resets the remote-control focus memory to the screen's
    // first control and shows the main menu. Does nothing when no window is open.
    void CloseAllWindow();
    static constexpr int CLOSE_ALL_ROUNDS = 4;
    // Removes a window from the stack without destroying it (Back() calls this).
    void CloseWindow(Window* window);

    // The windows from the bottom up (tests, diagnostics).
    std::vector<Window*> Windows();

private:
    using Pick = Window* (*)(engine::SceneObject&);
    Window* openWindow(std::string_view className, Pick pick);
    void prune();

    std::vector<engine::Ref<Window>> _windows;
};

}  // namespace orvella
