// Easing curves: f(t) for t in [0, 1] with f(0) = 0 and f(1) = 1 (the back and elastic curves
// overshoot in between). Tweens default to Ease::OutQuad.
#pragma once

#include <string_view>

namespace engine {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

inline constexpr Ease DEFAULT_EASE = Ease::OutQuad;

// The eased fraction of t (t is clamped to [0, 1]).
float Evaluate(Ease ease, float t);

// "OutQuad" → Ease::OutQuad (templates and content name eases); unknown names answer fallback.
Ease EaseFromName(std::string_view name, Ease fallback = DEFAULT_EASE);

}  // namespace engine
