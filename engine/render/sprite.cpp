/*
 * Turns JSON atlas text into sprite pixels and keeps the results in a map by sprite name. Control
 * runs from folder to file to text to single sprite, and the parsing helpers report bad data by
 * throwing AtlasError. The text loader catches that, logs it with the atlas name and returns
 * false. It parses a whole atlas before storing any of it, so a bad atlas leaves the library as it
 * was. When two sprites share a name, the one stored first stays.
 */
#include "engine/render/sprite.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "engine/fields.hpp"
#include "engine/json_file.hpp"
#include "engine/log.hpp"

namespace engine {

namespace {

using json = nlohmann::json;

// What is wrong and where: the loader adds the file.
struct AtlasError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string where(const std::string& sprite, const std::string& key) {
    return "sprite '" + sprite + "': key '" + key + "': ";
}

// A value that is not a string becomes an empty one and so fails the length test, which must come
// before s[0] is read. "#6b4a2b" gives 107, 74, 43 with alpha 255; a fourth pair of digits
// replaces that alpha.
Rgba parseColor(const json& j, const std::string& sprite, const std::string& key) {
    const std::string s = j.is_string() ? j.get<std::string>() : std::string();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#' ||
        s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        throw AtlasError(where(sprite, key) + "expected a colour \"#rrggbb\" or \"#rrggbbaa\", got " + j.dump());
    // stoi cannot throw here, since every character after the '#' is already known to be a hex
    // digit.
    auto hex = [&](size_t at) { return static_cast<uint8_t>(std::stoi(s.substr(at, 2), nullptr, 16)); };
    return {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : uint8_t(255)};
}

// Two numbers; whole and positive when `size`.
Vec2 parsePair(const json& j, const std::string& sprite, const std::string& key, bool size) {
    // Both later branches rely on this test first: get would throw a json type error on a
    // non-number, losing the sprite and key from the message.
    const bool ok = j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number();
    auto within = [&](const json& v) { return std::fabs(v.get<double>()) <= kMaxCoordinate; };  // NaN fails too
    if (ok && !size && within(j[0]) && within(j[1]))
        return {static_cast<float>(j[0].get<double>()), static_cast<float>(j[1].get<double>())};
    // The integer test looks at how the number is written, so [12, 8] passes as a size but [12.0,
    // 8] does not. The upper limit is checked before any image of that size is created.
    if (ok && j[0].is_number_integer() && j[1].is_number_integer() && j[0].get<int64_t>() > 0 &&
        j[1].get<int64_t>() > 0 && j[0].get<int64_t>() <= 4096 && j[1].get<int64_t>() <= 4096)
        return {j[0].get<float>(), j[1].get<float>()};
    throw AtlasError(where(sprite, key) +
                     (size ? "expected [width, height] in whole pixels (1..4096), got " : "expected [x, y], got ") +
                     j.dump());
}

SpriteAsset parseSprite(const std::string& name, const json& j) {
    if (!j.is_object()) throw AtlasError("sprite '" + name + "': expected an object, got " + j.dump());
    // Refusing unknown keys makes a misspelt optional key, such as "pivto", an error instead of a
    // sprite that quietly uses the default pivot.
    for (auto it = j.begin(); it != j.end(); ++it) {
        static const char* known[] = {"size", "pivot", "palette", "rows", "color", "outline"};
        const std::string& key = it.key();
        if (std::find_if(std::begin(known), std::end(known), [&](const char* k) { return key == k; }) ==
            std::end(known))
            throw AtlasError(where(name, key) + "unknown key");
    }
    if (!j.contains("size")) throw AtlasError(where(name, "size") + "missing");
    const Vec2 size = parsePair(j["size"], name, "size", true);
    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    SpriteAsset a;
    a.name = name;
    a.pivot = j.contains("pivot") ? parsePair(j["pivot"], name, "pivot", false) : Vec2{};
    a.pixels = Image(w, h);

    const bool drawn = j.contains("rows"), plain = j.contains("color");
    // Equal flags mean both keys are present or neither is, and both cases are refused.
    if (drawn == plain) throw AtlasError(where(name, "rows") + "give either \"rows\" with a \"palette\" or a \"color\"");
    if (plain) {
        if (j.contains("palette")) throw AtlasError(where(name, "palette") + "a plain-colour sprite has no palette");
        a.pixels.fill(parseColor(j["color"], name, "color"));
        if (j.contains("outline")) {
            const Rgba line = parseColor(j["outline"], name, "outline");
            // The outline replaces the fill on a one-pixel border inside the sprite's size. For a
            // 40 by 30 sprite that is columns 0 and 39 and rows 0 and 29; one only two pixels wide
            // becomes all outline.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (x == 0 || y == 0 || x == w - 1 || y == h - 1) a.pixels.at(x, y) = line;
        }
        return a;
    }

    if (j.contains("outline")) throw AtlasError(where(name, "outline") + "only a plain-colour sprite has an outline");
    Rgba palette[256] = {};  // unknown characters stay marked by `known`
    bool known[256] = {};
    known[uint8_t('.')] = known[uint8_t(' ')] = true;  // transparent
    // Without a palette the rows may use only '.' and ' '. The conditional yields a temporary json
    // value, which the reference keeps alive until the function ends.
    const json& pal = j.contains("palette") ? j["palette"] : json::object();
    if (!pal.is_object()) throw AtlasError(where(name, "palette") + "expected an object, got " + pal.dump());
    for (auto& [key, value] : pal.items()) {
        // The length is in bytes, so a non-ASCII character, several bytes in UTF-8, is refused.
        // Row widths are counted the same way, which keeps one byte equal to one pixel.
        if (key.size() != 1 || key == "." || key == " ")
            throw AtlasError(where(name, "palette") + "'" + key + "' is not a single character other than '.' or ' '");
        palette[uint8_t(key[0])] = parseColor(value, name, "palette." + key);
        known[uint8_t(key[0])] = true;
    }
    const json& rows = j["rows"];
    if (!rows.is_array() || rows.size() != static_cast<size_t>(h))
        throw AtlasError(where(name, "rows") + "expected " + std::to_string(h) + " rows of text");
    for (int y = 0; y < h; ++y) {
        const json& row = rows[static_cast<size_t>(y)];
        if (!row.is_string() || row.get_ref<const std::string&>().size() != static_cast<size_t>(w))
            throw AtlasError(where(name, "rows") + "row " + std::to_string(y) + " is not " + std::to_string(w) +
                             " characters wide");
        const std::string& text = row.get_ref<const std::string&>();
        for (int x = 0; x < w; ++x) {
            // The cast keeps the table index within 0 to 255 where char is signed.
            const auto ch = static_cast<uint8_t>(text[static_cast<size_t>(x)]);
            if (!known[ch])
                throw AtlasError(where(name, "rows") + "row " + std::to_string(y) + ": '" + std::string(1, char(ch)) +
                                 "' is not in the palette");
            a.pixels.at(x, y) = palette[ch];
        }
    }
    return a;
}

}  // namespace

// Subfolders are not searched, and a folder without .json files counts as success. A read error at
// any point ends the loop and is reported before any atlas is loaded.
bool SpriteLibrary::loadDirectory(const std::filesystem::path& dir) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        if (it->path().extension() == ".json") files.push_back(it->path());
    if (ec) {
        logError("sprite atlases: cannot read the folder ", dir.string(), ": ", ec.message());
        return false;
    }
    // Name order, so which of two same-named sprites wins never depends on the file system.
    std::sort(files.begin(), files.end());
    bool ok = true;
    // loadAtlas stands left of && so that one failure does not stop the remaining files from
    // loading.
    for (const auto& f : files) ok = loadAtlas(f) && ok;
    return ok;
}

bool SpriteLibrary::loadAtlas(const std::filesystem::path& file) {
    std::string error;
    const std::optional<std::string> text = readTextFile(file, error);
    if (!text) {
        logError("sprite atlas ", file.string(), ": ", error, "; nothing loaded from it");
        return false;
    }
    return loadAtlasText(*text, file.string());
}

bool SpriteLibrary::loadAtlasText(std::string_view text, const std::string& name) {
    std::vector<SpriteAsset> loaded;
    // Sprites remember only the file name, while the error below logs the name as passed in.
    const std::string atlas = std::filesystem::path(name).filename().string();
    try {
        std::string error;
        const std::optional<json> doc = parseJson(text, error);
        if (!doc) throw AtlasError(error);
        // The contains test must precede the lookup, because operator[] on a const json object
        // requires the key to exist.
        if (!doc->is_object() || !doc->contains("sprites") || !(*doc)["sprites"].is_object())
            throw AtlasError("expected {\"sprites\": {...}}");
        for (auto& [sprite, value] : (*doc)["sprites"].items()) {
            loaded.push_back(parseSprite(sprite, value));
            loaded.back().atlas = atlas;
        }
    } catch (const std::exception& e) {
        // The whole atlas is skipped: half an area's art is worse than a clear gap.
        logError("sprite atlas ", name, ": ", e.what(), "; nothing loaded from it");
        return false;
    }
    bool ok = true;
    for (auto& a : loaded) {
        // The lookup has to come before add, which would make every name found. A duplicate turns
        // the result false, yet the atlas's other sprites are still stored.
        ok = !find(a.name) && ok;
        add(std::move(a));
    }
    return ok;
}

void SpriteLibrary::add(SpriteAsset asset) {
    if (const SpriteAsset* first = find(asset.name)) {
        logError("sprite atlas ", asset.atlas, ": sprite '", asset.name, "' is already defined in ", first->atlas,
                 "; the first is kept");
        return;
    }
    // The name is copied out first because the asset, its name included, is moved away in the next
    // statement.
    std::string name = asset.name;
    sprites_.emplace(std::move(name), std::make_unique<SpriteAsset>(std::move(asset)));
}

// The library keeps ownership. Sprites are never replaced or removed, so a returned pointer stays
// valid as long as the library lives, even when more are added.
const SpriteAsset* SpriteLibrary::find(const std::string& name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : it->second.get();
}

}  // namespace engine
