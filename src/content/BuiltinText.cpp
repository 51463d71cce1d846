/*
 * Reads built-in texts through a replaceable function held in one static, and falls back to the
 * engine's resources while that function is empty.
 */
#include "src/content/BuiltinText.h"

#include "engine/assets/Resources.h"

namespace orvella {

namespace {
BuiltinTextLoader& Loader() {
    static BuiltinTextLoader loader;
    return loader;
}
}  // namespace

std::optional<std::string> LoadBuiltinText(std::string_view path) {
    // An installed loader answers alone: when it returns none, the engine's resources are not
    // tried.
    if (Loader()) return Loader()(path);
    auto text = engine::Resources::Load<engine::TextResource>(path);
    if (!text) return std::nullopt;
    return text->text;
}

void SetBuiltinTextLoader(BuiltinTextLoader loader) { Loader() = std::move(loader); }

}  // namespace orvella
