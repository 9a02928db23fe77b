/*
 * Fills the text tables from an optional JSON file and makes them long enough to index by
 * language. ready drives it once: load reads the file, loadText checks it and replaces the tables
 * it names, and padTables then runs over the result, whether the texts came from the file or the
 * scene.
 */
#include "core/text_storage.hpp"

#include <fstream>

#include "engine/json_file.hpp"
#include "engine/log.hpp"
#include "engine/world.hpp"

namespace core {

// The scene fields, the file's keys and the padding all walk this one list, so a new table must be
// entered here to take part in any of them.
const std::vector<textStorage::Named>& textStorage::tables() {
    static const std::vector<Named> list{
        {"firstAlert", &textStorage::firstAlert},
        {"deadInfomation", &textStorage::deadInfomation},
        {"notificationWeaker", &textStorage::notificationWeaker},
        {"notificationDying", &textStorage::notificationDying},
        {"notificationDead", &textStorage::notificationDead},
        {"bloodPower", &textStorage::bloodPower},
        {"firstBuyEnable", &textStorage::firstBuyEnable},
        {"adSelect", &textStorage::adSelect},
        {"endroll", &textStorage::endroll},
        {"trueEndroll", &textStorage::trueEndroll},
    };
    return list;
}

void textStorage::fields(engine::Fields& f) {
    for (const Named& n : tables()) f.add(n.name, n.table);
    f.add("source", &textStorage::source);
}

void textStorage::ready() {
    if (ready_) return;
    // Set before the load, so a failed one is not tried again by the next caller; the scene's own
    // tables are then padded and used.
    ready_ = true;
    if (!source.empty()) load(source);
    padTables();
}

bool textStorage::load(const std::string& path) {
    const std::filesystem::path file = world().dataDirectory() / path;
    std::string error;
    const std::optional<std::string> text = engine::readTextFile(file, error);
    if (!text) {
        engine::logError("textStorage: ", file.string(), ": ", error, "; the scene's texts stay");
        return false;
    }
    return loadText(*text, file.string());
}

bool textStorage::loadText(std::string_view text, const std::string& name) {
    auto fail = [&](const std::string& why) {
        engine::logError("textStorage: ", name, ": ", why, "; the scene's texts stay");
        return false;
    };
    std::string error;
    const std::optional<engine::json> parsed = engine::parseJson(text, error);
    if (!parsed) return fail(error);
    const engine::json& data = *parsed;
    if (!data.is_object()) return fail("expected an object of tables");

    // Everything is checked before anything is taken, so a bad file changes nothing.
    std::vector<std::pair<Table textStorage::*, Table>> found;
    // A file may leave tables out, and those keep the scene's texts, but a single unknown key
    // rejects the whole file.
    for (const auto& [key, value] : data.items()) {
        const Named* named = nullptr;
        for (const Named& n : tables())
            if (key == n.name) named = &n;
        if (!named) return fail("unknown table \"" + key + "\"");
        if (!value.is_array()) return fail("table \"" + key + "\" is not a list of texts");
        Table texts;
        for (const auto& t : value) {
            if (!t.is_string()) return fail("table \"" + key + "\" holds something that is not a text");
            texts.push_back(t.get<std::string>());
        }
        found.emplace_back(named->table, std::move(texts));
    }
    for (auto& [table, texts] : found) this->*table = std::move(texts);
    return true;
}

// Every language index must exist, or a lookup by languageNumber would run off the end.
void textStorage::padTables() {
    for (const Named& n : tables()) {
        Table& t = this->*n.table;
        // A longer table is left whole; one with three texts gets empty strings at indexes 3 and
        // 4.
        if (t.size() >= languageCount) continue;
        engine::logWarning("textStorage: table \"", n.name, "\" has ", t.size(), " of ", languageCount,
                           " languages; the rest are empty");
        t.resize(languageCount);
    }
}

textStorage::Table textStorage::deadInfomationFor(int days) {
    // A caller may come before awake has run, and would otherwise get the texts from before the
    // file was taken.
    ready();
    static const std::string marker = "$DAYS$";
    const std::string value = std::to_string(days);
    // Works on a copy, so the stored notice keeps its markers for a later call with another number
    // of days.
    Table out = deadInfomation;
    // The search resumes behind the inserted digits. With 12 days, "$DAYS$ of $DAYS$" is first
    // matched at 0, searched again from 2, and ends as "12 of 12".
    for (std::string& text : out)
        for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size()))
            text.replace(at, marker.size(), value);
    return out;
}

}  // namespace core
