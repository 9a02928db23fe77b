#include "engine/render/image.hpp"

#include <png.h>

#include <cstdio>

#include "engine/log.hpp"

namespace engine {

bool writePng(const Image& image, const std::filesystem::path& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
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
