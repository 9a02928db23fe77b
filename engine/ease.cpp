/*
 * Maps a progress value from 0 to 1 onto an eased one and converts easing names to and from enum
 * values. applyEase settles both ends itself, then hands the values between them to tweeny or to
 * the elastic functions here. The two name functions share one table whose index is the enum's
 * number.
 */
#include "engine/ease.hpp"

#include <cmath>
#include <iterator>
#include <tweeny/easing.h>

namespace engine {

namespace {

// Names must stand in the order of the enum, because the index is cast straight to Ease: "inQuad"
// is entry 4 and so becomes value 4. The assertion below compares only the count, so two swapped
// names would still compile.
constexpr const char* kNames[] = {
    "linear",
    "inSine", "outSine", "inOutSine",
    "inQuad", "outQuad", "inOutQuad",
    "inCubic", "outCubic", "inOutCubic",
    "inQuart", "outQuart", "inOutQuart",
    "inQuint", "outQuint", "inOutQuint",
    "inExpo", "outExpo", "inOutExpo",
    "inCirc", "outCirc", "inOutCirc",
    "inBack", "outBack", "inOutBack",
    "inElastic", "outElastic", "inOutElastic",
    "inBounce", "outBounce", "inOutBounce",
};
static_assert(std::size(kNames) == static_cast<size_t>(Ease::InOutBounce) + 1);

// tweeny's elastic easings jump straight to the end value from t = 0.999
// (inElastic by 0.7%), so these follow Penner's formulas directly. Only
// called for 0 < t < 1.
constexpr double kPi = 3.14159265358979323846;

// At t = 1 the sine is that of -pi/2, giving exactly the end value 1; elasticOut reaches 0 at t =
// 0 in the same way.
float elasticIn(double t) { return float(-std::pow(2.0, 10 * t - 10) * std::sin((10 * t - 10.75) * (2 * kPi / 3))); }
float elasticOut(double t) { return float(std::pow(2.0, -10 * t) * std::sin((10 * t - 0.75) * (2 * kPi / 3)) + 1); }
float elasticInOut(double t) {
    // At t = 0.5 the wave is -1 and both branches give 0.5, so the halves join without a jump.
    double wave = std::sin((20 * t - 11.125) * (2 * kPi / 4.5));
    return float(t < 0.5 ? -std::pow(2.0, 20 * t - 10) * wave / 2 : std::pow(2.0, -20 * t + 10) * wave / 2 + 1);
}

}  // namespace

// NaN fails the first comparison and returns 0. Inputs beyond either end are held there, though
// the back and elastic curves leave the 0..1 range in between.
float applyEase(Ease ease, float t) {
    // tweeny's expo easings miss both ends by 2^-10; pinning the ends here
    // also absorbs float error in the others.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    using E = tweeny::easing;
    switch (ease) {
        // Running from 0 to 1 makes tweeny return the eased fraction itself, which callers can
        // scale to their own range.
        case Ease::Linear: return E::linear.run(t, 0.0f, 1.0f);
        case Ease::InSine: return E::sinusoidalIn.run(t, 0.0f, 1.0f);
        case Ease::OutSine: return E::sinusoidalOut.run(t, 0.0f, 1.0f);
        case Ease::InOutSine: return E::sinusoidalInOut.run(t, 0.0f, 1.0f);
        case Ease::InQuad: return E::quadraticIn.run(t, 0.0f, 1.0f);
        case Ease::OutQuad: return E::quadraticOut.run(t, 0.0f, 1.0f);
        case Ease::InOutQuad: return E::quadraticInOut.run(t, 0.0f, 1.0f);
        case Ease::InCubic: return E::cubicIn.run(t, 0.0f, 1.0f);
        case Ease::OutCubic: return E::cubicOut.run(t, 0.0f, 1.0f);
        case Ease::InOutCubic: return E::cubicInOut.run(t, 0.0f, 1.0f);
        case Ease::InQuart: return E::quarticIn.run(t, 0.0f, 1.0f);
        case Ease::OutQuart: return E::quarticOut.run(t, 0.0f, 1.0f);
        case Ease::InOutQuart: return E::quarticInOut.run(t, 0.0f, 1.0f);
        case Ease::InQuint: return E::quinticIn.run(t, 0.0f, 1.0f);
        case Ease::OutQuint: return E::quinticOut.run(t, 0.0f, 1.0f);
        case Ease::InOutQuint: return E::quinticInOut.run(t, 0.0f, 1.0f);
        case Ease::InExpo: return E::exponentialIn.run(t, 0.0f, 1.0f);
        case Ease::OutExpo: return E::exponentialOut.run(t, 0.0f, 1.0f);
        case Ease::InOutExpo: return E::exponentialInOut.run(t, 0.0f, 1.0f);
        case Ease::InCirc: return E::circularIn.run(t, 0.0f, 1.0f);
        case Ease::OutCirc: return E::circularOut.run(t, 0.0f, 1.0f);
        case Ease::InOutCirc: return E::circularInOut.run(t, 0.0f, 1.0f);
        case Ease::InBack: return E::backIn.run(t, 0.0f, 1.0f);
        case Ease::OutBack: return E::backOut.run(t, 0.0f, 1.0f);
        case Ease::InOutBack: return E::backInOut.run(t, 0.0f, 1.0f);
        case Ease::InElastic: return elasticIn(t);
        case Ease::OutElastic: return elasticOut(t);
        case Ease::InOutElastic: return elasticInOut(t);
        case Ease::InBounce: return E::bounceIn.run(t, 0.0f, 1.0f);
        case Ease::OutBounce: return E::bounceOut.run(t, 0.0f, 1.0f);
        case Ease::InOutBounce: return E::bounceInOut.run(t, 0.0f, 1.0f);
    }
    // Reached only by a value outside the listed cases, which then behaves as linear.
    return t;
}

// Matches the exact spelling, including case; an unknown name gives nullopt.
std::optional<Ease> easeFromName(std::string_view name) {
    for (size_t i = 0; i < std::size(kNames); ++i)
        if (name == kNames[i]) return static_cast<Ease>(i);
    return std::nullopt;
}

const char* easeName(Ease ease) {
    // A negative value turns into a huge unsigned one, so the single upper check covers both
    // directions.
    auto i = static_cast<size_t>(ease);
    return i < std::size(kNames) ? kNames[i] : "unknown";
}

}  // namespace engine
