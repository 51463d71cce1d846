/*
 * Reads the dependency manifest and answers which bundles a bundle needs. Parse fills a map from
 * bundle name to its direct dependencies, and the queries walk that map. Parse replaces the map
 * only after the whole text has passed, so a failed parse keeps the earlier contents.
 */
#include "engine/bundle/BundleManifest.h"

#include <deque>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/bundle/AssetBundle.h"
#include "engine/bundle/BundleFormat.h"

namespace engine {

bool BundleManifest::Parse(std::string_view json, std::string* error) {
    auto fail = [&](std::string msg) {
        if (error) *error = std::move(msg);
        return false;
    };
    nlohmann::json root = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) return fail("manifest is not a JSON object");
    auto format = root.find("format");
    // The order of these tests matters: the iterator is checked before it is read, and the type
    // before the value is converted.
    if (format == root.end() || !format->is_number_integer() || format->get<int64_t>() < 1 ||
        format->get<int64_t>() > BUNDLE_FORMAT_VERSION) {
        return fail("unsupported manifest format");
    }
    auto bundles = root.find("bundles");
    if (bundles == root.end() || !bundles->is_object()) return fail("no 'bundles' object");
    std::map<std::string, std::vector<std::string>, std::less<>> deps;
    for (auto it = bundles->begin(); it != bundles->end(); ++it) {
        if (!it.value().is_array()) return fail("dependencies of '" + it.key() + "' not a list");
        std::vector<std::string> list;
        for (const auto& d : it.value()) {
            if (!d.is_string()) return fail("dependency of '" + it.key() + "' not a string");
            list.push_back(d.get<std::string>());
        }
        deps.emplace(it.key(), std::move(list));
    }
    _deps = std::move(deps);
    return true;
}

bool BundleManifest::LoadFrom(AssetBundle& bundle, std::string* error) {
    AssetRef<TextAsset> text = bundle.LoadText(MANIFEST_ASSET_NAME);
    if (!text) {
        if (error) *error = "no asset AssetBundleManifest";
        return false;
    }
    // Parse copies the names it keeps, so the manifest does not depend on the bundle staying
    // loaded.
    return Parse(text->Text(), error);
}

std::vector<std::string> BundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> names;
    for (const auto& [name, list] : _deps) names.push_back(name);
    return names;
}

const std::vector<std::string>& BundleManifest::GetDirectDependencies(
    std::string_view bundle) const {
    // Gives unknown bundles a lasting empty list to refer to. A reference to a known bundle's list
    // holds until a later Parse replaces the map.
    static const std::vector<std::string> NONE;
    auto it = _deps.find(bundle);
    return it == _deps.end() ? NONE : it->second;
}

// Walks breadth first, so direct dependencies come before indirect ones, and this is not a
// dependencies-first load order. With A needing B and C, both needing D, and D needing A, the
// answer for A is B, C, D.
std::vector<std::string> BundleManifest::GetAllDependencies(std::string_view bundle) const {
    std::vector<std::string> out;
    // Starting with the bundle itself keeps it out of its own result when dependencies form a
    // cycle.
    std::set<std::string, std::less<>> seen{std::string(bundle)};
    std::deque<std::string> queue(GetDirectDependencies(bundle).begin(),
                                  GetDirectDependencies(bundle).end());
    while (!queue.empty()) {
        std::string next = std::move(queue.front());
        queue.pop_front();
        if (!seen.insert(next).second) continue;
        // Must come before the move below, which empties next.
        for (const std::string& d : GetDirectDependencies(next)) queue.push_back(d);
        out.push_back(std::move(next));
    }
    return out;
}

}  // namespace engine
