// Any bytes as orvella.json: reading must never crash, and every error must name a key or the
// file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/Log.h"
#include "src/config/AppConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::Log::SetConsoleEnabled(false);
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto config = orvella::AppConfig::FromText(text, "fuzz.json");
    for (const auto& error : config.Errors()) {
        if (error.message.empty()) {
            std::abort();
        }
    }
    // Later modules' reads of arbitrary sections must be as robust.
    const auto section = config.Section("server");
    (void)section.Integer("x", 0, -5, 5);
    (void)section.StringList("y", {});
    (void)section.Section("z").Number("w", 0.0);
    return 0;
}
