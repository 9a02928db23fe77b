/*
 * Works out the game's language and region. A command-line override wins; otherwise the first
 * locale SDL reports is used, looked up again on each call.
 */
#include "engine/platform/device.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>

namespace engine {
namespace {
struct Locale {
    std::string language, region;
};

Locale systemLocale() {
    Locale out;
    if (SDL_Locale* list = SDL_GetPreferredLocales()) {
        // SDL may leave either field null, most often the country, so each is tested before it is
        // copied into a string.
        if (list[0].language) out.language = list[0].language;
        if (list[0].country) out.region = list[0].country;
        SDL_free(list);
    }
    return out;
}

std::string lower(std::string s) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
}  // namespace

std::string DeviceInfo::language() const {
    std::string code = languageOverride_.empty() ? systemLocale().language : languageOverride_;
    // "zh_TW" or "zh-Hant" as given on the command line: the language is the first part.
    code = lower(code.substr(0, code.find_first_of("_-")));
    return code.empty() ? "en" : code;
}

std::string DeviceInfo::region() const {
    if (!languageOverride_.empty()) {
        const size_t cut = languageOverride_.find_first_of("_-");
        // "zh_TW" gives "TW", and "ja" gives "" without falling back to the system's region.
        return cut == std::string::npos ? std::string() : languageOverride_.substr(cut + 1);
    }
    return systemLocale().region;
}

}  // namespace engine
