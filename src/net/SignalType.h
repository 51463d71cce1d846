// The distribution channel of a build. The member's name is what the server and the analytics
// service receive, so names are spelled exactly as the channels are registered.
#pragma once

#include <optional>
#include <string_view>

namespace orvella {

enum class SignalType : int {
    test = 0,
    tarv = 1,
    vovozazez = 2,
    duzodAudio = 3,
    zad = 4,
    zodadi = 5,
    rivizir = 6,
    voruvaz = 7,
    vivezerur = 8,
    rivereva = 9,
    apple = 10,
    darodidud = 11,
    rezerar = 12,
    devu = 13,
    dividar = 14,
    zhang = 15,
    didaduvari = 16,
    viriz = 17,
    vud = 18,
    duzodWatch = 19,
};

// The member's name, e.g. "tarv"; empty for a value outside the enumeration.
std::string_view SignalTypeName(SignalType signal);
std::optional<SignalType> SignalTypeFromName(std::string_view name);

}  // namespace orvella
