/*
 * Loads JSON from text or from a file and reports failure through an error string. readJsonFile()
 * chains readTextFile() and parseJson(), which scans the nesting depth before the library parses.
 * error is written only on failure, so test the returned optional, not the string.
 */
#include "engine/json_file.hpp"

#include <fstream>
#include <sstream>

namespace engine {

namespace {

// Counts brackets outside strings; the parser itself finds every other fault.
bool tooDeep(std::string_view text) {
    // 64 open brackets pass and the 65th is refused. Surplus closing brackets just push the count
    // below zero.
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // A backslash shields the next character, so an escaped quote does not end the string
            // and brackets after it stay uncounted.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

}  // namespace

std::optional<nlohmann::json> parseJson(std::string_view text, std::string& error) {
    if (tooDeep(text)) {
        error = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return std::nullopt;
    }
    // parse_error derives from exception, so its handler has to come first.
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        error = std::string("not valid JSON: ") + e.what();
    } catch (const nlohmann::json::exception& e) {
        // 1e999 and the like: valid syntax, but no double holds it.
        error = std::string("a value cannot be read: ") + e.what();
    }
    return std::nullopt;
}

std::optional<std::string> readTextFile(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    std::ifstream in(file, std::ios::binary);
    if (!in || !std::filesystem::is_regular_file(file, ec)) {
        error = "cannot be read";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file is no error here: it yields an empty string.
    if (in.bad()) {
        error = "cannot be read";
        return std::nullopt;
    }
    return text.str();
}

std::optional<nlohmann::json> readJsonFile(const std::filesystem::path& file, std::string& error) {
    const std::optional<std::string> text = readTextFile(file, error);
    if (!text) return std::nullopt;
    return parseJson(*text, error);
}

}  // namespace engine
