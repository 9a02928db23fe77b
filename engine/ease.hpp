#pragma once
// The standard easing set, named the way scene data names them.
#include <optional>
#include <string_view>

namespace engine {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

// Progress for t in 0..1 (clamped); exactly 0 at 0 and exactly 1 at 1.
float applyEase(Ease ease, float t);
// "linear", "inSine", ..., "inOutBounce".
std::optional<Ease> easeFromName(std::string_view name);
const char* easeName(Ease ease);

}  // namespace engine
