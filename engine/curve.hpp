#pragma once
// Keyframed curves for animation data: cubic Hermite between keys, a step
// where a tangent is infinite, flat outside the keys.
#include <nlohmann/json_fwd.hpp>
#include <vector>

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
    bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // Tangents equal to the slope, so the curve is the straight line itself.
    static AnimationCurve linear(float t0 = 0, float v0 = 0, float t1 = 1, float v1 = 1);
    static AnimationCurve constant(float t0, float t1, float value);

    // 0 with no keys; the first/last key's value before/after the keys.
    float evaluate(float t) const;

    const std::vector<Keyframe>& keys() const { return keys_; }
    void setKeys(std::vector<Keyframe> keys);
    bool empty() const { return keys_.empty(); }

private:
    std::vector<Keyframe> keys_;  // sorted by time
};

// {"keys": [[time, value, inTangent, outTangent], ...]} with both tangents
// optional, or the string "linear" for the 0..1 straight line. Infinite
// tangents (steps) are written as "inf" / "-inf" because JSON has no infinity.
void to_json(nlohmann::json& j, const AnimationCurve& curve);
void from_json(const nlohmann::json& j, AnimationCurve& curve);

}  // namespace engine
