/*
 * Converts between channel values and their spelled names through one table indexed by the enum
 * value.
 */
#include "src/config/SignalType.h"

#include <array>

namespace orvella {
namespace {

// The position of a name is its enum value, so the order must follow SignalType: "apple" sits at
// index 10. A new member needs its name here and a higher SIGNAL_TYPE_COUNT.
constexpr std::array<std::string_view, SIGNAL_TYPE_COUNT> NAMES = {
    "test",    "tarv",      "vovozazez",  "duzodAudio", "zad",       "zodadi",     "rivizir",
    "voruvaz", "vivezerur", "rivereva",   "apple",      "darodidud", "rezerar",    "devu",
    "dividar", "zhang",     "didaduvari", "viriz",      "vud",       "duzodWatch",
};

}  // namespace

std::string_view SignalTypeName(SignalType signal) {
    const auto value = static_cast<int32_t>(signal);
    // An enum variable can hold an int32_t outside its members, so the range is checked before
    // indexing.
    if (value < 0 || value >= SIGNAL_TYPE_COUNT) {
        return {};
    }
    return NAMES[static_cast<size_t>(value)];
}

std::optional<SignalType> SignalTypeFromName(std::string_view name) {
    for (size_t i = 0; i < NAMES.size(); ++i) {
        if (NAMES[i] == name) {
            return static_cast<SignalType>(i);
        }
    }
    return std::nullopt;
}

}  // namespace orvella
