// Version files and checksum sidecars come from the resource server.
#include <cstdint>
#include <string_view>

#include "src/update/PackageChecksum.h"
#include "src/update/VersionFile.h"

// Both parsers get the same bytes, which carry no terminating zero, so they must stop at size. An
// accepted digest of another length than 64 traps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    orvella::VersionFile file = orvella::ParseVersionFile(text);
    (void)orvella::IsSafeRelativePath(file.zipPath);
    if (auto digest = orvella::ParseChecksumSidecar(text)) {
        if (digest->size() != 64) __builtin_trap();
    }
    return 0;
}
