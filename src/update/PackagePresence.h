// Whether a resource package is on the device. One rule for the main packages and every course,
// test and AR package: a package is there when its folder holds a valid version file. The unpack
// removes that file before it writes anything and writes it again last, after every entry is on
// the disk, so a folder without one is a package cut off half-way (a killed app, a full disk, a
// refused archive) and must be downloaded again, not entered.
#pragma once

#include <string>

namespace orvella {

// localRoot ends in "/" (Constant::RES_LOCAL_ADDRESS); dirPath is the package's folder below it
// ("config", "course/dino").
bool IsPackagePresent(const std::string& localRoot, const std::string& dirPath);

// Where a package zip's bytes collect while it downloads: below localRoot + ".partial/", apart
// from the package folders, so that neither a stopped download nor removing a package folder
// confuses the two. zipPath is relative to the local root ("course/dino/dino.zip").
inline constexpr const char* PARTIAL_FOLDER = ".partial";
std::string PartialDownloadPath(const std::string& localRoot, const std::string& zipPath);

}  // namespace orvella
