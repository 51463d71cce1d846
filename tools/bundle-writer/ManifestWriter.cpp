/*
 * Turns the sorted dependency map into JSON, into a bundle that wraps this JSON as a text asset,
 * and into plain text lines. The map's order fixes the output order.
 */
#include "tools/bundle-writer/ManifestWriter.h"

#include <nlohmann/json.hpp>

#include "engine/bundle/BundleFormat.h"
#include "tools/bundle-writer/BundleWriter.h"

namespace orvella {

std::string BuildManifestJson(const BundleDependencies& deps) {
    nlohmann::ordered_json bundles = nlohmann::ordered_json::object();
    for (const auto& [name, list] : deps) bundles[name] = list;
    nlohmann::ordered_json root;
    root["format"] = engine::BUNDLE_FORMAT_VERSION;
    root["bundles"] = std::move(bundles);
    return root.dump(2) + "\n";
}

std::vector<uint8_t> BuildManifestBundle(const BundleDependencies& deps) {
    BundleWriter writer{std::string(engine::MANIFEST_BUNDLE_NAME)};
    // The error text is not needed: this is the first asset in a new writer, so it cannot be a
    // duplicate.
    writer.AddText(engine::MANIFEST_ASSET_NAME, BuildManifestJson(deps), nullptr);
    return writer.Build();
}

std::string BuildManifestText(const BundleDependencies& deps) {
    std::string out;
    for (const auto& [name, list] : deps) {
        out += name + ":";
        // The first item follows a space and later ones a comma, as in "a: b, c"; an empty list
        // leaves "a:".
        for (size_t i = 0; i < list.size(); ++i) out += (i ? ", " : " ") + list[i];
        out += "\n";
    }
    return out;
}

}  // namespace orvella
