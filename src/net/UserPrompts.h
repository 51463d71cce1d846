// What the network layer needs from the app's user interface: toasts, confirmation dialogs,
// sounds and quitting. The app's window manager, toast, audio manager and host implement it;
// tests use a recording double. Calls arrive on the main thread.
#pragma once

#include <functional>
#include <string>

namespace orvella {

class UserPrompts {
public:
    virtual ~UserPrompts() = default;
    virtual void Toast(const std::string& text) = 0;
    // A dialog with a confirm and a cancel button; the callback receives true for confirm.
    virtual void Confirm(const std::string& text, std::function<void(bool)> callback,
                         const std::string& confirmText) = 0;
    virtual void PlaySound(const std::string& path) = 0;
    virtual void QuitApp() = 0;
};

}  // namespace orvella
