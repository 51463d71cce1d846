// Version files come from the resource server.
#include <cstdint>
#include <string_view>

#include "src/update/VersionFile.h"

// Whatever the bytes, parsing must return, and the path check must cope with the zipPath it left.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    orvella::VersionFile file = orvella::ParseVersionFile(text);
    (void)orvella::IsSafeRelativePath(file.zipPath);
    return 0;
}
