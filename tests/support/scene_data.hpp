#pragma once
// Scene data read from the shipped files for the test bench: a JSON file, and
// its pictures swapped for the bench's one pixel (the bench has no other sprite).
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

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

// A shipped part's roots added to one bench scene, pictures swapped; a root hung
// under an earlier object ("parent": its id) becomes that object's child.
inline void addPart(nlohmann::json& objects, nlohmann::json part) {
    placeholderPictures(part);
    for (auto& o : part["objects"]) {
        if (!o.contains("parent")) {
            objects.push_back(o);
            continue;
        }
        const std::string parent = o["parent"];
        o.erase("parent");
        for (auto& root : objects)
            if (root.value("id", "") == parent) root["children"].push_back(o);
    }
}

}  // namespace core
