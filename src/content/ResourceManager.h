#pragma once
// ResourceManager: opens asset bundles by name, opens the bundles they depend on, shares an open
// bundle between its users by counting them, and closes a bundle when its last user releases it.
//
// Names are relative paths in any case ("config/CourseData"); the file is the lower-cased name +
// SUFFIX under the bundle folder — the local resource root, or in DebugMode the streaming-assets
// folder. The dependency manifest is the bundle file "StreamingAssets" in that folder, read once
// on first need.
//
// Callback timing (main thread):
// - Load with no callback does nothing.
// - The callback for an open bundle, a missing file (error log "该资源不存在:" + name) or a
//   refused name runs before Load returns.
// - The callback for a closed bundle runs on a later frame, once the bundle and every bundle it
//   depends on have been read on the loader's workers; none when the file could not be read.
//   Overlapping loads of one closed bundle share its read and each counts as a user.
//
// Dependencies are counted per open bundle: a bundle takes one use of each of its direct
// dependencies when it opens and gives them back when it closes, so a dependency stays open
// exactly as long as something that needs it is open.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bundle/AssetBundle.h"
#include "engine/bundle/BundleLoader.h"
#include "engine/bundle/BundleManifest.h"
#include "engine/core/Operation.h"

namespace engine {
class Engine;
}

namespace orvella {

class ResourceManager {
public:
    using BundleCallback = std::function<void(std::shared_ptr<engine::AssetBundle>)>;
    static constexpr std::string_view SUFFIX = ".assetbundle";

    static ResourceManager& Instance();

    explicit ResourceManager(int workerCount = 2, const engine::AssetDecoderRegistry* decoders =
                                                      &engine::DefaultAssetDecoders());
    ~ResourceManager();

    // Read bundles from the streaming-assets folder instead of the local resource root.
    bool DebugMode = false;

    // The local resource root (RES_LOCAL_ADDRESS: the persistent data folder + "/") and the
    // streaming-assets folder used in debug mode.
    void SetLocalRoot(std::string root);
    void SetStreamingAssetsRoot(std::string root);
    const std::string& LocalRoot() const { return _localRoot; }
    std::string BundleFolder() const;

    void Load(std::string_view abName, BundleCallback callback);
    void Unload(std::string_view abName);
    // Load as an operation to co_await in a coroutine; completes with the bundle or none, with
    // Load's timing. Each call is one use, released with Unload.
    engine::Operation<std::shared_ptr<engine::AssetBundle>> LoadOperation(std::string_view abName);

    // Delivers finished reads; the frame loop calls it once per frame unless the loader posts to
    // the engine's main-thread queue (SetMainThreadPoster).
    int Update();
    void SetMainThreadPoster(engine::BundleLoader::MainThreadPoster poster);
    // Delivers finished reads at phase 1 of every frame of the engine (its input phase, where
    // worker results arrive). The hook does nothing once this manager is gone.
    void AttachTo(engine::Engine& engine);

    // "config/CourseData" → "config/coursedata.assetbundle".
    static std::string BundleFileName(std::string_view abName);

    // State queries (by bundle file name or by name as written).
    bool IsOpen(std::string_view abName) const;
    bool IsOpening(std::string_view abName) const;
    int RefCount(std::string_view abName) const;
    size_t OpenCount() const { return _dicAb.size(); }
    bool HasPendingLoads() const { return !_opening.empty(); }

    // Closes every bundle and forgets the manifest (shutdown, tests).
    void UnloadAll();

private:
    struct Opening {
        int users = 0;                          // users waiting, each one use once it opens
        int releases = 0;                       // Unload calls that arrived while it was opening
        std::vector<BundleCallback> callbacks;  // in request order; empty ones hold no callback
        std::vector<std::string> deps;          // direct dependencies taken when it started
        std::set<std::string> waitingFor;       // opening bundles it waits for
        bool bArrived = false;
        std::shared_ptr<engine::AssetBundle> bundle;
    };

    static std::string Normalize(std::string_view abNameOrFile);
    void startLoad(const std::string& name, BundleCallback callback);
    void takeDependencies(const std::string& name, Opening& opening);
    void onArrived(const std::string& name, std::shared_ptr<engine::AssetBundle> bundle);
    void finishReady();
    void finish(const std::string& name);
    void release(const std::string& name);
    const engine::BundleManifest* manifest();

    std::string _localRoot;
    std::string _streamingRoot;
    engine::BundleLoader _loader;
    std::map<std::string, std::shared_ptr<engine::AssetBundle>, std::less<>> _dicAb;
    std::map<std::string, int, std::less<>> _dicAbRef;
    std::map<std::string, std::vector<std::string>, std::less<>> _abDeps;
    std::map<std::string, Opening, std::less<>> _opening;
    std::optional<engine::BundleManifest> _manifest;
    bool _bManifestMissingLogged = false;
    uint64_t _generation = 0;  // reads started before UnloadAll are dropped on arrival
    std::shared_ptr<bool> _alive;
};

}  // namespace orvella
