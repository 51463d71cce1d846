/*
 * Turns a folder of authored files into a ContentTree of bundles, raw files and packages. A
 * recursive walk visits the folders in sorted order, derives the package from the path, and makes
 * the files of a folder either one bundle or, at and below a recdata folder, plain copies. Lookups
 * and output names go through the same lower-casing, so a name is found whatever case it is
 * written in. Bad input is added to the problem list and the walk goes on, so one run can report
 * many mistakes.
 */
#include "tools/pack/ContentTree.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace orvella::pack {

// Changes only the bytes A to Z, so UTF-8 text passes through intact and the length stays the
// same. Code below relies on that length when it cuts a lowered string at an offset taken from the
// other form.
std::string Lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return s;
}

std::string BundleFileNameOf(const std::string& abName) {
    return Lower(abName) + std::string(engine::BUNDLE_SUFFIX);
}

// Splits the path at slashes and looks only at the first one or two parts: "course/Animal/config"
// gives "course/animal", "Atlas/foods" gives "atlas". An empty path, a bare "course" and an
// unknown first folder give none.
std::optional<std::string> PackageOf(const std::string& relativeFolder) {
    std::vector<std::string> parts;
    std::stringstream ss(relativeFolder);
    for (std::string p; std::getline(ss, p, '/');) parts.push_back(Lower(p));
    if (parts.empty()) return std::nullopt;
    if (parts[0] == "config" || parts[0] == "atlas" || parts[0] == "sounds") return parts[0];
    if ((parts[0] == "course" || parts[0] == "test" || parts[0] == "ar") && parts.size() >= 2) {
        return parts[0] + "/" + parts[1];
    }
    return std::nullopt;
}

// The pointer leads into the bundles map, so it holds only as long as the tree and that entry do.
const TreeBundle* ContentTree::Find(const std::string& abName) const {
    auto it = bundles.find(BundleFileNameOf(abName));
    return it == bundles.end() ? nullptr : &it->second;
}

// Leaves out untouched when the file cannot be opened. An empty file counts as read and gives an
// empty string.
bool ContentTree::ReadFile(const std::string& relative, std::string& out) const {
    std::ifstream in(fs::path(root) / relative, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

namespace {

constexpr const char* META_FILE = "bundle.meta.json";

// Extensions are written in lower case because they are compared with the lowered file name.
// Sprite has no extension of its own and is reached through "kinds" in the bundle's meta file.
struct KindRule {
    const char* extension;
    engine::AssetKind kind;
};
// Longest extensions first, so ".prefab.json" wins over ".json".
const KindRule KIND_RULES[] = {
    {".prefab.json", engine::AssetKind::Template},
    {".mat.json", engine::AssetKind::Material},
    {".csv", engine::AssetKind::Text},
    {".txt", engine::AssetKind::Text},
    {".json", engine::AssetKind::Text},
    {".png", engine::AssetKind::Texture},
    {".jpg", engine::AssetKind::Texture},
    {".jpeg", engine::AssetKind::Texture},
    {".ogg", engine::AssetKind::Audio},
    {".wav", engine::AssetKind::Audio},
    {".glb", engine::AssetKind::Model},
};

// Directory iteration has no fixed order. Sorting by file name makes the order of the problems,
// and the choice of which duplicate is kept, the same on each run.
std::vector<fs::directory_entry> SortedEntries(const fs::path& dir) {
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) entries.push_back(e);
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.path().filename() < b.path().filename();
    });
    return entries;
}

// A kind can change only within the pictures or within the text-based kinds. Audio and models
// belong to neither group, so even naming their own kind is refused.
bool KindOverrideAllowed(engine::AssetKind from, engine::AssetKind to) {
    using K = engine::AssetKind;
    auto image = [](K k) { return k == K::Texture || k == K::Sprite; };
    auto json = [](K k) { return k == K::Text || k == K::Template || k == K::Material; };
    return (image(from) && image(to)) || (json(from) && json(to));
}

class Scanner {
public:
    Scanner(ContentTree& tree, PackProblems& problems) : _tree(tree), _problems(problems) {}

    // Handles the subfolders first and then the files directly in dir, so a folder that holds only
    // folders makes no bundle. bRaw passes down, which keeps everything below a recdata folder
    // raw. Names that start with a dot are skipped, files and folders alike.
    void Walk(const fs::path& dir, const std::string& rel, bool bRaw) {
        std::vector<fs::directory_entry> files;
        for (const auto& e : SortedEntries(dir)) {
            std::string name = e.path().filename().string();
            if (name.empty() || name[0] == '.') continue;
            std::string childRel = rel.empty() ? name : rel + "/" + name;
            std::error_code ec;
            if (e.is_directory(ec)) {
                Walk(e.path(), childRel, bRaw || Lower(name) == "recdata");
            } else if (e.is_regular_file(ec)) {
                files.push_back(e);
            } else {
                _problems.Add(childRel, 0, "not a regular file or folder");
            }
        }
        if (files.empty()) return;
        std::optional<std::string> package = PackageOf(rel);
        // Files directly in a package folder, such as "course/Animal/x.png", belong to no bundle:
        // there the lowered path equals the package name. Each file is reported by itself.
        if (!package || Lower(rel) == *package) {
            for (const auto& f : files) {
                _problems.Add(rel.empty() ? f.path().filename().string()
                                          : rel + "/" + f.path().filename().string(),
                              0, "file lies outside any bundle folder of a package");
            }
            return;
        }
        if (bRaw) {
            for (const auto& f : files) AddRaw(rel, f.path().filename().string(), *package);
            return;
        }
        AddBundle(rel, files, *package);
    }

private:
    void AddRaw(const std::string& rel, const std::string& name, const std::string& package) {
        std::string file = rel + "/" + name;
        // Cuts the package and the slash after it: "ar/Zoo/recdata/targets.json" in package
        // "ar/zoo" gives offset 7 and "recdata/targets.json". Walk has already made sure that the
        // path is longer than the package.
        std::string inPackage = Lower(file).substr(package.size() + 1);
        CheckCase(Lower(file), file);
        _tree.rawFiles.push_back(TreeRawFile{file, inPackage, package});
    }

    // Two authored paths that lower to the same output path would overwrite each other, so the
    // second is reported against the first. Bundles and raw files share the one map.
    void CheckCase(const std::string& lowered, const std::string& authored) {
        auto [it, inserted] = _seen.emplace(lowered, authored);
        if (!inserted && it->second != authored) {
            _problems.Add(authored, 0, "differs only in case from " + it->second);
        }
    }

    void AddBundle(const std::string& rel, const std::vector<fs::directory_entry>& files,
                   const std::string& package) {
        TreeBundle bundle;
        bundle.folder = rel;
        bundle.fileName = BundleFileNameOf(rel);
        bundle.package = package;
        CheckCase(bundle.fileName, rel);
        // Stays null until a valid meta file is read, and null skips ApplyMeta at the end.
        nlohmann::json meta;
        for (const auto& f : files) {
            std::string name = f.path().filename().string();
            std::string file = rel + "/" + name;
            if (name == META_FILE) {
                bundle.metaFile = file;
                std::string text;
                // A failed read leaves the text empty, which does not parse, so it is reported
                // just below as well.
                _tree.ReadFile(file, text);
                meta = nlohmann::json::parse(text, nullptr, false);
                if (meta.is_discarded() || !meta.is_object()) {
                    _problems.Add(file, 0, "not a JSON object");
                    meta = nlohmann::json();
                }
                continue;
            }
            std::string lowerName = Lower(name);
            const KindRule* rule = nullptr;
            for (const KindRule& r : KIND_RULES) {
                std::string_view ext = r.extension;
                if (lowerName.size() > ext.size() &&
                    lowerName.compare(lowerName.size() - ext.size(), ext.size(), ext) == 0) {
                    rule = &r;
                    break;
                }
            }
            if (!rule) {
                _problems.Add(file, 0, "unknown asset file extension");
                continue;
            }
            size_t extLen = std::string_view(rule->extension).size();
            // The asset name keeps its authored case while the extension is lowered: "Lion.PNG"
            // becomes asset "Lion" with ".png".
            TreeAsset asset{name.substr(0, name.size() - extLen), rule->kind, file,
                            lowerName.substr(lowerName.size() - extLen)};
            auto [it, inserted] = bundle.assets.emplace(asset.name, asset);
            // Names are unique across kinds: of "lion.ogg" and "lion.png" the first in sort order,
            // the sound, is kept and the picture is reported.
            if (!inserted) {
                _problems.Add(file, 0,
                              "asset '" + asset.name + "' also comes from " + it->second.file);
            }
        }
        // Applied only after the loop, because "kinds" refers to assets that may sort after the
        // meta file.
        if (meta.is_object()) ApplyMeta(bundle, meta);
        // When two folders lower to the same name, the first bundle stays and this one is dropped;
        // CheckCase has reported it by then.
        _tree.bundles.emplace(bundle.fileName, std::move(bundle));
    }

    void ApplyMeta(TreeBundle& bundle, const nlohmann::json& meta) {
        if (auto deps = meta.find("dependencies"); deps != meta.end()) {
            if (!deps->is_array()) {
                _problems.Add(bundle.metaFile, 0, "'dependencies' is not a list");
            } else {
                for (const auto& d : *deps) {
                    if (!d.is_string() || d.get<std::string>().empty()) {
                        _problems.Add(bundle.metaFile, 0, "a dependency is not a bundle name");
                        continue;
                    }
                    // Stored in the form of the keys of the bundles map. Whether the bundle exists
                    // cannot be told yet, as the walk may still reach it; the validator checks
                    // that later.
                    bundle.dependencies.push_back(BundleFileNameOf(d.get<std::string>()));
                }
            }
        }
        if (auto kinds = meta.find("kinds"); kinds != meta.end()) {
            if (!kinds->is_object()) {
                _problems.Add(bundle.metaFile, 0, "'kinds' is not an object");
                return;
            }
            for (auto it = kinds->begin(); it != kinds->end(); ++it) {
                // Keys must match the asset name exactly, case included and without extension.
                auto asset = bundle.assets.find(it.key());
                std::optional<engine::AssetKind> kind;
                if (it.value().is_string())
                    kind = engine::AssetKindFromName(it.value().get<std::string>());
                if (asset == bundle.assets.end()) {
                    _problems.Add(bundle.metaFile, 0, "'kinds' names no asset '" + it.key() + "'");
                } else if (!kind || !KindOverrideAllowed(asset->second.kind, *kind)) {
                    _problems.Add(bundle.metaFile, 0,
                                  "cannot make asset '" + it.key() + "' of that kind");
                } else {
                    asset->second.kind = *kind;
                }
            }
        }
    }

    ContentTree& _tree;
    PackProblems& _problems;
    std::map<std::string, std::string> _seen;  // lower-cased output path → authored path
};

}  // namespace

ContentTree ScanContentTree(const std::string& root, PackProblems& problems) {
    ContentTree tree;
    // Has to be set before the walk, since ReadFile resolves the meta files against it.
    tree.root = root;
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        problems.Add(root, 0, "content root is not a folder");
        return tree;
    }
    Scanner(tree, problems).Walk(root, "", false);
    // The set removes repeats and sorts. Raw files count too, so a package that holds nothing but
    // recdata is still listed.
    std::set<std::string> packages;
    for (const auto& [name, bundle] : tree.bundles) packages.insert(bundle.package);
    for (const auto& raw : tree.rawFiles) packages.insert(raw.package);
    tree.packages.assign(packages.begin(), packages.end());
    return tree;
}

}  // namespace orvella::pack
