// Voice commands arrive from the host as free text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "src/app/VoiceCommand.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)orvella::ParseVoiceCommand(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
