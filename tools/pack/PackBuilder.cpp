/*
 * Turns a scanned content tree into the served package folders in two phases. Bundles and zip
 * entries are first assembled in memory, and both early returns on problems come before the output
 * folder is touched. Then the unpacked bundles, manifest and zips are written, each new zip being
 * compared with the previous run's to decide whether its version moves. The output folder is
 * therefore input too: version.txt and the old zip must still be there when their package is
 * reached.
 */
#include "tools/pack/PackBuilder.h"

#include <openssl/evp.h>

#include <filesystem>

#include "engine/bundle/BundleReader.h"
#include "src/content/TableText.h"
#include "tools/bundle-writer/BundleWriter.h"
#include "tools/bundle-writer/ManifestWriter.h"
#include "tools/bundle-writer/ZipWriter.h"

namespace fs = std::filesystem;

namespace orvella::pack {

std::string NextVersion(const std::string& previous) {
    if (previous.empty()) return "1";
    std::optional<int> n = ParseInt(previous);
    // The upper bound keeps *n + 1 from overflowing: "7" gives "8", but "2147483647" gives
    // "2147483647.1".
    if (n && *n >= 0 && *n < 2147483647) return std::to_string(*n + 1);
    return previous + ".1";
}

namespace {

std::string ReadText(const fs::path& path) {
    std::vector<uint8_t> bytes;
    if (!engine::ReadFileBytes(path.string(), bytes)) return {};
    return std::string(bytes.begin(), bytes.end());
}

std::string Trim(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    return s.substr(i);
}

// Lower-case hex SHA-256, the form of a package's ".sha256" sidecar.
std::string Sha256Hex(const std::vector<uint8_t>& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static const char* const HEX = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += HEX[digest[i] >> 4];
        text += HEX[digest[i] & 15];
    }
    return text;
}

// The last path component of a package folder names its zip ("course/animal" → "animal.zip").
std::string ZipPathOf(const std::string& package) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is used.
    return package + "/" + package.substr(package.rfind('/') + 1) + ".zip";
}

}  // namespace

bool BuildPackages(const ContentTree& tree, const std::string& outRoot, PackResult& result,
                   PackProblems& problems) {
    const fs::path out(outRoot);
    std::error_code ec;

    // Every bundle, in memory first: nothing is written unless all of them build.
    std::map<std::string, std::vector<uint8_t>> bundleBytes;
    BundleDependencies deps;
    for (const auto& [name, bundle] : tree.bundles) {
        BundleWriter writer(name);
        for (const auto& [assetName, asset] : bundle.assets) {
            std::vector<uint8_t> bytes;
            std::string err;
            if (!engine::ReadFileBytes((fs::path(tree.root) / asset.file).string(), bytes)) {
                problems.Add(asset.file, 0, "cannot read");
                continue;
            }
            if (!writer.AddAsset(assetName, asset.kind, std::move(bytes), asset.extension, &err)) {
                problems.Add(asset.file, 0, err);
            }
        }
        std::string err;
        std::vector<uint8_t> bytes = writer.Build(&err);
        if (bytes.empty()) problems.Add(bundle.folder, 0, "cannot build bundle: " + err);
        bundleBytes[name] = std::move(bytes);
        deps[name] = bundle.dependencies;
    }
    if (!problems.Empty()) return false;

    std::map<std::string, ZipWriter> zips;
    // Indexing creates the zip, so a listed package without bundles or plain files still gets a
    // zip and a version. The keys later tell live packages from stale ones.
    for (const std::string& package : tree.packages) zips[package];
    for (const auto& [name, bytes] : bundleBytes) {
        const std::string& package = tree.bundles.at(name).package;
        std::string err;
        // Bundle names must start with their package and a slash, which the zip entry drops:
        // "course/animal/cat" in package "course/animal" (13 characters) is cut at 14 and becomes
        // "cat".
        if (!zips[package].Add(name.substr(package.size() + 1), bytes, &err)) {
            problems.Add(tree.bundles.at(name).folder, 0, err);
        }
    }
    // Plain files join their package zip; zip entries go in sorted order with the bundles.
    std::map<std::string, std::map<std::string, std::string>> rawByPackage;
    for (const TreeRawFile& raw : tree.rawFiles)
        rawByPackage[raw.package][raw.packagePath] = raw.file;
    for (const auto& [package, files] : rawByPackage) {
        for (const auto& [inPackage, file] : files) {
            std::vector<uint8_t> bytes;
            std::string err;
            if (!engine::ReadFileBytes((fs::path(tree.root) / file).string(), bytes) ||
                !zips[package].Add(inPackage, bytes, &err)) {
                problems.Add(file, 0, err.empty() ? "cannot read" : err);
            }
        }
    }
    // Last exit with the output untouched. From here on a failed write is recorded and the later
    // writes still run.
    if (!problems.Empty()) return false;

    auto write = [&](const fs::path& path, const std::vector<uint8_t>& bytes) {
        std::string err;
        if (!WriteBytesToFile(path.string(), bytes, &err)) problems.Add(path.string(), 0, err);
    };

    // The unpacked bundle folder is rebuilt from scratch so that removed bundles disappear.
    fs::remove_all(out / "bundles", ec);
    for (const auto& [name, bytes] : bundleBytes) write(out / "bundles" / name, bytes);
    std::vector<uint8_t> manifest = BuildManifestBundle(deps);
    std::string manifestText = BuildManifestText(deps);
    std::vector<uint8_t> manifestTextBytes(manifestText.begin(), manifestText.end());
    // Has to follow the removal of the bundles folder, which would otherwise take this copy with
    // it.
    for (const fs::path& dir : {out, out / "bundles"}) {
        write(dir / std::string(engine::MANIFEST_BUNDLE_NAME), manifest);
        write(dir / std::string(engine::MANIFEST_TEXT_NAME), manifestTextBytes);
    }
    for (const TreeRawFile& raw : tree.rawFiles) {
        std::vector<uint8_t> bytes;
        engine::ReadFileBytes((fs::path(tree.root) / raw.file).string(), bytes);
        write(out / "bundles" / raw.package / raw.packagePath, bytes);
    }

    for (auto& [package, zip] : zips) {
        std::vector<uint8_t> bytes = zip.Finish();
        PackageResult pr;
        pr.zipPath = ZipPathOf(package);
        // Rounds up: 1024 bytes give 1, 1025 give 2.
        pr.sizeKB = (bytes.size() + 1023) / 1024;
        // The split fields are views into previousText, so it must stay a named local that
        // outlives them.
        const std::string previousText = Trim(ReadText(out / package / "version.txt"));
        std::vector<std::string_view> previous = SplitKeepEmpty(previousText, '|');
        // "course/animal/animal.zip|4|12" gives "4". With any other number of fields the package
        // counts as new: it gets version "1" and its zip is written again.
        std::string oldVersion = previous.size() == 3 ? std::string(previous[1]) : std::string();
        std::vector<uint8_t> oldZip;
        // Must run before the new zip replaces the old one. An old zip that cannot be read counts
        // as changed, so version "4" becomes "5".
        bool same = !oldVersion.empty() &&
                    engine::ReadFileBytes((out / pr.zipPath).string(), oldZip) && oldZip == bytes;
        pr.version = same ? oldVersion : NextVersion(oldVersion);
        pr.bChanged = !same;
        // Only what changed is rewritten, so the files of an unchanged package keep their times.
        if (!same) write(out / pr.zipPath, bytes);
        // The checksum sidecar: a file of its own, so readers of version.txt are untouched.
        const fs::path sidecar = out / (pr.zipPath + ".sha256");
        // A missing sidecar is restored even when the zip is unchanged, without a new version.
        if (!same || !fs::exists(sidecar, ec)) {
            const std::string digest = Sha256Hex(bytes);
            write(sidecar, std::vector<uint8_t>(digest.begin(), digest.end()));
        }
        std::string version = pr.zipPath + "|" + pr.version + "|" + std::to_string(pr.sizeKB);
        if (ReadText(out / package / "version.txt") != version) {
            write(out / package / "version.txt",
                  std::vector<uint8_t>(version.begin(), version.end()));
        }
        result.packages[package] = pr;
    }

    // Package folders of an earlier run whose content is gone from the tree.
    for (const char* family : {"course", "test", "ar"}) {
        // With ec passed, a family folder that does not exist gives an empty range instead of an
        // exception.
        for (const auto& e : fs::directory_iterator(out / family, ec)) {
            // Has the form of the zips keys, such as "course/animal". A folder is deleted only if
            // it is not among them and holds a version.txt, the mark of an earlier run; other
            // folders stay.
            std::string package = std::string(family) + "/" + e.path().filename().string();
            if (!zips.count(package) && fs::exists(e.path() / "version.txt", ec))
                fs::remove_all(e.path(), ec);
        }
    }
    result.bundleCount = bundleBytes.size();
    return problems.Empty();
}

}  // namespace orvella::pack
