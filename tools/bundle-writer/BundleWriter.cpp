/*
 * Collects named assets in memory and turns them into one zip archive: a JSON index that maps each
 * exact asset name to its type and stored file, then the files themselves. Names are checked as
 * assets are added, and Build works from the sorted map without changing the writer, so it can be
 * repeated. WriteFile builds and then saves. Failure shows as false or as an empty byte vector,
 * with a message if the caller passed a string for it.
 */
#include "tools/bundle-writer/BundleWriter.h"

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "tools/bundle-writer/ZipWriter.h"

namespace orvella {

// The switch has no default label, so a compiler can warn when a new kind is not handled; a value
// outside the listed kinds gets ".bin".
std::string_view DefaultExtension(engine::AssetKind kind) {
    switch (kind) {
        case engine::AssetKind::Text:
            return ".txt";
        case engine::AssetKind::Texture:
        case engine::AssetKind::Sprite:
            return ".png";
        case engine::AssetKind::Audio:
            return ".ogg";
        case engine::AssetKind::Model:
            return ".glb";
        case engine::AssetKind::Template:
        case engine::AssetKind::Material:
            return ".json";
    }
    return ".bin";
}

BundleWriter::BundleWriter(std::string name) : _name(std::move(name)) {}

bool BundleWriter::AddAsset(std::string_view assetName, engine::AssetKind kind,
                            std::vector<uint8_t> bytes, std::string_view extension,
                            std::string* error) {
    auto fail = [&](std::string msg) {
        if (error) *error = std::move(msg);
        return false;
    };
    if (assetName.empty()) return fail("empty asset name");
    if (_assets.count(assetName)) return fail("duplicate asset '" + std::string(assetName) + "'");
    // Filled in before storing, because Build appends the stored extension as it is.
    if (extension.empty()) extension = DefaultExtension(kind);
    _assets.emplace(std::string(assetName), Asset{kind, std::string(extension), std::move(bytes)});
    return true;
}

bool BundleWriter::AddText(std::string_view assetName, std::string_view text, std::string* error) {
    return AddAsset(assetName, engine::AssetKind::Text,
                    std::vector<uint8_t>(text.begin(), text.end()), ".txt", error);
}

bool BundleWriter::Contains(std::string_view assetName) const {
    return _assets.count(assetName) != 0;
}

std::vector<uint8_t> BundleWriter::Build(std::string* error) const {
    // The ordered JSON type keeps insertion order, so format, name and assets come out in this
    // order each time.
    nlohmann::ordered_json index;
    index["format"] = engine::BUNDLE_FORMAT_VERSION;
    if (!_name.empty()) index["name"] = _name;
    nlohmann::ordered_json assets = nlohmann::ordered_json::object();
    // Files are named after their assets; a name that is not a safe single path segment gets a
    // numbered file (the index keeps the exact name). Names are visited in sorted order, so the
    // result does not depend on the order assets were added.
    std::map<std::string, const Asset*> byFile;
    // Counts every asset, not just the renamed ones, so a fallback name holds the asset's position
    // in sorted order. Example: "a" with ".b.txt" takes assets/a.b.txt; "a.b" with ".txt" would
    // give the same file, so as number 1 it becomes assets/1~.txt.
    size_t number = 0;
    for (const auto& [name, asset] : _assets) {
        std::string file = "assets/" + name + asset.extension;
        if (name.find('/') != std::string::npos || !engine::IsSafeEntryPath(file) ||
            byFile.count(file)) {
            file = "assets/" + std::to_string(number) + "~" + asset.extension;
        }
        ++number;
        assets[name] = {{"type", std::string(engine::AssetKindName(asset.kind))}, {"file", file}};
        // The pointer stays valid because _assets does not change during Build.
        byFile[file] = &asset;
    }
    index["assets"] = std::move(assets);

    ZipWriter zip;
    std::string err;
    if (!zip.Add(engine::BUNDLE_INDEX_ENTRY, index.dump(2) + "\n", &err)) {
        if (error) *error = err;
        return {};
    }
    // Files follow the index in order of file name, which can differ from the order of asset
    // names.
    for (const auto& [file, asset] : byFile) {
        if (!zip.Add(file, asset->bytes, &err)) {
            if (error) *error = err;
            return {};
        }
    }
    return zip.Finish();
}

bool BundleWriter::WriteFile(const std::string& path, std::string* error) const {
    std::string err;
    std::vector<uint8_t> bytes = Build(&err);
    // A finished archive holds at least the index, so empty bytes can only mean that Build failed.
    if (bytes.empty()) {
        if (error) *error = err;
        return false;
    }
    return WriteBytesToFile(path, bytes, error);
}

bool WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes,
                      std::string* error) {
    std::error_code ec;
    std::filesystem::path p(path);
    // The error code is not examined here: if the folder could not be made, opening the file fails
    // and is reported below.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    if (out) out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace orvella
