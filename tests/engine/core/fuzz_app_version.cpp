// Fuzzes the app version reader with any bytes (versions arrive in server replies and course
// lists): it must never crash, what it accepts has no negative part and reads back to itself,
// and a version is always at least itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/AppVersion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto version = engine::AppVersion::Parse(text);
    if (version) {
        if (version->major < 0 || version->minor < 0 || version->patch < 0) std::abort();
        const std::string printed = version->ToString();
        if (engine::AppVersion::Parse(printed) != version) std::abort();
        if (!engine::VersionAtLeast(text, text)) std::abort();
    } else if (engine::VersionAtLeast(text, "0")) {
        std::abort();
    }
    // Split in two, the halves compare without crashing either way round.
    const std::string_view have = text.substr(0, size / 2);
    const std::string_view need = text.substr(size / 2);
    (void)engine::VersionAtLeast(have, need);
    return 0;
}
