#pragma once
// The authored content tree as orvella-pack reads it (docs/content.md, "Authored content tree"):
// every folder that directly holds files is a bundle, its files are the assets; "recdata" folders
// are copied as plain files; "config", "atlas", "sounds" and every "course/<Name>",
// "test/<Name>", "ar/<Name>" is a package.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/bundle/BundleFormat.h"
#include "tools/pack/PackProblems.h"

namespace orvella::pack {

struct TreeAsset {
    std::string name;  // file name without extension, exact
    engine::AssetKind kind = engine::AssetKind::Text;
    std::string file;       // path relative to the content root, as authored
    std::string extension;  // ".png", ".prefab.json", …
};

struct TreeBundle {
    std::string folder;    // relative to the content root, as authored ("course/Animal/config")
    std::string fileName;  // "course/animal/config.assetbundle"
    std::string package;   // "course/animal"
    std::map<std::string, TreeAsset> assets;  // by asset name
    std::vector<std::string> dependencies;    // bundle file names
    std::string metaFile;                     // bundle.meta.json when present
};

struct TreeRawFile {
    std::string file;         // relative to the content root, as authored
    std::string packagePath;  // lower-cased path inside its package ("recdata/targets.json")
    std::string package;
};

struct ContentTree {
    std::string root;
    std::map<std::string, TreeBundle> bundles;  // by bundle file name
    std::vector<TreeRawFile> rawFiles;
    std::vector<std::string> packages;  // sorted

    // A bundle by the name the app writes ("course/Animal/config"), any case; none when absent.
    const TreeBundle* Find(const std::string& abName) const;
    // The bytes of a file of the tree.
    bool ReadFile(const std::string& relative, std::string& out) const;
};

// Lower-case ASCII.
std::string Lower(std::string s);
// The bundle file name the app's loader opens for a name ("Atlas/foods" →
// "atlas/foods.assetbundle").
std::string BundleFileNameOf(const std::string& abName);
// The package folder a tree path belongs to, or none.
std::optional<std::string> PackageOf(const std::string& relativeFolder);

// Scans the tree. Problems: unknown extensions, case collisions, files outside packages, bad
// bundle.meta.json.
ContentTree ScanContentTree(const std::string& root, PackProblems& problems);

}  // namespace orvella::pack
