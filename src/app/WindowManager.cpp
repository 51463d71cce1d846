/*
 * Keeps the open windows as a vector of Refs whose last element is the top. Opening attaches a
 * template to the high layer, checks the component on its root, pushes it and only then
 * initialises it. Closing goes through the window's own Back(), which calls CloseWindow to leave
 * the stack. A window destroyed any other way leaves a null Ref, so the queries prune before they
 * read.
 */
#include "src/app/WindowManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UiUtils.h"
#include "src/app/ConfirmPanel.h"
#include "src/app/MainPanel.h"
#include "src/app/RemoteController.h"

namespace orvella {
namespace {

engine::SceneObject* HighLayer() {
    MainPanel* main = MainPanel::Find();
    return main != nullptr ? main->GetHighPanel() : nullptr;
}

// Attaches a window template to the high layer and names the copy; nullptr when either is
// missing (logged).
engine::SceneObject* AttachWindow(const std::string& path, std::string_view name) {
    engine::SceneObject* high = HighLayer();
    if (high == nullptr) {
        engine::Log::Error("APP: no high layer to open {} on", name);
        return nullptr;
    }
    engine::SceneObject* object = engine::ui::AddChild(path, high);
    if (object == nullptr) {
        engine::Log::Error("APP: window template {} is missing", path);
        return nullptr;
    }
    object->SetName(std::string(name));
    return object;
}

}  // namespace

// `pick` decides which component counts: Show<T> asks for a T, ShowByName for any Window. It is a
// plain function pointer, so the lambdas passed in cannot capture anything.
Window* WindowManager::openWindow(std::string_view className, Pick pick) {
    const std::string path = std::string(WINDOW_PATH) + std::string(className);
    engine::SceneObject* object = AttachWindow(path, className);
    if (object == nullptr) {
        return nullptr;
    }
    Window* window = pick(*object);
    if (window == nullptr) {
        engine::Log::Error("APP: template {} has no {} on its root", path, className);
        // The copy already hangs on the high layer; left there, it would stay visible with no
        // stack entry to close it.
        object->Destroy();
        return nullptr;
    }
    prune();
    // Pushed before Init, so a window that closes itself during Init finds its entry to remove.
    // The listeners are cleared before Init too, or the ones the window installs would be lost.
    // AbPath is set last and is not yet available inside Init.
    _windows.emplace_back(window);
    RemoteController::Instance().RemoveAllListener();
    window->Init();
    window->AbPath = path;
    return window;
}

Window* WindowManager::ShowByName(std::string_view className,
                                  std::function<void(Window*)> callback) {
    // `className` only selects the template and names the object; a root with a different Window
    // subclass is accepted as well.
    Window* window = openWindow(
        className, [](engine::SceneObject& o) -> Window* { return o.GetComponent<Window>(); });
    if (window != nullptr && callback) {
        callback(window);
    }
    return window;
}

ConfirmPanel* WindowManager::ShowConfirm(const std::string& text,
                                         std::function<void(bool)> callback,
                                         std::function<void()> isOnCallback,
                                         std::optional<std::string> btSureTxt) {
    const std::string path = std::string(WINDOW_PATH) + std::string(ConfirmPanel::kTypeName);
    engine::SceneObject* object = AttachWindow(path, ConfirmPanel::kTypeName);
    if (object == nullptr) {
        return nullptr;
    }
    auto* panel = object->GetComponent<ConfirmPanel>();
    if (panel == nullptr) {
        engine::Log::Error("APP: template {} has no ConfirmPanel on its root", path);
        object->Destroy();
        return nullptr;
    }
    prune();
    _windows.emplace_back(panel);
    // The dialog's Init takes arguments, so this path repeats the steps of openWindow instead of
    // calling it, and does not set AbPath.
    panel->Init(text, std::move(callback), std::move(isOnCallback), std::move(btSureTxt));
    return panel;
}

void WindowManager::prune() {
    // Dead entries are dropped wherever they sit, and the live ones keep their order.
    std::erase_if(_windows, [](const engine::Ref<Window>& w) { return !w; });
}

int WindowManager::GetCurWindowCount() {
    prune();
    return static_cast<int>(_windows.size());
}

Window* WindowManager::GetCurWinodw() {
    prune();
    // After the prune the last Ref is alive, so null here means an empty stack.
    return _windows.empty() ? nullptr : _windows.back().Get();
}

void WindowManager::CloseCurentWindow() {
    if (Window* top = GetCurWinodw()) {
        top->Back();
    }
}

void WindowManager::CloseAllWindow() {
    prune();
    if (_windows.empty()) {
        return;
    }
    // A window's back may open the one before it (the model selection's opens the course
    // browser): windows opened while closing close too, or they would stay on screen with no
    // stack to close them. Bounded, for a back that opens a window every time.
    std::vector<Window*> closed;
    // With A below B, where B's Back() opens C, round one closes B and A and leaves C on the
    // stack; round two closes C.
    for (int round = 0; round < CLOSE_ALL_ROUNDS && !_windows.empty(); ++round) {
        // Walks a copy because each Back() edits _windows through CloseWindow. The copied Refs
        // still turn null if one Back() destroys another window.
        const std::vector<engine::Ref<Window>> open = _windows;
        for (auto it = open.rbegin(); it != open.rend(); ++it) {
            Window* w = it->Get();
            if (w != nullptr && std::find(closed.begin(), closed.end(), w) == closed.end()) {
                closed.push_back(w);
                w->Back();
            }
        }
        prune();
        // Removes windows whose Back() ran without leaving the stack, so they do not keep the loop
        // going. The pointers in `closed` are only compared, never followed.
        std::erase_if(_windows, [&closed](const engine::Ref<Window>& w) {
            return std::find(closed.begin(), closed.end(), w.Get()) != closed.end();
        });
    }
    // Entries that outlast the round limit are forgotten here without a call to their Back().
    _windows.clear();
    RemoteController::Instance().ResetFirstTarget();
    if (MainPanel* main = MainPanel::Find()) {
        main->ShowMenuPanel(true);
    }
}

void WindowManager::CloseWindow(Window* window) {
    // Dead entries go in the same pass; a window that is not on the stack changes nothing else.
    std::erase_if(_windows,
                  [window](const engine::Ref<Window>& w) { return !w || w.Get() == window; });
}

std::vector<Window*> WindowManager::Windows() {
    prune();
    std::vector<Window*> out;
    for (const auto& w : _windows) {
        out.push_back(w.Get());
    }
    return out;
}

}  // namespace orvella
