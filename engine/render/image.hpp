#pragma once
// An RGBA8 picture: the framebuffer, sprite pixels, screenshots.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "engine/mathutil.hpp"

namespace engine {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

inline Rgba toRgba(Color c) {
    auto ch = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}
inline Color toColor(Rgba p) { return {p.r / 255.0f, p.g / 255.0f, p.b / 255.0f, p.a / 255.0f}; }

struct Image {
    int width = 0, height = 0;
    std::vector<Rgba> pixels;  // row-major, row 0 at the top

    Image() = default;
    Image(int w, int h, Rgba fill = {}) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    Rgba& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    const Rgba& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    void fill(Rgba c) { std::fill(pixels.begin(), pixels.end(), c); }
};

// Nearest scaling by a whole number into dst's size: each pixel becomes a
// scale x scale block; what passes dst's right and bottom edges is cut.
void scaleWhole(const Image& src, Image& dst, int scale);

// PNG through libpng; false (logged) on failure.
bool writePng(const Image& image, const std::filesystem::path& path);
std::optional<Image> readPng(const std::filesystem::path& path);

}  // namespace engine
