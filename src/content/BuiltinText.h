#pragma once
// Reads a text file of the built-in resources by its path without extension ("config/SpellData").
// Stands in for the engine's built-in resource loader until that serves text; the app can swap it
// for the real one with SetBuiltinTextLoader.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvella {

using BuiltinTextLoader = std::function<std::optional<std::string>(std::string_view path)>;

// Answers none when the resource is absent.
std::optional<std::string> LoadBuiltinText(std::string_view path);
// An empty loader restores the default, which reads <root>/<path>.txt (or .csv, .json) under the
// folder of SetBuiltinResourceRoot, $ORVELLA_RESOURCES, or the source tree's resources/.
void SetBuiltinTextLoader(BuiltinTextLoader loader);
void SetBuiltinResourceRoot(std::string root);

}  // namespace orvella
