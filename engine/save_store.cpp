/*
 * Keeps typed key/value pairs in two SQLite tables, save and prefs, through one connection and
 * five cached statements. open picks the backing: the file, a fresh file after a broken one is
 * moved aside, an in-memory copy of a readable save, or an empty in-memory database. attach does
 * the checking, table creation and statement preparation for each of these. After that the typed
 * getters and setters are thin wrappers: read accepts a row when both its type name and its SQLite
 * storage class match, and write stores the pair and then tells the observer. Failures after
 * opening are logged and not thrown, with reads falling back to the caller's default.
 */
#include "engine/save_store.hpp"

#include <sqlite3.h>

#include <charconv>
#include <ctime>
#include <optional>

#include "engine/log.hpp"

namespace engine {
namespace fs = std::filesystem;

namespace {

// Long enough to ride out another process's checkpoint, short enough not to freeze a frame for long.
constexpr int kBusyTimeoutMs = 250;

bool isBrokenCode(int rc) {
    // The low byte of an extended result code is its primary code, so SQLITE_CORRUPT_VTAB (267)
    // becomes SQLITE_CORRUPT (11). Other codes, such as busy or cannot open, say nothing about the
    // content, so they must not get the file moved aside.
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

// Resets a cached statement however the caller leaves.
struct Reset {
    sqlite3_stmt* st;
    ~Reset() {
        // A statement left on a row keeps its read transaction open, which would hold back WAL
        // checkpoints.
        sqlite3_reset(st);
        // Reset alone keeps the bindings, and those point into strings that belong to the caller.
        sqlite3_clear_bindings(st);
    }
};

// SQLITE_STATIC means SQLite does not copy the text, so key must stay alive and unchanged until
// the statement is stepped and its bindings are cleared. Callers declare a Reset first for that.
void bindKey(sqlite3_stmt* st, const std::string& key) {
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
}

// The text must be fetched before the byte count, since fetching may convert the value and change
// its length. The view points into SQLite's memory and ends with the next step, reset or finalize;
// a NULL column gives an empty view.
std::string_view columnText(sqlite3_stmt* st, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return p ? std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(st, col))) : std::string_view();
}

// Always with milliseconds, so the text parses back to the same tick.
std::string dateTimeText(DateTime v) {
    std::string s = v.toString();
    // A text of 19 characters is taken as one without a fraction, so it gets zero milliseconds;
    // longer ones pass unchanged.
    if (s.size() == 19) s += ".000";
    return s;
}

std::string floatText(float v) {
    char buf[32];
    auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    return std::string(buf, end);
}

// Local time to the second, so two calls can return the same stamp; moveAside adds a number when
// the name is taken.
std::string brokenStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Whether something is at p, a link that leads nowhere included.
bool present(const fs::path& p) {
    std::error_code ec;
    // Anything but a clear "not there" (an unreadable folder, say) counts as taken.
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found;
}

// Renames the file and its WAL companions to an unused save.db.broken-<stamp>[.N].
bool moveAside(const fs::path& file, fs::path& moved) {
    // The three files get the same new base name, because SQLite finds a WAL by adding "-wal" to
    // the database's name. Data not yet checkpointed would otherwise be cut off from the moved
    // save.
    static constexpr const char* companions[] = {"", "-wal", "-shm"};
    const std::string base = file.string() + ".broken-" + brokenStamp();
    std::string target = base;
    auto taken = [](const std::string& t) {
        for (const char* c : companions)
            if (present(t + c)) return true;
        return false;
    };
    // The first clash gives base.2, the next base.3. A name counts as taken if the database or
    // either companion exists under it, so no rename lands on an older broken save.
    for (int n = 2; taken(target); ++n) target = base + "." + std::to_string(n);
    moved = target;
    for (const char* c : companions) {
        std::error_code ec;
        fs::path from = file.string() + c;
        // The companions are often absent, which is no failure.
        if (!present(from)) continue;
        fs::rename(from, target + c, ec);
        if (ec) {
            logError("save: could not move ", from, " to ", fs::path(target + c), ": ", ec.message());
            // The database itself is moved first, so if that fails the companions have not been
            // touched.
            return false;
        }
    }
    return true;
}

// An in-memory copy of a save that can be read but not written; null when it cannot be read.
sqlite3* readableCopy(const std::string& file) {
    std::error_code ec;
    // Follows links, and rejects a folder or a missing file before SQLite sees it.
    if (!fs::is_regular_file(file, ec)) return nullptr;
    sqlite3* source = nullptr;
    sqlite3* copy = nullptr;
    bool ok = false;
    // Immutable: nothing is made beside it (no -shm), as the folder may not take it.
    const std::string uri = "file:" + file + "?immutable=1";
    if (sqlite3_open_v2(uri.c_str(), &source, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK &&
        sqlite3_open(":memory:", &copy) == SQLITE_OK) {
        if (sqlite3_backup* b = sqlite3_backup_init(copy, "main", source, "main")) {
            // A step of -1 copies all pages in one go; a result other than SQLITE_DONE, such as
            // busy or a read error, means there is no usable copy.
            ok = sqlite3_backup_step(b, -1) == SQLITE_DONE;
            sqlite3_backup_finish(b);
        }
    }
    // Closed on success and failure alike: a failed open can still leave a connection to free, and
    // closing null does nothing.
    sqlite3_close_v2(source);
    if (!ok) {
        sqlite3_close_v2(copy);
        return nullptr;
    }
    // The caller owns this connection; open hands it to attach.
    return copy;
}

}  // namespace

SaveStore::~SaveStore() { close(); }

// Works on a half-attached store and can be called repeatedly: finalizing or closing null does
// nothing, and each pointer is nulled after use. attach relies on this when it fails, and open
// then reuses the same store for its next attempt.
void SaveStore::close() {
    for (sqlite3_stmt** st : {&getSave_, &putSave_, &delSave_, &getPref_, &putPref_}) {
        sqlite3_finalize(*st);
        *st = nullptr;
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

// Opens `file` and checks it before anything writes to it, so a broken save is
// moved aside with its bytes untouched.
SaveStore::Attach SaveStore::attach(const std::string& file, std::string& why, sqlite3* opened) {
    auto fail = [&](int rc) {
        // The message must be read before close, which frees the connection that holds it.
        why = sqlite3_errmsg(db_);
        close();
        return isBrokenCode(rc) ? Attach::Broken : Attach::Unavailable;
    };
    int rc = SQLITE_OK;
    // From here db_ owns the passed connection, so a failing check closes it and the caller must
    // not.
    if (opened)
        db_ = opened;
    else
        rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // Until the file passes its checks, closing must not checkpoint: that would
    // write into a broken file or delete its WAL before it is moved aside.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // One-shot query: first column of the first row as text (empty if none).
    auto query = [&](const char* sql, const char* table, std::string& out) {
        sqlite3_stmt* st = nullptr;
        int r = sqlite3_prepare_v2(db_, sql, -1, &st, nullptr);
        if (r == SQLITE_OK) {
            if (table) sqlite3_bind_text(st, 1, table, -1, SQLITE_STATIC);
            r = sqlite3_step(st);
            out = r == SQLITE_ROW ? std::string(columnText(st, 0)) : std::string();
            // A row and no row both count as success; the caller tells them apart by whether out
            // is empty.
            if (r == SQLITE_ROW || r == SQLITE_DONE) r = SQLITE_OK;
        }
        sqlite3_finalize(st);
        return r;
    };

    std::string out;
    if ((rc = query("PRAGMA quick_check", nullptr, out)) != SQLITE_OK) return fail(rc);
    // quick_check returns the single row "ok" for a sound file and otherwise describes a problem,
    // so a successful query can still mean a broken save.
    if (out != "ok") {
        close();
        why = "quick_check: " + out;
        return Attach::Broken;
    }
    struct Table {
        const char* name;
        const char* scan;
    };
    for (const Table& t : {Table{"save", "SELECT count(*), sum(length(key) + length(type) + length(value)) FROM save"},
                           Table{"prefs", "SELECT count(*), sum(length(key) + length(type) + length(value)) FROM prefs"}}) {
        // Builds one string from the object's kind and its columns with their primary key
        // position. The expected table gives "table:key1,type0,value0"; a view of that name would
        // start with "view:", and an extra column would lengthen the list. If nothing has that
        // name the kind is NULL, which makes the whole concatenation NULL and out empty.
        if ((rc = query("SELECT (SELECT type FROM sqlite_schema WHERE name = ?1) || ':' ||"
                        " (SELECT group_concat(name || pk, ',') FROM pragma_table_info(?1))",
                        t.name, out)) != SQLITE_OK)
            return fail(rc);
        if (out.empty()) continue;  // not made yet
        if (out != "table:key1,type0,value0") {
            close();
            why = std::string("table ") + t.name + " has the wrong shape (" + out + ")";
            return Attach::Broken;
        }
        // Touch every row: a damaged page shows up here rather than mid-game.
        if ((rc = query(t.scan, nullptr, out)) != SQLITE_OK) return fail(rc);
    }

    // The file has passed, so closing may checkpoint again and fold the WAL into the database.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    if ((rc = query("PRAGMA journal_mode=WAL", nullptr, out)) != SQLITE_OK) return fail(rc);
    // SQLite answers with the mode now in force and may keep the old one without an error. The
    // save still works then, so this is a warning; an in-memory database cannot use WAL and is
    // left out.
    if (file != ":memory:" && out != "wal") logWarning("save: ", file, " is in journal mode '", out, "', not WAL");
    // The value column has no declared type on purpose: SQLite then keeps the storage class as
    // bound, so 1.0 stays a float. With an integer or numeric affinity it could turn into an
    // integer and fail the storage check in read.
    rc = sqlite3_exec(db_,
                      "PRAGMA synchronous=NORMAL;"
                      "CREATE TABLE IF NOT EXISTS save(key TEXT PRIMARY KEY, type TEXT NOT NULL, value);"
                      "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value);",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);

    struct Prep {
        sqlite3_stmt** st;
        const char* sql;
    };
    for (const Prep& p : {
             Prep{&getSave_, "SELECT type, value FROM save WHERE key = ?1"},
             Prep{&putSave_, "INSERT INTO save(key, type, value) VALUES(?1, ?2, ?3)"
                             " ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
             Prep{&delSave_, "DELETE FROM save WHERE key = ?1"},
             Prep{&getPref_, "SELECT type, value FROM prefs WHERE key = ?1"},
             Prep{&putPref_, "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3)"
                             " ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
         }) {
        // The persistent flag tells SQLite that these statements are kept for a long time. If one
        // fails to prepare, fail finalizes those already made.
        rc = sqlite3_prepare_v3(db_, p.sql, -1, SQLITE_PREPARE_PERSISTENT, p.st, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
    }
    return Attach::Ok;
}

std::unique_ptr<SaveStore> SaveStore::open(const fs::path& dir) {
    const fs::path file = dir / "save.db";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) logError("save: could not create ", dir, ": ", ec.message());

    // make_unique cannot reach the private constructor.
    std::unique_ptr<SaveStore> store(new SaveStore());
    std::string why;
    // A folder or a link to nowhere where the file should be can never be opened: like a broken
    // save it goes aside (kept, never deleted) and a fresh save starts in its place.
    const fs::file_status link = fs::symlink_status(file, ec), target = fs::status(file, ec);
    Attach result = Attach::Unavailable;
    if (fs::is_directory(target) || (fs::is_symlink(link) && !fs::exists(target))) {
        result = Attach::Broken;
        why = fs::is_directory(target) ? "it is a folder" : "it is a link to nothing";
    } else {
        result = store->attach(file.string(), why);
    }
    if (result == Attach::Broken) {
        fs::path moved;
        if (moveAside(file, moved)) {
            logError("save: ", file, " cannot be read (", why, "); moved it to ", moved, " and starting a fresh save");
            // One retry, now with nothing in the file's place. If this fails too, the in-memory
            // fallback below takes over.
            result = store->attach(file.string(), why);
        } else {
            why = "broken and could not be moved aside: " + why;
            result = Attach::Unavailable;
        }
    }
    if (result == Attach::Ok) {
        // Set for a real file and left empty for the memory fallbacks, because persistent()
        // reports from it.
        store->path_ = file;
        return store;
    }
    logError("save: cannot use ", file, " (", why, "); keeping the save in memory only - NOTHING will be saved this session");
    // A save that can still be read (in a read-only folder, say) is at least played from.
    if (sqlite3* copy = readableCopy(file.string())) {
        // The copy goes through the same checks as a file, so a damaged one is refused and closed
        // here, and the empty store below is tried next.
        if (store->attach(":memory:", why, copy) == Attach::Ok) {
            logInfo("save: playing from a copy of ", file, " in memory");
            return store;
        }
    }
    if (store->attach(":memory:", why) != Attach::Ok) {
        logError("save: even an in-memory store failed: ", why);
        return nullptr;
    }
    return store;
}

// Looks at presence and not type, so it can be true for a key whose typed getter returns the
// default. A failed read is logged and counts as absent.
bool SaveStore::exists(sqlite3_stmt* st, const std::string& key) const {
    Reset reset{st};
    bindKey(st, key);
    int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) logError("save: reading '", key, "' failed: ", sqlite3_errmsg(db_));
    return rc == SQLITE_ROW;
}

template <class T, class Get>
T SaveStore::read(sqlite3_stmt* st, bool pref, const std::string& key, const char* type, int storage, T def,
                  Get get) const {
    Reset reset{st};
    bindKey(st, key);
    int rc = sqlite3_step(st);
    // A missing key is the normal case and gives the default silently, unlike the error and
    // mismatch cases below.
    if (rc == SQLITE_DONE) return def;
    if (rc != SQLITE_ROW) {
        logError("save: reading '", key, "' failed: ", sqlite3_errmsg(db_));
        return def;
    }
    std::string_view stored = columnText(st, 0);
    std::optional<T> v;
    // The name separates types that share a storage class: bool, int and long are all SQLite
    // integers. A value saved with setInt is therefore not widened by getLong, which gives its
    // default. The storage check catches rows whose value does not fit their type name.
    if (stored == type && sqlite3_column_type(st, 1) == storage) v = get(st);
    if (v) return *v;
    // insert reports true just the first time, so a key is warned about once per table for the
    // life of the store. The row itself is left as it is.
    if ((pref ? warnedPref_ : warnedSave_).insert(key).second)
        logWarning(pref ? "prefs: '" : "save: '", key, "' is stored as ", stored, " (", columnText(st, 1), "), read as ",
                   type, "; using the default");
    return def;
}

template <class Bind, class Text>
void SaveStore::write(sqlite3_stmt* st, bool pref, const std::string& key, const char* type, Bind bind, Text text) {
    {
        // The inner block resets the statement before the observer runs, so an observer that calls
        // back into the store finds it free. The strings bound by bind must live until the block
        // ends.
        Reset reset{st};
        bindKey(st, key);
        sqlite3_bind_text(st, 2, type, -1, SQLITE_STATIC);
        bind(st);
        if (sqlite3_step(st) != SQLITE_DONE) {
            logError(pref ? "prefs: writing '" : "save: writing '", key, "' failed: ", sqlite3_errmsg(db_));
            return;
        }
    }
    // Reached after a successful step, when SQLite has already committed the row. The text is
    // built on demand, so without an observer it costs nothing.
    if (observer_) observer_(key, type, text());
}

bool SaveStore::hasKey(const std::string& key) const { return exists(getSave_, key); }

bool SaveStore::getBool(const std::string& key, bool def) const {
    return read(getSave_, false, key, "bool", SQLITE_INTEGER, def,
                [](sqlite3_stmt* st) { return std::optional<bool>(sqlite3_column_int64(st, 1) != 0); });
}
void SaveStore::setBool(const std::string& key, bool v) {
    write(
        putSave_, false, key, "bool", [&](sqlite3_stmt* st) { sqlite3_bind_int(st, 3, v ? 1 : 0); },
        [&] { return std::string(v ? "true" : "false"); });
}

int SaveStore::getInt(const std::string& key, int def) const {
    return read(getSave_, false, key, "int", SQLITE_INTEGER, def, [](sqlite3_stmt* st) -> std::optional<int> {
        int64_t v = sqlite3_column_int64(st, 1);
        // setInt cannot store such a value, but the file can be edited from outside. 3000000000
        // stored as "int" gives the default and a warning instead of being cut to 32 bits.
        if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
        return static_cast<int>(v);
    });
}
void SaveStore::setInt(const std::string& key, int v) {
    write(
        putSave_, false, key, "int", [&](sqlite3_stmt* st) { sqlite3_bind_int(st, 3, v); },
        [&] { return std::to_string(v); });
}

int64_t SaveStore::getLong(const std::string& key, int64_t def) const {
    return read(getSave_, false, key, "long", SQLITE_INTEGER, def,
                [](sqlite3_stmt* st) { return std::optional<int64_t>(sqlite3_column_int64(st, 1)); });
}
void SaveStore::setLong(const std::string& key, int64_t v) {
    write(
        putSave_, false, key, "long", [&](sqlite3_stmt* st) { sqlite3_bind_int64(st, 3, v); },
        [&] { return std::to_string(v); });
}

float SaveStore::getFloat(const std::string& key, float def) const {
    return read(getSave_, false, key, "float", SQLITE_FLOAT, def, [](sqlite3_stmt* st) {
        // Narrowing loses nothing for values from setFloat, because a double holds each float
        // exactly.
        return std::optional<float>(static_cast<float>(sqlite3_column_double(st, 1)));
    });
}
void SaveStore::setFloat(const std::string& key, float v) {
    // SQLite turns a bound NaN into NULL, which fails the float storage check, so reading it back
    // gives the default.
    write(
        putSave_, false, key, "float", [&](sqlite3_stmt* st) { sqlite3_bind_double(st, 3, static_cast<double>(v)); },
        [&] { return floatText(v); });
}

DateTime SaveStore::getDateTime(const std::string& key, DateTime def) const {
    return read(getSave_, false, key, "datetime", SQLITE_TEXT, def,
                [](sqlite3_stmt* st) { return DateTime::parse(columnText(st, 1)); });
}
void SaveStore::setDateTime(const std::string& key, DateTime v) {
    // Kept in a local because the binding points into it until the step is done, and the observer
    // gets the same text.
    const std::string text = dateTimeText(v);
    write(
        putSave_, false, key, "datetime",
        [&](sqlite3_stmt* st) { sqlite3_bind_text(st, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC); },
        [&] { return text; });
}

// Deleting a missing key is no error, since the step still ends in SQLITE_DONE. The observer is
// not told of deletions.
void SaveStore::deleteKey(const std::string& key) {
    Reset reset{delSave_};
    bindKey(delSave_, key);
    if (sqlite3_step(delSave_) != SQLITE_DONE)
        logError("save: deleting '", key, "' failed: ", sqlite3_errmsg(db_));
}

std::string SaveStore::getPrefString(const std::string& key, const std::string& def) const {
    // The string copies the text out of SQLite's buffer, which the reset at the end of read
    // invalidates.
    return read(getPref_, true, key, "string", SQLITE_TEXT, def,
                [](sqlite3_stmt* st) { return std::optional<std::string>(columnText(st, 1)); });
}
void SaveStore::setPrefString(const std::string& key, const std::string& v) {
    write(
        putPref_, true, key, "string",
        [&](sqlite3_stmt* st) { sqlite3_bind_text(st, 3, v.data(), static_cast<int>(v.size()), SQLITE_STATIC); },
        [&] { return v; });
}

int SaveStore::getPrefInt(const std::string& key, int def) const {
    return read(getPref_, true, key, "int", SQLITE_INTEGER, def, [](sqlite3_stmt* st) -> std::optional<int> {
        int64_t v = sqlite3_column_int64(st, 1);
        // The same range rule as getInt, but a bad value is remembered in warnedPref_, so a save
        // key of the same name still gets its own warning.
        if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
        return static_cast<int>(v);
    });
}
void SaveStore::setPrefInt(const std::string& key, int v) {
    write(
        putPref_, true, key, "int", [&](sqlite3_stmt* st) { sqlite3_bind_int(st, 3, v); },
        [&] { return std::to_string(v); });
}

bool SaveStore::hasPref(const std::string& key) const { return exists(getPref_, key); }

}  // namespace engine
