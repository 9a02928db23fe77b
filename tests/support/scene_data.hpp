#pragma once
// Scene data read from the shipped files for the test bench: a JSON file, and
// its pictures swapped for the bench's one pixel (the bench has no other sprite).
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace core {

inline nlohmann::json readJson(const std::filesystem::path& p) {
    std::ifstream in(p);
    return nlohmann::json::parse(in);
}

inline void placeholderPictures(nlohmann::json& j) {
    if (j.is_object()) {
        for (auto& [key, value] : j.items()) {
            if (key == "spriteName" || key == "chairEmptySprite")
                value = "harness_pixel";
            else if ((key == "partsSprites" || key == "dogSprites") && value.is_array())
                for (auto& v : value) v = "harness_pixel";
            else
                placeholderPictures(value);
        }
    } else if (j.is_array()) {
        for (auto& v : j) placeholderPictures(v);
    }
}

}  // namespace core
