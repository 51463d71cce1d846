// AssetMirror: the built-in resources of an APK as a folder. The engine reads its built-in
// resources from folders (Resources roots); on Android they are packed in the APK, readable only
// through the asset manager, which cannot list folders. So the build writes an index of every
// packed file (one relative path a line), and at start-up the files the index names are copied
// into a folder of the app's own storage, once per build of the app: the folder keeps the stamp
// of the build it holds (the APK's version and install time), and a new build replaces it.
//
// The copy is made beside the folder and moved into place only when complete, so a start killed
// halfway leaves the previous copy (or none) and the next start copies again. Index lines are
// outside input to this code: an absolute path, "." or ".." parts, a backslash or an empty line
// is skipped (logged), so no entry can write outside the folder.
//
// Any thread (the engine's, before the engine starts).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::android {

class AssetSource {
public:
    virtual ~AssetSource() = default;
    // The packed file's bytes, or none when it is not there.
    virtual std::optional<std::string> Read(const std::string& path) = 0;
};

struct AssetMirrorResult {
    bool ok = false;
    bool copied = false;  // false: the folder already held this build's files
    int files = 0;        // copied this time
    std::string error;
};

// The index's safe entries, in order.
std::vector<std::string> ParseAssetIndex(std::string_view text);

// Makes `folder` hold the files `indexPath` (in the source) names, for build `stamp`.
// `goOn`, when given, is asked before each file: the first start copies for a while, and the
// activity must be heard meanwhile (its window may go); false stops the copy (not ok, nothing
// moved into place).
AssetMirrorResult MirrorAssets(AssetSource& source, const std::string& indexPath,
                               const std::string& stamp, const std::filesystem::path& folder,
                               const std::function<bool()>& goOn = {});

}  // namespace engine::android
