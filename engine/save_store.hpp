#pragma once
// The game's save: typed key/value slots plus the player's preferences, both
// in one SQLite file (<dir>/save.db) that `sqlite3 save.db` can read at a
// glance. Every set is its own committed transaction, so a crash or kill
// loses at most the write in flight. Every read names its default: a missing
// key, or one stored under another type, gives that default. A save that
// cannot be read is moved aside (never deleted) and a fresh one started.
// Main thread only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "engine/datetime.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SaveStore {
public:
    using WriteObserver = std::function<void(std::string_view key, std::string_view type, std::string_view value)>;

    // Opens (creating) <dir>/save.db, creating dir if needed. A folder or a dangling link
    // in the file's place is moved aside like a broken save. Falls back to an in-memory
    // store, with an error logged, if no file can be used (holding a copy of the save when
    // it can still be read); returns null only if even that fails.
    static std::unique_ptr<SaveStore> open(const std::filesystem::path& dir);
    ~SaveStore();
    SaveStore(const SaveStore&) = delete;
    SaveStore& operator=(const SaveStore&) = delete;

    bool hasKey(const std::string& key) const;
    bool getBool(const std::string& key, bool def) const;
    void setBool(const std::string& key, bool v);
    int getInt(const std::string& key, int def) const;
    void setInt(const std::string& key, int v);
    int64_t getLong(const std::string& key, int64_t def) const;
    void setLong(const std::string& key, int64_t v);
    float getFloat(const std::string& key, float def) const;
    void setFloat(const std::string& key, float v);
    DateTime getDateTime(const std::string& key, DateTime def) const;
    void setDateTime(const std::string& key, DateTime v);
    void deleteKey(const std::string& key);

    // Preferences: their own table, so they never collide with save keys.
    std::string getPrefString(const std::string& key, const std::string& def) const;
    void setPrefString(const std::string& key, const std::string& v);
    int getPrefInt(const std::string& key, int def) const;
    void setPrefInt(const std::string& key, int v);
    bool hasPref(const std::string& key) const;
    // Writes are already durable; kept for callers that expect an explicit save.
    void savePrefs() {}

    // Told of every successful write, save and preference alike, with the type
    // name as stored ("bool", "int", "long", "float", "datetime", "string").
    void setWriteObserver(WriteObserver observer) { observer_ = std::move(observer); }
    // The database file; empty when the store fell back to memory.
    const std::filesystem::path& path() const { return path_; }
    // False when nothing written survives the session (the save fell back to memory).
    bool persistent() const { return !path_.empty(); }

private:
    enum class Attach { Ok, Broken, Unavailable };
    SaveStore() = default;
    // Opens `file`, or takes `opened` (an already open database) instead.
    Attach attach(const std::string& file, std::string& why, sqlite3* opened = nullptr);
    void close();

    template <class T, class Get>
    T read(sqlite3_stmt* st, bool pref, const std::string& key, const char* type, int storage, T def, Get get) const;
    template <class Bind, class Text>
    void write(sqlite3_stmt* st, bool pref, const std::string& key, const char* type, Bind bind, Text text);
    bool exists(sqlite3_stmt* st, const std::string& key) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* getSave_ = nullptr;
    sqlite3_stmt* putSave_ = nullptr;
    sqlite3_stmt* delSave_ = nullptr;
    sqlite3_stmt* getPref_ = nullptr;
    sqlite3_stmt* putPref_ = nullptr;
    std::filesystem::path path_;
    WriteObserver observer_;
    // Keys already warned about for a type mismatch, so a per-frame read does not flood the log.
    mutable std::unordered_set<std::string> warnedSave_, warnedPref_;
};

}  // namespace engine
