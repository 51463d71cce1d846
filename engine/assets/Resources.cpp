/*
 * Turns a type and a path without extension into a shared, cached object. A load checks the cache,
 * picks the type's loader, searches the roots for a file with one of its extensions, runs the
 * loader and stores the result. Roots and loaders sit in one program-wide State, while results and
 * given warnings sit in the active engine's Cache. Default roots and built-in loaders are filled
 * in on first need, so the entry points that depend on them trigger that step before touching
 * State.
 */
#include "engine/assets/Resources.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/assets/ImageDecode.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Template.h"
#include "engine/assets/TemplateJson.h"
#include "engine/core/EngineServices.h"
#include "engine/core/InstallLayout.h"
#include "engine/core/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

struct LoaderEntry {
    std::vector<std::string> extensions;
    Resources::RawLoader loader;
};

// Where the files are and how each type is read: the program's configuration, set at start-up
// (often before the engine exists) and the same for every engine.
struct State {
    std::vector<std::string> roots;
    // Separate from roots being empty: after SetRoots({}) the list stays empty and the defaults do
    // not come back.
    bool rootsSet = false;
    std::unordered_map<std::type_index, LoaderEntry> loaders;
    bool builtinsDone = false;
};

// A function-local static is built on first use, so loaders can be registered during start-up
// whatever the order of static initialisation.
State& state() {
    static State s;
    return s;
}

// What was loaded, and what was warned about: the active engine's (EngineServices.h), so one
// test's pictures and templates are not the next one's.
struct Cache {
    // The type is part of the key, so one path loaded as a Texture and as a Sprite makes two
    // entries.
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> loaded;
    std::set<std::string> warned;
};

Cache& cache() { return Services().Get<Cache>(); }

// Empty items are skipped: "/a::/b" gives "/a" and "/b". The variable's folders come first and so
// win over the built-in ones.
std::vector<std::string> defaultRoots() {
    std::vector<std::string> roots;
    if (const char* env = std::getenv("ORVELLA_RESOURCES"); env != nullptr && *env != '\0') {
        std::string_view list(env);
        while (!list.empty()) {
            const std::size_t colon = list.find(':');
            const std::string_view item = list.substr(0, colon);
            if (!item.empty()) {
                roots.emplace_back(item);
            }
            // Without this break, npos + 1 would wrap to 0, nothing would be removed and the loop
            // would never end.
            if (colon == std::string_view::npos) {
                break;
            }
            list.remove_prefix(colon + 1);
        }
    }
    // An installed program reads the resources its package shipped, never a build tree's (which
    // may exist on the machine that built the package).
    if (const auto installed = InstalledDataFolder()) {
        roots.push_back((*installed / "resources").string());
        return roots;
    }
#ifdef ORVELLA_SOURCE_RESOURCES_DIR
    roots.emplace_back(ORVELLA_SOURCE_RESOURCES_DIR);
#endif
#ifdef ORVELLA_GENERATED_RESOURCES_DIR
    roots.emplace_back(ORVELLA_GENERATED_RESOURCES_DIR);
#endif
    return roots;
}

// An empty file and one that cannot be opened both give "", so callers must look at ok to tell
// them apart.
std::string readText(const std::string& file, bool& ok) {
    std::ifstream in(file, std::ios::binary);
    ok = static_cast<bool>(in);
    return ok ? std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())
              : std::string();
}

// Decodes the picture itself rather than going through the cache, so the sprite's texture is not
// the one that loading the same path as a Texture returns.
std::shared_ptr<Sprite> loadSprite(const std::string& file, const std::string& path) {
    TexturePtr tex = LoadImageFile(file);
    if (!tex) {
        return nullptr;
    }
    tex->SetName(path);
    // "atlas/play_bt" is named "play_bt"; with no slash, npos + 1 is 0 and the whole path is the
    // name.
    auto sprite = Sprite::FromTexture(tex, path.substr(path.rfind('/') + 1));
    sprite->path = path;
    bool ok = false;
    // The picture's extension stays in the name: play_bt.png is described by
    // play_bt.png.sprite.json. Having none is normal and is not logged.
    const std::string meta = readText(file + ".sprite.json", ok);
    if (ok) {
        // With exceptions off, broken JSON parses to a discarded value, which is not an object and
        // so ends in the warning below.
        const auto j = nlohmann::json::parse(meta, nullptr, false);
        if (j.is_object()) {
            // Values of the wrong shape keep their defaults.
            if (j.contains("border")) FromJson(j["border"], sprite->border);
            if (j.contains("pivot")) FromJson(j["pivot"], sprite->pivot);
            // Read into a local first, so that zero or a negative number leaves the sprite's
            // default in place.
            float ppu = 0.0f;
            if (j.contains("pixelsPerUnit") && FromJson(j["pixelsPerUnit"], ppu) && ppu > 0.0f) {
                sprite->pixelsPerUnit = ppu;
            }
        } else {
            Log::Warn("RESOURCES: {}.sprite.json is not a JSON object; ignored", file);
        }
    }
    return sprite;
}

// Runs before a custom loader is stored as well as before a lookup. Otherwise a later first call
// would overwrite a module's replacement for a built-in type.
void ensureBuiltins() {
    State& s = state();
    if (s.builtinsDone) {
        return;
    }
    s.builtinsDone = true;
    const std::vector<std::string> images = {"png", "jpg", "jpeg"};
    s.loaders[typeid(Texture)] = {images, [](const std::string& f, const std::string& p) {
                                      TexturePtr t = LoadImageFile(f);
                                      if (t) {
                                          t->SetName(p);
                                      }
                                      return std::static_pointer_cast<void>(t);
                                  }};
    s.loaders[typeid(Sprite)] = {images, [](const std::string& f, const std::string& p) {
                                     return std::static_pointer_cast<void>(loadSprite(f, p));
                                 }};
    s.loaders[typeid(TextResource)] = {
        {"txt", "csv", "json", "bytes"}, [](const std::string& f, const std::string& p) {
            bool ok = false;
            auto r = std::make_shared<TextResource>(TextResource{p, readText(f, ok)});
            // An empty text file still loads, as a resource with empty text; only a failed open
            // answers null.
            return ok ? std::static_pointer_cast<void>(r) : nullptr;
        }};
    s.loaders[typeid(Template)] = {
        {"json"}, [](const std::string& f, const std::string& p) {
            return std::static_pointer_cast<void>(Template::LoadFile(f, p));
        }};
}

// Only the key decides whether to log; a different message under a used key is dropped until
// ClearCache empties the set.
void warnOnce(const std::string& key, const std::string& message) {
    if (cache().warned.insert(key).second) {
        Log::Warn("RESOURCES: {}", message);
    }
}

}  // namespace

bool IsSafeResourcePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos || path.find(':') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    // The <= lets a trailing slash be seen: for "a/" start reaches 2, the size, and the empty last
    // part is refused. Parts are compared whole, so "..a" passes.
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string_view part = path.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part == ".." || part == "." || part.empty()) {
            return false;
        }
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    return true;
}

void Resources::SetRoots(std::vector<std::string> roots) {
    state().roots = std::move(roots);
    state().rootsSet = true;
    ClearCache();
}

void Resources::AddRoot(std::string root, bool front) {
    // Fills in the defaults first; otherwise the next Roots() call would replace the added folder
    // with them.
    Roots();
    auto& r = state().roots;
    if (front) {
        r.insert(r.begin(), std::move(root));
    } else {
        r.push_back(std::move(root));
    }
    // Cached values are keyed by path, not by file, so they could hide a file that the new root
    // now puts first.
    ClearCache();
}

// The reference is to the live list, so it must not be iterated across a SetRoots or AddRoot call.
const std::vector<std::string>& Resources::Roots() {
    State& s = state();
    if (!s.rootsSet) {
        s.roots = defaultRoots();
        s.rootsSet = true;
        // Once per program: says whether an installed tree or a build tree is being read.
        std::string list;
        for (const std::string& root : s.roots) {
            list += (list.empty() ? "" : ":") + root;
        }
        Log::Info("RESOURCES: roots {}", list);
    }
    return s.roots;
}

std::string Resources::FindFile(std::string_view path, const std::vector<std::string>& exts) {
    if (!IsSafeResourcePath(path)) {
        return {};
    }
    std::error_code ec;
    // Root order outranks extension order: with png before jpg, x.jpg in the first root beats
    // x.png in the second.
    for (const std::string& root : Roots()) {
        const fs::path base = fs::path(root) / fs::path(std::string(path));
        if (exts.empty()) {
            const fs::path dir = base.parent_path();
            const std::string stem = base.filename().string();
            if (!fs::is_directory(dir, ec)) {
                continue;
            }
            std::vector<fs::path> hits;
            for (const auto& entry : fs::directory_iterator(dir, ec)) {
                // stem() drops only the last extension, so play_bt.png.sprite.json is no match for
                // "play_bt". The size test rejects names with no extension or just a dot.
                if (entry.is_regular_file(ec) && entry.path().stem().string() == stem &&
                    entry.path().extension().string().size() > 1) {
                    hits.push_back(entry.path());
                }
            }
            if (!hits.empty()) {
                std::sort(hits.begin(), hits.end());  // deterministic between file systems
                return hits.front().string();
            }
            continue;
        }
        for (const std::string& ext : exts) {
            fs::path candidate = base;
            // Appends instead of replacing an extension, so a path such as "v1.2" becomes
            // "v1.2.png".
            candidate += "." + ext;
            if (fs::is_regular_file(candidate, ec)) {
                return candidate.string();
            }
        }
    }
    return {};
}

void Resources::registerRaw(std::type_index type, std::vector<std::string> extensions,
                            RawLoader loader) {
    ensureBuiltins();
    state().loaders[type] = {std::move(extensions), std::move(loader)};
    auto& loaded = cache().loaded;
    // Values made by the type's previous loader are dropped, so the next Load uses the new one.
    // erase returns the following entry, which keeps the loop valid.
    for (auto it = loaded.begin(); it != loaded.end();) {
        it = it->first.first == type ? loaded.erase(it) : std::next(it);
    }
}

bool Resources::hasLoader(std::type_index type) {
    ensureBuiltins();
    return state().loaders.count(type) != 0;
}

std::shared_ptr<void> Resources::loadRaw(std::type_index type, std::string_view path) {
    ensureBuiltins();
    State& s = state();
    const std::string key(path);
    auto& loaded = cache().loaded;
    if (auto it = loaded.find({type, key}); it != loaded.end()) {
        return it->second;
    }
    auto loader = s.loaders.find(type);
    if (loader == s.loaders.end()) {
        // The type name in the key lets the same path warn once for each type; the refused path
        // below uses the path alone and warns once for them all.
        warnOnce(std::string(type.name()) + key, "no loader for the type asked for " + key);
        return nullptr;
    }
    // FindFile would refuse the path as well, but the log would then say "not found".
    if (!IsSafeResourcePath(path)) {
        warnOnce(key, "refusing resource path \"" + key + "\"");
        return nullptr;
    }
    const std::string file = FindFile(path, loader->second.extensions);
    if (file.empty()) {
        warnOnce(std::string(type.name()) + key, "resource not found: " + key);
        return nullptr;
    }
    std::shared_ptr<void> value = loader->second.loader(file, key);
    // Failures are not cached: each later Load searches and reads again, so a file added or
    // repaired meanwhile is picked up, and only the repeated warning is held back.
    if (!value) {
        warnOnce(std::string(type.name()) + key, "could not read " + file);
        return nullptr;
    }
    cache().loaded[{type, key}] = value;
    return value;
}

void Resources::ClearCache() {
    cache().loaded.clear();
    cache().warned.clear();
}

}  // namespace engine
