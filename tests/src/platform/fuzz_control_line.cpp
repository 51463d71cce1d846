// Feeds the desktop control socket's line reader arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "src/platform/HostMessageInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    if (auto m = orvella::ParseControlLine(line)) {
        if (m->objectName.empty() || m->method.empty()) {
            __builtin_trap();  // names are never empty
        }
    }
    return 0;
}
