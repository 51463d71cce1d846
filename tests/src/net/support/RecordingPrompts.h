// A UserPrompts double that records every toast, dialog and sound; open dialogs wait until the
// test answers them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "src/net/UserPrompts.h"

namespace orvella::testing {

class RecordingPrompts : public UserPrompts {
public:
    struct Dialog {
        std::string text;
        std::string confirmText;
        std::function<void(bool)> callback;
    };

    void Toast(const std::string& text) override { toasts.push_back(text); }
    void Confirm(const std::string& text, std::function<void(bool)> callback,
                 const std::string& confirmText) override {
        dialogs.push_back({text, confirmText, std::move(callback)});
        ++dialogCount;
    }
    void PlaySound(const std::string& path) override { sounds.push_back(path); }
    void QuitApp() override { ++quits; }

    // Answers the oldest open dialog.
    void Answer(bool confirm) {
        Dialog dialog = std::move(dialogs.front());
        dialogs.erase(dialogs.begin());
        dialog.callback(confirm);
    }

    std::vector<std::string> toasts;
    std::vector<Dialog> dialogs;  // still open
    int dialogCount = 0;
    std::vector<std::string> sounds;
    int quits = 0;
};

}  // namespace orvella::testing
