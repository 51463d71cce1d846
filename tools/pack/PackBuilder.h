#pragma once
// Builds the package tree the resource server serves (docs/content.md, "Package output") from a
// validated content tree: the bundles, the dependency manifest, one zip per package and each
// package's version.txt. The same tree gives byte-identical output; a package whose zip did not
// change keeps the version of the previous output in the same folder.

#include <map>
#include <string>

#include "tools/pack/ContentTree.h"
#include "tools/pack/PackProblems.h"

namespace orvella::pack {

struct PackageResult {
    std::string zipPath;  // relative to the output root ("course/animal/animal.zip")
    std::string version;
    uint64_t sizeKB = 0;
    bool bChanged = false;
};

struct PackResult {
    std::map<std::string, PackageResult> packages;  // by package folder
    size_t bundleCount = 0;
};

// Writes into outRoot; answers false with problems when something cannot be built or written.
bool BuildPackages(const ContentTree& tree, const std::string& outRoot, PackResult& result,
                   PackProblems& problems);

// The version after previous: "1" for none, previous + 1 for an integer, else previous + ".1".
std::string NextVersion(const std::string& previous);

}  // namespace orvella::pack
