#pragma once
// Reading the game's JSON data files, one way for every loader: a depth no
// real file comes near is refused before parsing (deep values are copied and
// dumped recursively further on), and every error of the JSON library becomes
// one message.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The deepest shipped file nests 14 levels.
inline constexpr int kMaxJsonDepth = 64;

// The parsed value, or nullopt with the reason in `error` ("not valid JSON: ...",
// "nested deeper than 64 levels", "number out of range ...").
std::optional<nlohmann::json> parseJson(std::string_view text, std::string& error);

// A whole file's text; nullopt ("cannot be read" in error) when it cannot be opened or is no regular file.
std::optional<std::string> readTextFile(const std::filesystem::path& file, std::string& error);

// The same for a file; "cannot be read" when it cannot be opened or is no regular file.
std::optional<nlohmann::json> readJsonFile(const std::filesystem::path& file, std::string& error);

}  // namespace engine
