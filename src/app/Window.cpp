/*
 * Carries a window from Init, which reports the page and connects the back button, to Back, which
 * tears everything down. Two flags guard the ends: one keeps a repeated Init from adding a second
 * listener, the other lets the teardown run once. Subclasses can reuse beginClose and releaseAB in
 * their own closing code.
 */
#include "src/app/Window.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/UiUtils.h"
#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/app/Timing.h"
#include "src/app/WindowManager.h"
#include "src/content/ResourceManager.h"
#include "src/platform/AnalysisManager.h"

namespace orvella {

engine::SceneObject* Window::FindBack(engine::SceneObject& root) {
    // A direct child "back" first, else the first one deeper down ("bg/back").
    if (engine::SceneObject* back = root.Find("back")) {
        return back;
    }
    return root.FindInDescendants("back", false);
}

void Window::Init() {
    AnalysisManager::Instance().RecordPage(std::string(TypeName()), true);
    engine::SceneObject* back = FindBack(GetSceneObject());
    if (back == nullptr) {
        return;
    }
    // Visibility is set again at each Init, while the listener below is added once.
    back->SetActive(!GameManager::Instance().RemoteControl);
    if (!_bBackWired) {
        _bBackWired = true;
        engine::Ref<Window> self(this);
        engine::ui::AddButtonListener(
            *back,
            [self] {
                if (Window* w = self.Get()) {
                    w->Back();
                }
            },
            [] { AudioManager::Instance().PlayButtonAudio(); });
    }
}

bool Window::beginClose() {
    if (_bClosed) {
        return false;
    }
    // Set before any teardown starts, so a Back() reached from within the closing steps returns at
    // once.
    _bClosed = true;
    return true;
}

void Window::Back() {
    if (!beginClose()) {
        return;
    }
    // The same name is the analytics page and the timers' owner tag: a timer added with another
    // tag outlives the window.
    const std::string name(TypeName());
    AnalysisManager::Instance().RecordPage(name, false);
    AudioManager::Instance().StopAllSound();
    WindowManager::Instance().CloseWindow(this);
    GetSceneObject().Destroy();
    Timing::Instance().RemoveTimingEventsByBelong(name);
    releaseAB();
}

void Window::releaseAB() {
    if (!LoadAbList) {
        return;
    }
    for (const std::string& name : *LoadAbList) {
        ResourceManager::Instance().Unload(name);
    }
    LoadAbList.reset();  // released once, even if a subclass calls this again
}

}  // namespace orvella
