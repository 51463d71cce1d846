#include "engine/core/TextInput.h"

#include <utility>

#include "engine/core/EngineServices.h"

namespace engine {
namespace {
// The active engine's (its platform installs it), so a handler does not outlive its engine.
struct TextInputHandler {
    TextInput::Handler installed;
};
TextInput::Handler& handler() { return Services().Get<TextInputHandler>().installed; }
}  // namespace

void TextInput::SetHandler(Handler next) { handler() = std::move(next); }

void TextInput::Start(const std::optional<TextInputArea>& area) {
    if (handler()) {
        handler()(true, area);
    }
}

void TextInput::Stop() {
    if (handler()) {
        handler()(false, std::nullopt);
    }
}

}  // namespace engine
