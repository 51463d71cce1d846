// The resource tree that devices download from: version.txt files, package zips,
// "StreamingAssets" and "StreamingAssets.manifest.". publish installs each build as a new release
// folder and then switches the "current" link in one rename, so a request sees either the old
// tree or the new one, never a half-copied package.
//
//   <resourceDir>/releases/<id>/...   one folder per published build
//   <resourceDir>/current             symbolic link to releases/<id>
//
// A resource folder without "current" is served as it is (a tree copied in by hand).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orvella {

struct ResourceFile {
    std::filesystem::path path;
    // The file opened while its path was checked, so a link planted or swapped in after the
    // check cannot redirect the read; stays readable when publish retires its release.
    std::shared_ptr<const int> descriptor;
    std::uintmax_t size = 0;
    std::string etag;  // strong: changes whenever the file is replaced
    std::int64_t modifiedAt = 0;
};

// The file behind a request path relative to the tree ("course/animal/animal.zip"), or nothing
// when the path is unsafe (.., empty or hidden segments, backslashes), passes through a link at
// any depth (a folder link could lead anywhere on the machine) or names no regular file.
std::optional<ResourceFile> FindResource(const std::filesystem::path& resourceDir,
                                         std::string_view relativePath);

std::filesystem::path CurrentTree(const std::filesystem::path& resourceDir);

struct PublishResult {
    bool ok = false;
    std::string error;
    std::string releaseId;
    bool manifestChanged = false;
};

// Copies `buildDir` (what orvella-pack wrote) into a new release and switches "current" to it.
// The build must hold StreamingAssets and at least one <package>/version.txt whose zip exists.
// Keeps the newest `keepReleases` releases.
PublishResult PublishTree(const std::filesystem::path& buildDir,
                          const std::filesystem::path& resourceDir, int keepReleases = 3);

}  // namespace orvella
