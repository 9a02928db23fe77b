#pragma once
// Small maths shared by everything: rounding that matches the game's
// displayed numbers (halves to even), vectors, colours and angle helpers.
#include <algorithm>
#include <cmath>

namespace engine {

// Halves go to the even neighbour; done by hand so it never depends on the
// current floating-point rounding mode.
inline double roundHalfEven(double v) {
    double r = std::round(v);
    if (std::fabs(v - r) == 0.5) r = 2.0 * std::round(v / 2.0);
    return r;
}

// v must fit in an int.
inline int roundToInt(double v) { return static_cast<int>(roundHalfEven(v)); }

// Stays in single precision throughout: 0.35f * 10.0f rounds to exactly 3.5f,
// so it goes to 0.4 like the shown value says, not to 0.3.
inline float roundTenths(float v) {
    float scaled = v * 10.0f;
    float r = std::round(scaled);
    if (std::fabs(scaled - r) == 0.5f) r = 2.0f * std::round(scaled * 0.5f);
    return r / 10.0f;
}

struct Vec2 {
    float x = 0, y = 0;
    bool operator==(const Vec2&) const = default;
};
inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
inline Vec2 operator*(float s, Vec2 a) { return a * s; }

struct Vec3 {
    float x = 0, y = 0, z = 0;
    bool operator==(const Vec3&) const = default;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator*(float s, Vec3 a) { return a * s; }

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

// t is clamped to 0..1, so a fade whose timer overshoots stops at b.
inline float lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

// Wraps t into 0..length (for looping timers and angles).
inline float repeat(float t, float length) {
    return std::clamp(t - std::floor(t / length) * length, 0.0f, length);
}

// Shortest signed turn in degrees from one heading to another, in (-180, 180].
inline float deltaAngle(float from, float to) {
    float d = repeat(to - from, 360.0f);
    return d > 180.0f ? d - 360.0f : d;
}

}  // namespace engine
