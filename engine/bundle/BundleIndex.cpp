/*
 * Turns the text of bundle.json into a BundleIndex, checking each field's presence and type before
 * reading it. The result is built in a local index and moved to the caller at the end, so a failed
 * parse leaves the caller's index as it was. The first fault found ends the parse.
 */
#include "engine/bundle/BundleIndex.h"

#include <nlohmann/json.hpp>

namespace engine {

bool ParseBundleIndex(std::string_view json, BundleIndex& out, std::string* error) {
    // Writes the reason if the caller wants one, and returns false so that a check can fail in one
    // statement.
    auto fail = [&](std::string msg) {
        if (error) *error = std::move(msg);
        return false;
    };
    // The last argument turns exceptions off; bad JSON comes back as a discarded value instead.
    nlohmann::json root = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) return fail("bundle.json is not a JSON object");

    auto format = root.find("format");
    // A number written as 1.0 is a float to the parser and is refused here.
    if (format == root.end() || !format->is_number_integer()) return fail("no integer 'format'");
    int64_t fmt = format->get<int64_t>();
    if (fmt < 1 || fmt > BUNDLE_FORMAT_VERSION) {
        return fail("unsupported bundle format " + std::to_string(fmt));
    }
    BundleIndex index;
    index.format = static_cast<int>(fmt);
    // The name is optional and stays empty when absent, but a present one must be a string.
    if (auto name = root.find("name"); name != root.end()) {
        if (!name->is_string()) return fail("'name' is not a string");
        index.name = name->get<std::string>();
    }
    auto assets = root.find("assets");
    if (assets == root.end() || !assets->is_object()) return fail("no 'assets' object");
    for (auto it = assets->begin(); it != assets->end(); ++it) {
        const nlohmann::json& entry = it.value();
        if (it.key().empty()) return fail("empty asset name");
        if (!entry.is_object()) return fail("asset '" + it.key() + "' is not an object");
        auto type = entry.find("type");
        auto file = entry.find("file");
        if (type == entry.end() || !type->is_string()) {
            return fail("asset '" + it.key() + "' has no 'type'");
        }
        if (file == entry.end() || !file->is_string()) {
            return fail("asset '" + it.key() + "' has no 'file'");
        }
        auto kind = AssetKindFromName(type->get_ref<const std::string&>());
        if (!kind) {
            return fail("asset '" + it.key() + "' has unknown type '" + type->get<std::string>() +
                        "'");
        }
        const std::string& path = file->get_ref<const std::string&>();
        // An asset may not name the index entry itself as its file.
        if (!IsSafeEntryPath(path) || path == BUNDLE_INDEX_ENTRY) {
            return fail("asset '" + it.key() + "' has an unsafe file path");
        }
        index.assets.emplace(it.key(), BundleIndexEntry{*kind, path});
    }
    out = std::move(index);
    return true;
}

}  // namespace engine
