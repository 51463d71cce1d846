// Both conversions take any input; UTF-8 → UTF-16 → UTF-8 is stable after the first pass.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Assert.h"
#include "engine/jni/Utf16.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string once = engine::jni::Utf16ToUtf8(engine::jni::Utf8ToUtf16(bytes));
    // The first pass may replace malformed bytes, so the comparison starts from its result and not
    // from the raw input.
    ORVELLA_ASSERT(engine::jni::Utf16ToUtf8(engine::jni::Utf8ToUtf16(once)) == once,
                   "a converted text converts to itself");
    // An odd last byte is dropped: 5 bytes give 2 units. Low byte first, 3D D8 becomes 0xD83D, so
    // lone surrogates occur.
    std::u16string units(size / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    engine::jni::Utf8ToUtf16(engine::jni::Utf16ToUtf8(units));
    return 0;
}
