/*
 * Stores keyframes in time order, evaluates the curve between them and converts curves to and from
 * JSON. Every way of filling a curve goes through setKeys, whose sorting evaluate relies on for
 * its binary search. Reading JSON checks each key in turn and throws std::invalid_argument, with
 * the key's position, on a malformed one.
 */
#include "engine/curve.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { setKeys(std::move(keys)); }

void AnimationCurve::setKeys(std::vector<Keyframe> keys) {
    // Stable, so keys that share a time keep their given order, which decides the value on each
    // side of a jump.
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    keys_ = std::move(keys);
}

AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
    // Two keys at the same time have no slope; 0 avoids dividing by zero.
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::constant(float t0, float t1, float value) {
    return AnimationCurve({{t0, value}, {t1, value}});
}

float AnimationCurve::evaluate(float t) const {
    if (keys_.empty()) return 0.0f;
    // Written so that NaN also lands on the first key.
    if (!(t > keys_.front().time)) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;

    // Finds the first key strictly after t. The two checks above put t between the first and last
    // key, so both neighbours exist and dt is above zero. With keys at 0, 1, 1 and 2, t = 1 takes
    // the second key at 1 as k0.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), t,
                                 [](float x, const Keyframe& k) { return x < k.time; });
    const Keyframe& k0 = *(next - 1);
    const Keyframe& k1 = *next;
    // An infinite tangent on either side of the segment holds the left value until the next key is
    // reached.
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;

    // The usual Hermite sum h00*v0 + h10*dt*out0 + h01*v1 + h11*dt*in1,
    // regrouped around the chord: when both tangents equal the slope the
    // cubic part is exactly zero and a linear curve stays a straight line.
    double dt = double(k1.time) - k0.time;
    double s = (t - k0.time) / dt;
    double rise = double(k1.value) - k0.value;
    double a = dt * k0.outTangent - rise;
    double b = dt * k1.inTangent - rise;
    // Keys (0, 0) and (1, 10) with flat tangents at t = 0.25: rise is 10, a and b are -10, so 2.5
    // + 0.1875 * (-7.5 + 2.5) = 1.5625.
    return static_cast<float>(k0.value + s * rise + s * (1 - s) * ((1 - s) * a - s * b));
}

namespace {

nlohmann::json tangentToJson(float v) {
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    return v;
}

float numberFromJson(const nlohmann::json& v, size_t key, size_t index) {
    auto where = [&] { return "animation curve key " + std::to_string(key) + ", element " + std::to_string(index); };
    // Only elements 2 and 3, the tangents, may be infinite; a time or value given as a string is
    // refused.
    if (index >= 2 && v.is_string()) {
        if (v == "inf") return INFINITY;
        if (v == "-inf") return -INFINITY;
    }
    if (!v.is_number()) throw std::invalid_argument(where() + ": expected a number, got " + v.dump());
    double d = v.get<double>();
    // Checked as a double, because converting a value beyond float's range is undefined.
    if (std::fabs(d) > FLT_MAX) throw std::invalid_argument(where() + ": " + v.dump() + " is out of range");
    return static_cast<float>(d);
}

}  // namespace

void to_json(nlohmann::json& j, const AnimationCurve& curve) {
    nlohmann::json keys = nlohmann::json::array();
    for (const Keyframe& k : curve.keys())
        keys.push_back({k.time, k.value, tangentToJson(k.inTangent), tangentToJson(k.outTangent)});
    j = {{"keys", std::move(keys)}};
}

void from_json(const nlohmann::json& j, AnimationCurve& curve) {
    if (j.is_string()) {
        if (j != "linear") throw std::invalid_argument("animation curve: unknown curve name " + j.dump());
        curve = AnimationCurve::linear();
        return;
    }
    if (!j.is_object()) throw std::invalid_argument("animation curve: expected {\"keys\": [...]} or \"linear\"");
    const nlohmann::json& keys = j.at("keys");
    if (!keys.is_array()) throw std::invalid_argument("animation curve: \"keys\" must be an array");
    std::vector<Keyframe> out;
    for (size_t i = 0; i < keys.size(); ++i) {
        const nlohmann::json& k = keys[i];
        if (!k.is_array() || k.size() < 2 || k.size() > 4)
            throw std::invalid_argument("animation curve key " + std::to_string(i) +
                                        ": expected [time, value, inTangent?, outTangent?], got " + k.dump());
        Keyframe key{numberFromJson(k[0], i, 0), numberFromJson(k[1], i, 1)};
        if (k.size() > 2) key.inTangent = numberFromJson(k[2], i, 2);
        if (k.size() > 3) key.outTangent = numberFromJson(k[3], i, 3);
        out.push_back(key);
    }
    // The curve changes only once every key has been read, so a bad key leaves the old one intact.
    curve.setKeys(std::move(out));
}

}  // namespace engine
