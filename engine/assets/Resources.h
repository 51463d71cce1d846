// Resources: the built-in resources, loaded by path without extension ("prefabs/MenuPanel",
// "sounds/main_bg", "atlas/play_bt", "config/SpellData").
//
// Roots: a list of folders searched in order; the first that has "<root>/<path>.<ext>" for an
// extension the requested type accepts wins. By default: the folders in the environment variable
// ORVELLA_RESOURCES (':'-separated), then the source tree's resources/, then the build's
// generated resources folder (where the bundled font is copied); an installed program has the
// package's <prefix>/share/orvella/resources in place of the two (InstallLayout.h). SetRoots
// replaces the list.
//
// Types: a loader per C++ type, registered with RegisterLoader<T>(extensions, fn). Built in:
// Texture and Sprite (png, jpg, jpeg; a sprite reads its border, pivot and pixels-per-unit from an
// optional "<file>.sprite.json" beside the picture), TextResource (txt, csv, json, bytes) and
// Template (json, see Template.h). Other modules add theirs at start-up — the audio module its
// clips, the UI module fonts — so this module depends on none of them.
//
// Loaded resources are cached by (type, path) and shared; ClearCache() forgets them (holders keep
// theirs). The cache is the active engine's (a new engine starts with none); the roots and the
// loaders are the program's, the same for every engine. A path that is absolute, has ".." or a
// backslash, or is not found answers null and logs "RESOURCES: …" once per path — never a crash.
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

// A text file of the built-in resources (tables, configuration).
struct TextResource {
    std::string path;
    std::string text;
};

class Resources {
public:
    using RawLoader =
        std::function<std::shared_ptr<void>(const std::string& file, const std::string& path)>;

    static void SetRoots(std::vector<std::string> roots);
    static void AddRoot(std::string root, bool front = false);
    static const std::vector<std::string>& Roots();

    // The file for `path` with one of `extensions` (any extension when empty), or "".
    static std::string FindFile(std::string_view path,
                                const std::vector<std::string>& extensions = {});

    template <typename T>
    static void RegisterLoader(
        std::vector<std::string> extensions,
        std::function<std::shared_ptr<T>(const std::string& file, const std::string& path)> fn) {
        registerRaw(typeid(T), std::move(extensions),
                    [fn = std::move(fn)](const std::string& f, const std::string& p) {
                        return std::static_pointer_cast<void>(fn(f, p));
                    });
    }

    // The resource at `path` as a T, or null (logged) when missing or unreadable.
    template <typename T>
    static std::shared_ptr<T> Load(std::string_view path) {
        return std::static_pointer_cast<T>(loadRaw(typeid(T), path));
    }
    template <typename T>
    static bool HasLoader() {
        return hasLoader(typeid(T));
    }

    static void ClearCache();

private:
    static void registerRaw(std::type_index type, std::vector<std::string> extensions,
                            RawLoader loader);
    static std::shared_ptr<void> loadRaw(std::type_index type, std::string_view path);
    static bool hasLoader(std::type_index type);
};

// Whether a resource path is a plain relative path ("a/b"), not escaping the roots.
bool IsSafeResourcePath(std::string_view path);

}  // namespace engine
