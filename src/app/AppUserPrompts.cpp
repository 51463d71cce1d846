/*
 * Forwards each prompt of the network layer to the shell's toast, window, audio and game managers
 * and keeps no state of its own.
 */
#include "src/app/AppUserPrompts.h"

#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/app/Toast.h"
#include "src/app/WindowManager.h"

namespace orvella {

void AppUserPrompts::Toast(const std::string& text) { orvella::Toast::Show(text); }

void AppUserPrompts::Confirm(const std::string& text, std::function<void(bool)> callback,
                             const std::string& confirmText) {
    // An empty text means no label was given: the dialog then keeps its template's label instead
    // of showing a blank button.
    std::optional<std::string> label;
    if (!confirmText.empty()) {
        label = confirmText;
    }
    WindowManager::Instance().ShowConfirm(text, std::move(callback), {}, std::move(label));
}

void AppUserPrompts::PlaySound(const std::string& path) {
    AudioManager::Instance().PlaySound(path);
}

void AppUserPrompts::QuitApp() { GameManager::QuitApp(); }

}  // namespace orvella
