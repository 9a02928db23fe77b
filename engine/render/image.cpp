/*
 * Enlarges pictures by whole factors and moves them between memory and PNG files. Files pass
 * through libpng's simplified interface as 8-bit RGBA, which matches the layout of the pixel
 * vector, so no conversion pass is needed.
 */
#include "engine/render/image.hpp"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/log.hpp"

namespace engine {

void scaleWhole(const Image& src, Image& dst, int s) {
    const int sw = dst.width, sh = dst.height;
    for (int fy = 0; fy * s < sh && fy < src.height; ++fy) {
        Rgba* row = &dst.at(0, fy * s);
        const Rgba* from = &src.at(0, fy);
        // The inner loop advances x; the outer one moves to the next source pixel. dst pixels
        // beyond the scaled source keep their old values.
        for (int x = 0, fx = 0; x < sw && fx < src.width; ++fx)
            for (const int end = std::min(sw, x + s); x < end; ++x) row[x] = from[fx];
        for (int y = fy * s + 1; y < std::min(sh, (fy + 1) * s); ++y)
            std::memcpy(&dst.at(0, y), row, sizeof(Rgba) * static_cast<size_t>(sw));
    }
}

bool writePng(const Image& image, const std::filesystem::path& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    // Row stride 0 tells libpng that the rows are packed without gaps, top row first.
    if (!png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr)) {
        logError("cannot write the picture ", path.string(), ": ", png.message);
        return false;
    }
    return true;
}

std::optional<Image> readPng(const std::filesystem::path& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        logError("cannot read the picture ", path.string(), ": ", png.message);
        return std::nullopt;
    }
    // Set after the header is read and before the pixels, so libpng converts other formats to four
    // bytes each.
    png.format = PNG_FORMAT_RGBA;
    Image out(static_cast<int>(png.width), static_cast<int>(png.height));
    if (!png_image_finish_read(&png, nullptr, out.pixels.data(), 0, nullptr)) {
        logError("cannot read the picture ", path.string(), ": ", png.message);
        png_image_free(&png);
        return std::nullopt;
    }
    return out;
}

}  // namespace engine
