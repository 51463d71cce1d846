// SignalType: the distribution channel of a build. The member name is what the server and the
// analytics service receive, so names and values are fixed.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orvella {

enum class SignalType : int32_t {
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

inline constexpr int SIGNAL_TYPE_COUNT = 20;

// The member name ("tarv"); empty for a value outside the enumeration.
std::string_view SignalTypeName(SignalType signal);

// The member of a name, exactly as spelled by SignalTypeName.
std::optional<SignalType> SignalTypeFromName(std::string_view name);

}  // namespace orvella
