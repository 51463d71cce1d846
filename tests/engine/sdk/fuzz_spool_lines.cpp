// Feeds the analytics spool's line reader arbitrary bytes (a spool file torn or damaged on disk).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/sdk/AnalyticsSpool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto& record : engine::AnalyticsSpool::ParseLines(text)) {
        if (!record.is_object()) {
            __builtin_trap();  // only objects may come back
        }
    }
    return 0;
}
