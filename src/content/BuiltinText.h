#pragma once
// Reads a text file of the built-in resources by its path without extension ("config/SpellData"),
// through the engine's resources (engine/assets Resources). Tests and tools can swap the loader.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvella {

using BuiltinTextLoader = std::function<std::optional<std::string>(std::string_view path)>;

// Answers none when the resource is absent. Main thread.
std::optional<std::string> LoadBuiltinText(std::string_view path);
// An empty loader restores the default (engine::Resources).
void SetBuiltinTextLoader(BuiltinTextLoader loader);

}  // namespace orvella
