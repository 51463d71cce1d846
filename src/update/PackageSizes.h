// PackageSizes: how large a package not on the device is, before it is downloaded, so that a
// parent sees what a tap costs. The size is the third field of the server's version file
// ("zip-path|version|size-KB"); each package's file is fetched once per run, quietly (no toast,
// no dialog: a card without a size is still a card), and concurrent asks share one fetch.
//
// Main thread only; answers arrive inside WebRequest::Update.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvella {

class WebRequest;

class PackageSizes {
public:
    using Answer = std::function<void(int64_t sizeKB)>;  // -1: not known

    explicit PackageSizes(WebRequest& web) : _web(web) {}

    // The size once fetched, or none yet.
    std::optional<int64_t> Known(const std::string& dirPath) const;
    // Calls answer with the size: at once when known, else once the version file arrived.
    void Request(const std::string& dirPath, Answer answer);
    // Forgets a size (the package was replaced on the server or deleted here).
    void Forget(const std::string& dirPath) { _known.erase(dirPath); }

private:
    WebRequest& _web;
    std::map<std::string, int64_t> _known;
    std::map<std::string, std::vector<Answer>> _waiting;
};

// "850 KB", "9.6 MB", "1.2 GB": one decimal below 10 of a unit, none above; empty for < 0.
std::string FormatPackageSize(int64_t sizeKB);

}  // namespace orvella
