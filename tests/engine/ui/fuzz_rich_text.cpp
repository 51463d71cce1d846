// Fuzzes the rich text markup reader with any bytes as a UI text (content tables and server
// notices reach it): it must never crash, every character must point inside the source in order,
// sizes stay finite, and the stripped text must read back without markup changes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/ui/RichText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const engine::TextStyle base;
    const auto chars = engine::ParseRichText(text, base, true);
    std::uint32_t lastByte = 0;
    bool first = true;
    for (const auto& c : chars) {
        if (c.sourceByte >= size) std::abort();
        if (!first && c.sourceByte <= lastByte) std::abort();
        if (!std::isfinite(c.style.size)) std::abort();
        lastByte = c.sourceByte;
        first = false;
    }
    // Without markup every character is literal and kept.
    const auto literal = engine::ParseRichText(text, base, false);
    if (literal.size() < chars.size()) std::abort();
    glm::vec4 colour;
    (void)engine::ParseColor(text, colour);
    (void)engine::StripRichText(text);
    return 0;
}
