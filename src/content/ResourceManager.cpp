/*
 * Keeps a bundle under its file name in one of two stages: an entry in _opening while its read is
 * under way, then entries in _dicAb, _dicAbRef and _abDeps while it is open. Load leads to
 * startLoad, which takes the dependencies and queues the read; the result returns through
 * onArrived to finishReady, and finish moves the bundle to the open maps and runs the callbacks.
 * release undoes this and recurses into the dependencies. The maps have no lock, so calls belong
 * on the main thread.
 */
#include "src/content/ResourceManager.h"

#include <algorithm>
#include <filesystem>

#include "engine/bundle/BundleFormat.h"
#include "engine/bundle/BundleReader.h"
#include "engine/core/Application.h"
#include "engine/core/Assert.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThread.h"
#include "src/content/detail/ContentLog.h"

namespace orvella {

ResourceManager& ResourceManager::Instance() {
    static ResourceManager instance;
    return instance;
}

ResourceManager::ResourceManager(int workerCount, const engine::AssetDecoderRegistry* decoders)
    : _loader(workerCount, decoders), _alive(std::make_shared<bool>(true)) {
    SetLocalRoot(engine::Application::PersistentDataPath());
    SetStreamingAssetsRoot(engine::Application::StreamingAssetsPath());
}

// Runs before the members are destroyed, so a read result or frame hook that fires during or after
// teardown sees the flag down (or gone) and leaves the manager alone.
ResourceManager::~ResourceManager() { *_alive = false; }

namespace {
// An empty root stays empty: adding the slash would turn a relative path into one from the
// filesystem root.
std::string WithSlash(std::string root) {
    if (!root.empty() && root.back() != '/') root.push_back('/');
    return root;
}
}  // namespace

void ResourceManager::SetLocalRoot(std::string root) { _localRoot = WithSlash(std::move(root)); }

void ResourceManager::SetStreamingAssetsRoot(std::string root) {
    _streamingRoot = WithSlash(std::move(root));
}

std::string ResourceManager::BundleFolder() const {
    return DebugMode ? _streamingRoot : _localRoot;
}

std::string ResourceManager::BundleFileName(std::string_view abName) {
    std::string name(abName);
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return name + std::string(SUFFIX);
}

std::string ResourceManager::Normalize(std::string_view abNameOrFile) {
    std::string name = BundleFileName(abNameOrFile);
    // Accept the file name as well as the name as written.
    std::string doubled = std::string(SUFFIX) + std::string(SUFFIX);
    // "a.assetbundle" has just become "a.assetbundle.assetbundle" and loses one suffix here; "a"
    // became "a.assetbundle" and stays.
    if (name.size() >= doubled.size() &&
        name.compare(name.size() - doubled.size(), doubled.size(), doubled) == 0) {
        name.resize(name.size() - SUFFIX.size());
    }
    return name;
}

bool ResourceManager::IsOpen(std::string_view abName) const {
    return _dicAb.count(Normalize(abName)) != 0;
}

bool ResourceManager::IsOpening(std::string_view abName) const {
    return _opening.count(Normalize(abName)) != 0;
}

int ResourceManager::RefCount(std::string_view abName) const {
    auto it = _dicAbRef.find(Normalize(abName));
    return it == _dicAbRef.end() ? 0 : it->second;
}

void ResourceManager::Load(std::string_view abName, BundleCallback callback) {
    ORVELLA_ASSERT(engine::IsMainThread(), "ResourceManager::Load() off the main thread", return);
    if (!callback) return;
    std::string name = BundleFileName(abName);
    // Names come from content tables: one that could leave the bundle folder is refused.
    if (!engine::IsSafeEntryPath(name)) {
        CONTENT_LOG_ERROR("refused bundle name '{}'", abName);
        callback(nullptr);
        return;
    }
    // In DebugMode there is no such check, so a missing file shows up only as a failed read, with
    // the callback on a later frame.
    if (!DebugMode) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(_localRoot + name, ec)) {
            CONTENT_LOG_ERROR("该资源不存在:{}", name);
            callback(nullptr);
            return;
        }
    }
    startLoad(name, std::move(callback));
}

void ResourceManager::startLoad(const std::string& name, BundleCallback callback) {
    if (auto it = _dicAb.find(name); it != _dicAb.end()) {
        ++_dicAbRef[name];
        if (callback) callback(it->second);
        return;
    }
    if (auto it = _opening.find(name); it != _opening.end()) {
        ++it->second.users;
        it->second.callbacks.push_back(std::move(callback));
        return;
    }
    // The reference survives the recursive startLoad calls in takeDependencies, which insert into
    // _opening, because std::map never moves its elements. Another container could break this.
    Opening& opening = _opening[name];
    opening.users = 1;
    opening.callbacks.push_back(std::move(callback));
    takeDependencies(name, opening);

    std::weak_ptr<bool> alive = _alive;
    uint64_t generation = _generation;
    _loader.LoadAsync(BundleFolder() + name, name,
                      [this, alive, generation, name](std::shared_ptr<engine::AssetBundle> b) {
                          auto a = alive.lock();
                          if (!a || !*a || generation != _generation) return;
                          onArrived(name, std::move(b));
                      });
}

void ResourceManager::takeDependencies(const std::string& name, Opening& opening) {
    const engine::BundleManifest* m = manifest();
    if (!m) return;
    for (const std::string& dep : m->GetDirectDependencies(name)) {
        if (!engine::IsSafeEntryPath(dep)) {
            CONTENT_LOG_ERROR("manifest: {} names a bad dependency '{}'", name, dep);
            continue;
        }
        // A dependency cycle would keep its bundles open forever; the manifest writer refuses
        // cycles, so one here is a broken manifest.
        std::vector<std::string> back = m->GetAllDependencies(dep);
        if (dep == name || std::find(back.begin(), back.end(), name) != back.end()) {
            CONTENT_LOG_ERROR("manifest: dependency cycle between {} and {}", name, dep);
            continue;
        }
        opening.deps.push_back(dep);
        startLoad(dep, {});
    }
    // Must follow the loop above, which has just put closed dependencies into _opening. Indirect
    // ones count too: if A needs B and B needs C, and all are closed, A waits for {B, C} and B for
    // {C}, so they finish as C, B, A even when A's read arrives first.
    for (const std::string& dep : m->GetAllDependencies(name)) {
        auto it = _opening.find(dep);
        if (dep != name && it != _opening.end()) {
            opening.waitingFor.insert(dep);
        }
    }
}

void ResourceManager::onArrived(const std::string& name,
                                std::shared_ptr<engine::AssetBundle> bundle) {
    auto it = _opening.find(name);
    if (it == _opening.end()) return;
    // Kept apart from bundle, since a failed read also arrives, with a null bundle.
    it->second.bArrived = true;
    it->second.bundle = std::move(bundle);
    finishReady();
}

void ResourceManager::finishReady() {
    // The scan restarts after each finish, because that can free dependents and its callbacks may
    // load or unload, changing _opening.
    for (;;) {
        std::string ready;
        for (const auto& [name, opening] : _opening) {
            if (opening.bArrived && opening.waitingFor.empty()) {
                ready = name;
                break;
            }
        }
        if (ready.empty()) return;
        finish(ready);
    }
}

void ResourceManager::finish(const std::string& name) {
    // Extracting the entry first keeps its callbacks and deps alive in node whatever a callback
    // does to the maps. A failed bundle is also struck from the waiting sets, so its dependents
    // still open, without it.
    auto node = _opening.extract(name);
    Opening& o = node.mapped();
    // Dependents wait until this bundle is finished, not merely arrived: a dependency that has
    // arrived may itself still wait for its own dependencies.
    for (auto& [other, opening] : _opening) opening.waitingFor.erase(name);
    // Three loads and one Unload during the read leave 3 - 1 = 2 uses. One load and one Unload
    // leave 0, and the bundle is closed again below.
    int count = o.users - o.releases;
    if (o.bundle && count > 0) {
        // Registered before the callbacks run, so one that calls Load or Unload on this name finds
        // it open.
        _dicAb[name] = o.bundle;
        _dicAbRef[name] = count;
        _abDeps[name] = o.deps;
        for (BundleCallback& cb : o.callbacks) {
            if (cb) cb(o.bundle);
        }
        return;
    }
    if (o.bundle) {
        // Every user let go while it was opening: hand it to the callbacks, then close it.
        for (BundleCallback& cb : o.callbacks) {
            if (cb) cb(o.bundle);
        }
        o.bundle->Unload();
    } else {
        for (BundleCallback& cb : o.callbacks) {
            if (cb) cb(nullptr);
        }
    }
    // Reached when the read failed or nobody is left: the uses taken in takeDependencies go back.
    // An open bundle keeps them until release.
    for (const std::string& dep : o.deps) release(dep);
}

void ResourceManager::Unload(std::string_view abName) { release(BundleFileName(abName)); }

void ResourceManager::release(const std::string& name) {
    if (auto it = _opening.find(name); it != _opening.end()) {
        // The read is not cancelled; finish settles the count. The cap drops surplus Unloads, so
        // they cannot eat the use of a later Load.
        if (it->second.releases < it->second.users) ++it->second.releases;
        return;
    }
    auto ref = _dicAbRef.find(name);
    if (ref == _dicAbRef.end()) return;
    if (--ref->second > 0) return;
    _dicAbRef.erase(ref);
    auto open = _dicAb.find(name);
    // The bundle and its dependency list leave the maps before anything is closed, so the
    // recursive release below never meets a half-removed entry. Dependencies go after the bundle
    // that needs them.
    std::shared_ptr<engine::AssetBundle> bundle = std::move(open->second);
    _dicAb.erase(open);
    std::vector<std::string> deps = std::move(_abDeps[name]);
    _abDeps.erase(name);
    bundle->Unload();
    for (const std::string& dep : deps) release(dep);
}

int ResourceManager::Update() { return _loader.Pump(); }

void ResourceManager::AttachTo(engine::Engine& engine) {
    std::weak_ptr<bool> alive = _alive;
    engine.AddPhaseHook(engine::FramePhase::Input, [this, alive] {
        auto a = alive.lock();
        if (a && *a) Update();
    });
}

engine::Operation<std::shared_ptr<engine::AssetBundle>> ResourceManager::LoadOperation(
    std::string_view abName) {
    engine::Operation<std::shared_ptr<engine::AssetBundle>> op;
    // Load may call back before it returns, so the operation can already be complete when the
    // caller gets it.
    Load(abName, [op](std::shared_ptr<engine::AssetBundle> bundle) mutable {
        op.Complete(std::move(bundle));
    });
    return op;
}

void ResourceManager::SetMainThreadPoster(engine::BundleLoader::MainThreadPoster poster) {
    _loader.SetMainThreadPoster(std::move(poster));
}

// Only success is cached; after a failure each later load tries the file again, with the log line
// held back until UnloadAll. Changing DebugMode or a root does not drop a cached manifest.
const engine::BundleManifest* ResourceManager::manifest() {
    if (_manifest) return &*_manifest;
    std::string path = BundleFolder() + std::string(engine::MANIFEST_BUNDLE_NAME);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        if (!_bManifestMissingLogged) {
            CONTENT_LOG_WARN("no bundle manifest at {}; bundles load without dependencies", path);
            _bManifestMissingLogged = true;
        }
        return nullptr;
    }
    auto bundle = engine::OpenBundleFile(path, std::string(engine::MANIFEST_BUNDLE_NAME), nullptr);
    engine::BundleManifest m;
    std::string err;
    if (!bundle || !m.LoadFrom(*bundle, &err)) {
        if (!_bManifestMissingLogged) {
            CONTENT_LOG_ERROR("cannot read the bundle manifest {}: {}", path, err);
            _bManifestMissingLogged = true;
        }
        return nullptr;
    }
    _manifest = std::move(m);
    return &*_manifest;
}

void ResourceManager::UnloadAll() {
    // Makes reads still in flight stale, so startLoad's completion drops them; their callbacks
    // never run. Counts are discarded too, so an Unload still owed from before would take a use
    // from whoever reopens that bundle.
    ++_generation;
    for (auto& [name, bundle] : _dicAb) bundle->Unload();
    _dicAb.clear();
    _dicAbRef.clear();
    _abDeps.clear();
    _opening.clear();
    _manifest.reset();
    _bManifestMissingLogged = false;
}

}  // namespace orvella
