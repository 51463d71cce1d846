// Packages come from the network: any bytes must extract safely or fail cleanly, nothing may
// land outside the target folder, and an extraction that fails leaves no version file.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "src/update/ZipExtractor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path base =
        std::filesystem::temp_directory_path() / ("orvella-fuzz-zip-" + std::to_string(getpid()));
    std::filesystem::create_directories(base);
    std::filesystem::path zip = base / "in.zip";
    std::filesystem::path out = base / "out" / "pkg";
    std::ofstream(zip, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    orvella::ZipProgress progress;
    orvella::ZipLimits limits;
    limits.maxTotalBytes = 64u << 20;
    limits.bSync = false;  // thousands of runs a second; the flush is not what is fuzzed
    orvella::ZipResult result = orvella::ExtractZip(zip, out, progress, limits, 1);
    std::error_code ec;
    if (result != orvella::ZipResult::Success && std::filesystem::exists(out / "version.txt", ec)) {
        std::abort();
    }
    for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
        if (entry.path() != zip && entry.path() != base / "out") std::abort();
    }
    for (const auto& entry : std::filesystem::directory_iterator(base / "out", ec)) {
        if (entry.path() != out) std::abort();
    }
    std::filesystem::remove_all(base / "out", ec);
    return 0;
}
