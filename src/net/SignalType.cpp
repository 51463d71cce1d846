/*
 * Converts between channel values and their names through one table, indexed by the enum's numeric
 * value.
 */
#include "src/net/SignalType.h"

#include <array>

namespace orvella {

namespace {
// Position is meaning: entry 1, "tarv", names enum value 1, so the order must match the enum.
constexpr std::array<std::string_view, 20> NAMES = {
    "test",    "tarv",      "vovozazez",  "duzodAudio", "zad",       "zodadi",    "rivizir",
    "voruvaz", "vivezerur", "rivereva",   "apple",      "darodidud", "rezerar",   "devu",
    "dividar", "zhang",     "didaduvari", "viriz",      "vud",       "duzodWatch"};
}  // namespace

// A value past the table gives an empty view.
std::string_view SignalTypeName(SignalType signal) {
    auto index = static_cast<size_t>(signal);
    return index < NAMES.size() ? NAMES[index] : std::string_view();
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
