#pragma once
// Writes bundle files (docs/content.md, "Bundle file"). Used by orvella-pack and the demo content
// generator, so that every bundle the app reads is written by this one library.
//
//   orvella::BundleWriter w("course/animal/models/1.assetbundle");
//   w.AddAsset("1", engine::AssetKind::Model, glbBytes, ".glb", &err);
//   w.AddText("ModelData", csvText, &err);
//   w.WriteFile(outFolder + "/course/animal/models/1.assetbundle", &err);
//
// The output is byte-identical for the same assets, whatever order they were added in.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bundle/BundleFormat.h"

namespace orvella {

class BundleWriter {
public:
    // name: the bundle file name relative to the bundle folder (recorded in the index).
    explicit BundleWriter(std::string name = {});

    // Adds an asset. extension (".png", ".glb", …) names the stored file; when empty a default
    // for the kind is used. Fails for an empty or duplicate asset name.
    bool AddAsset(std::string_view assetName, engine::AssetKind kind, std::vector<uint8_t> bytes,
                  std::string_view extension, std::string* error);
    bool AddText(std::string_view assetName, std::string_view text, std::string* error);

    bool Contains(std::string_view assetName) const;
    size_t AssetCount() const { return _assets.size(); }

    // The bundle file's bytes.
    std::vector<uint8_t> Build(std::string* error = nullptr) const;
    // Builds and writes the file, creating missing parent folders.
    bool WriteFile(const std::string& path, std::string* error) const;

private:
    struct Asset {
        engine::AssetKind kind;
        std::string extension;
        std::vector<uint8_t> bytes;
    };
    std::string _name;
    std::map<std::string, Asset, std::less<>> _assets;
};

// Default file extension of a kind (".txt", ".png", ".ogg", ".glb", ".json").
std::string_view DefaultExtension(engine::AssetKind kind);

// Writes a whole byte buffer to a file, creating missing parent folders.
bool WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes,
                      std::string* error);

}  // namespace orvella
