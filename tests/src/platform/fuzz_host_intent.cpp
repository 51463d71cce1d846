// Feeds the voice assistant's answer reader (a host message) arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "src/platform/AndroidManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto info = orvella::AndroidManager::ParseVipInfoAnswer(text);
    if (info && info->is_object() && info->contains("userId")) {
        (void)(*info)["userId"].dump();
    }
    return 0;
}
