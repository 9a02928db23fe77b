#pragma once
// Sprites are our own placeholder pixel art, defined in data: one atlas file
// per area of the game under data/sprites/*.json.
//
//   { "sprites": {
//       "dog_idle_0": { "size": [12, 8], "pivot": [6, 0],
//                       "palette": { "b": "#6b4a2b", "w": "#ffffff" },   // "." and " " are transparent
//                       "rows": ["....bb......", ...] },                // top row first
//       "barn": { "size": [40, 30], "pivot": [20, 0], "color": "#a05030", "outline": "#402010" } } }
//
// The pivot is in pixels from the bottom-left corner; one pixel is one world unit.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/mathutil.hpp"
#include "engine/render/image.hpp"

namespace engine {

struct SpriteAsset {
    std::string name;
    std::string atlas;  // the file it came from
    Image pixels;       // width x height, row 0 at the top
    Vec2 pivot;         // pixels from the bottom-left corner
    int width() const { return pixels.width; }
    int height() const { return pixels.height; }
};

class SpriteLibrary {
public:
    // Loads every atlas in dir; bad files give one clear error each (file, sprite, key) and are skipped.
    // Returns false when any atlas had an error.
    bool loadDirectory(const std::filesystem::path& dir);
    bool loadAtlas(const std::filesystem::path& file);
    // One atlas from its text; `name` names it in errors and as the sprites' atlas.
    bool loadAtlasText(std::string_view text, const std::string& name);
    void add(SpriteAsset asset);
    const SpriteAsset* find(const std::string& name) const;  // nullptr when unknown
    size_t size() const { return sprites_.size(); }

private:
    std::map<std::string, std::unique_ptr<SpriteAsset>> sprites_;  // stable addresses
};

}  // namespace engine
