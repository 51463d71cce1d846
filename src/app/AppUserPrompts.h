// AppUserPrompts: the network layer's user prompts (src/net/UserPrompts.h) on the shell — toasts
// through Toast::Show, dialogs through WindowManager::ShowConfirm, sounds on the narration
// channel, quitting through the controller.
#pragma once

#include "src/net/UserPrompts.h"

namespace orvella {

class AppUserPrompts final : public UserPrompts {
public:
    void Toast(const std::string& text) override;
    void Confirm(const std::string& text, std::function<void(bool)> callback,
                 const std::string& confirmText) override;
    void PlaySound(const std::string& path) override;
    void QuitApp() override;
};

}  // namespace orvella
