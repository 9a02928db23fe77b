/*
 * Exercises SaveStore on real files in a temporary directory that each test has to itself. The
 * usual path is to write through one store, let it close at the end of a block, open a second on
 * the same directory and compare what comes back. A plain sqlite3 connection looks at the file
 * from outside, plants rows the setters would not write, or holds the write lock. Other tests
 * damage the file, put something else in its place, kill a writing child process or take away
 * write permission, then check what was kept, what was moved aside and what was logged.
 */
#include "engine/save_store.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cfloat>
#include <climits>
#include <fstream>
#include <functional>
#include <iterator>
#include <tuple>
#include <vector>

#include "engine/log.hpp"

namespace engine {
namespace {
namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, with no error raised.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& p, const std::string& bytes) {
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before the function returns. Earlier content is replaced.
    std::ofstream(p, std::ios::binary) << bytes;
}

// A direct connection, to look at the file the way `sqlite3 save.db` would.
class Raw {
public:
    // sqlite3_open creates the file if there is none, which the broken-save cases use to build
    // theirs. The directory must already exist.
    explicit Raw(const fs::path& file) { EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK); }
    ~Raw() { sqlite3_close(db_); }
    // A failed ASSERT only leaves exec, not the test that called it; the failure is recorded and
    // the caller goes on.
    void exec(const std::string& sql) { ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql; }
    // Every row of the result, columns joined with '|'.
    std::vector<std::string> rows(const std::string& sql) {
        std::vector<std::string> out;
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
        // If the prepare failed, `st` is still null: the loop is skipped and finalizing null does
        // nothing, so the result is empty.
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                // sqlite3_column_text returns null for an SQL NULL, which a std::string cannot be
                // built from, so it is spelled out as a word.
                row += (c ? "|" : "") + std::string(t ? t : "NULL");
            }
            out.push_back(row);
        }
        // Must come before the connection closes: sqlite3_close refuses while a statement is still
        // open.
        sqlite3_finalize(st);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

class SaveStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> serial{0};
        // The process id keeps test processes running side by side apart, and the serial does so
        // for tests within one process. The directory is only named here: SaveStore::open creates
        // it, while tests that put files there first must create it themselves.
        dir_ = fs::temp_directory_path() /
               ("farm_save_test_" + std::to_string(getpid()) + "_" + std::to_string(serial++));
        // A process id can come round again, so a directory left by an earlier run is cleared
        // first.
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path file() const { return dir_ / "save.db"; }
    // The caller owns the store, and destroying it closes the file. Tests put it in an inner block
    // when they want a real close before the next open.
    std::unique_ptr<SaveStore> open() {
        auto s = SaveStore::open(dir_);
        EXPECT_NE(s, nullptr);
        return s;
    }
    std::vector<fs::path> brokenFiles() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir_)) {
            std::string name = e.path().filename().string();
            // A moved save may bring its "-wal" and "-shm" companions along; skipping them makes
            // one moved save count as one. The directory must exist, or the iterator throws.
            if (name.starts_with("save.db.broken-") && !name.ends_with("-wal") && !name.ends_with("-shm"))
                out.push_back(e.path());
        }
        return out;
    }
    fs::path dir_;
};

// The milliseconds are not zero, so a store that dropped them would fail the comparisons.
const DateTime kStamp = DateTime::make(2024, 3, 5, 6, 7, 8, 9);

TEST_F(SaveStoreTest, EveryTypeSurvivesReopenExactly) {
    const std::vector<int> ints{0, -1, INT_MIN, INT_MAX};
    // The first value is one above INT_MAX, so cutting to 32 bits would show; the last two are the
    // ends of the range.
    const std::vector<int64_t> longs{int64_t{1} << 31, -(int64_t{1} << 40) - 7, INT64_MIN, INT64_MAX};
    // 1e-45f becomes the smallest float above zero, and -0.0f equals 0.0f under ==, so neither
    // would be checked fully by a comparison with a tolerance.
    const std::vector<float> floats{0.1f, -0.0f, 1e-45f, FLT_MAX, -3.75f, 16777217.0f / 3};
    const std::vector<DateTime> times{kStamp, DateTime::make(2024, 2, 29), DateTime::make(1, 1, 1),
                                      DateTime::make(9999, 12, 31, 23, 59, 59, 999)};
    {
        auto s = open();
        for (size_t i = 0; i < ints.size(); ++i) s->setInt("i" + std::to_string(i), ints[i]);
        for (size_t i = 0; i < longs.size(); ++i) s->setLong("l" + std::to_string(i), longs[i]);
        for (size_t i = 0; i < floats.size(); ++i) s->setFloat("f" + std::to_string(i), floats[i]);
        for (size_t i = 0; i < times.size(); ++i) s->setDateTime("d" + std::to_string(i), times[i]);
        s->setBool("yes", true);
        s->setBool("no", false);
    }
    auto s = open();
    EXPECT_EQ(s->path(), file());
    // The default 42 is not among the stored values, so a lost key cannot pass for a good read.
    for (size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(s->getInt("i" + std::to_string(i), 42), ints[i]);
    for (size_t i = 0; i < longs.size(); ++i) EXPECT_EQ(s->getLong("l" + std::to_string(i), 42), longs[i]);
    for (size_t i = 0; i < floats.size(); ++i)  // bitwise, so -0.0 and the last bit count
        EXPECT_EQ(std::bit_cast<uint32_t>(s->getFloat("f" + std::to_string(i), 42.f)), std::bit_cast<uint32_t>(floats[i]))
            << floats[i];
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_EQ(s->getDateTime("d" + std::to_string(i), DateTime()), times[i]) << times[i].toString();
    EXPECT_TRUE(s->getBool("yes", false));
    EXPECT_FALSE(s->getBool("no", true));
}

TEST_F(SaveStoreTest, FileReadsPlainlyInSqlite) {
    auto s = open();
    s->setBool("b", true);
    s->setInt("i", -5);
    s->setLong("l", 5000000000);
    s->setFloat("f", 0.5f);
    s->setDateTime("d", DateTime::make(2024, 3, 5, 6, 7, 8));
    s->setPrefString("lang", "fr");
    s->setPrefInt("vol", 80);
    // Opened while the store is still open: the rows are visible only because each set has already
    // been committed.
    Raw raw(file());
    // typeof gives SQLite's own storage class beside the store's tag, so a number kept as text
    // would show. 0.5 is exact in binary and prints without stray digits, and the date has its
    // ".000" although no milliseconds were given.
    EXPECT_EQ(raw.rows("SELECT key, type, typeof(value), value FROM save ORDER BY key"),
              (std::vector<std::string>{"b|bool|integer|1", "d|datetime|text|2024-03-05 06:07:08.000",
                                        "f|float|real|0.5", "i|int|integer|-5", "l|long|integer|5000000000"}));
    EXPECT_EQ(raw.rows("SELECT key, type, typeof(value), value FROM prefs ORDER BY key"),
              (std::vector<std::string>{"lang|string|text|fr", "vol|int|integer|80"}));
    // WAL mode is recorded in the database file, so a new connection reports it without having set
    // it.
    EXPECT_EQ(raw.rows("PRAGMA journal_mode"), std::vector<std::string>{"wal"});
}

TEST_F(SaveStoreTest, MissingAndDeletedKeysGiveTheNamedDefault) {
    auto s = open();
    // Run once before the key exists and again after deletion. The defaults differ from zero,
    // false and empty text, so a getter that returned its type's blank value would fail.
    auto expectDefaults = [&] {
        EXPECT_FALSE(s->hasKey("k"));
        EXPECT_TRUE(s->getBool("k", true));
        EXPECT_EQ(s->getInt("k", -7), -7);
        EXPECT_EQ(s->getLong("k", int64_t{1} << 50), int64_t{1} << 50);
        EXPECT_EQ(s->getFloat("k", 2.5f), 2.5f);
        EXPECT_EQ(s->getDateTime("k", kStamp), kStamp);
        EXPECT_EQ(s->getPrefString("k", "dflt"), "dflt");
        EXPECT_EQ(s->getPrefInt("k", 9), 9);
        EXPECT_FALSE(s->hasPref("k"));
    };
    expectDefaults();
    s->setInt("k", 1);
    EXPECT_TRUE(s->hasKey("k"));
    s->deleteKey("k");
    expectDefaults();
    s->deleteKey("never-there");  // harmless
}

// A value stored as one type and read as another gives the default - never a
// silent conversion - and warns once per key however often it is read.
TEST_F(SaveStoreTest, TypeMismatchGivesDefaultAndWarnsOnce) {
    // `readsDefault` answers true when the default came back. Each default differs from what a
    // conversion would give: a stored 1.f read as int would be 1, not 7, and a stored int 1 read
    // as bool would be true, so that case asks with false.
    struct Case {
        const char* name;
        std::function<void(SaveStore&)> store;  // puts something under "k"
        std::function<bool(const SaveStore&)> readsDefault;
    };
    // Writes past the setters, so tag and value can disagree. `value` goes into the SQL as it
    // stands, which is why text values bring their own quotes. The captured pointers are to string
    // literals and stay valid.
    auto rawSave = [this](const char* type, const char* value) {
        return [this, type, value](SaveStore&) {
            Raw(file()).exec(std::string("INSERT OR REPLACE INTO save VALUES('k', '") + type + "', " + value + ")");
        };
    };
    // In the hand-edited rows the tag matches the getter, so only a check of the value itself can
    // refuse them: 5000000000 is a good integer but above INT_MAX, and 2024-02-30 has the right
    // shape but is no day.
    const Case cases[] = {
        {"float read as int", [](SaveStore& s) { s.setFloat("k", 1.f); }, [](const SaveStore& s) { return s.getInt("k", 7) == 7; }},
        {"int read as long", [](SaveStore& s) { s.setInt("k", 1); }, [](const SaveStore& s) { return s.getLong("k", 7) == 7; }},
        {"long read as int", [](SaveStore& s) { s.setLong("k", 1); }, [](const SaveStore& s) { return s.getInt("k", 7) == 7; }},
        {"int read as bool", [](SaveStore& s) { s.setInt("k", 1); }, [](const SaveStore& s) { return !s.getBool("k", false); }},
        {"bool read as int", [](SaveStore& s) { s.setBool("k", true); }, [](const SaveStore& s) { return s.getInt("k", 7) == 7; }},
        {"datetime read as float", [](SaveStore& s) { s.setDateTime("k", kStamp); },
         [](const SaveStore& s) { return s.getFloat("k", 7.f) == 7.f; }},
        {"float read as datetime", [](SaveStore& s) { s.setFloat("k", 1.f); },
         [](const SaveStore& s) { return s.getDateTime("k", kStamp) == kStamp; }},
        {"pref int read as string", [](SaveStore& s) { s.setPrefInt("k", 1); },
         [](const SaveStore& s) { return s.getPrefString("k", "d") == "d"; }},
        {"pref string read as int", [](SaveStore& s) { s.setPrefString("k", "12"); },
         [](const SaveStore& s) { return s.getPrefInt("k", 7) == 7; }},
        // Hand-edited rows whose value does not fit the type they claim.
        {"int tagged, text value", rawSave("int", "'12'"), [](const SaveStore& s) { return s.getInt("k", 7) == 7; }},
        {"int tagged, too big", rawSave("int", "5000000000"), [](const SaveStore& s) { return s.getInt("k", 7) == 7; }},
        {"datetime tagged, not a date", rawSave("datetime", "'2024-02-30 00:00:00.000'"),
         [](const SaveStore& s) { return s.getDateTime("k", kStamp) == kStamp; }},
        {"float tagged, null", rawSave("float", "NULL"), [](const SaveStore& s) { return s.getFloat("k", 7.f) == 7.f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case uses the same key and the warning comes once per key, so each needs a new
        // store and an empty directory.
        fs::remove_all(dir_);
        auto s = open();
        c.store(*s);
        // Captured only after the value is stored, so the count below covers just the reads.
        LogCapture log;
        EXPECT_TRUE(c.readsDefault(*s));
        EXPECT_TRUE(c.readsDefault(*s));
        const std::string& t = log.text();
        size_t warnings = 0;
        // Counts each "warning:" in the log; starting again at `at + 1` keeps the search from
        // finding the same one forever.
        for (size_t at = t.find("warning:"); at != std::string::npos; at = t.find("warning:", at + 1)) ++warnings;
        EXPECT_EQ(warnings, 1u) << t;
        EXPECT_TRUE(log.contains("'k'")) << t;
    }
}

TEST_F(SaveStoreTest, KeysWithAnyCharactersAreKeptApart) {
    // Quotes, an SQL fragment, non-ASCII bytes and the wildcards of LIKE and GLOB: each would
    // break or match too much if keys were pasted into a statement or compared as patterns.
    const std::vector<std::string> keys{"it's",          "\"quoted\"",       "'); DROP TABLE save; --", "",
                                        "spaces in key", "farm/plot[3].crop", "\xc3\xa9t\xc3\xa9",     "%_*?"};
    {
        auto s = open();
        for (size_t i = 0; i < keys.size(); ++i) s->setInt(keys[i], static_cast<int>(i) + 100);
    }
    auto s = open();
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(s->getInt(keys[i], -1), static_cast<int>(i) + 100) << keys[i];
    // Each key has its own number, i + 100, and the row count equals the number of keys, so no two
    // keys fell together and the table is still there.
    EXPECT_EQ(Raw(file()).rows("SELECT count(*) FROM save"), std::vector<std::string>{std::to_string(keys.size())});
}

TEST_F(SaveStoreTest, PrefsAreSeparateFromSaveKeys) {
    {
        auto s = open();
        // The same key in both tables with different values, 80 and 3, so a read from the wrong
        // one would show.
        s->setPrefInt("volume", 80);
        s->setInt("volume", 3);
        s->setPrefString("language", "fr");
        s->savePrefs();
        EXPECT_FALSE(s->hasKey("language"));
        EXPECT_FALSE(s->hasPref("nothing"));
        s->deleteKey("volume");  // only the save key goes
    }
    auto s = open();
    EXPECT_EQ(s->getPrefInt("volume", 0), 80);
    EXPECT_FALSE(s->hasKey("volume"));
    EXPECT_TRUE(s->hasPref("language"));
    EXPECT_EQ(s->getPrefString("language", "en"), "fr");
}

TEST_F(SaveStoreTest, WriteObserverSeesEveryWrite) {
    auto s = open();
    std::vector<std::tuple<std::string, std::string, std::string>> seen;
    s->setWriteObserver([&](std::string_view k, std::string_view t, std::string_view v) {
        // The views are copied into strings because the comparison happens long after the callback
        // has returned.
        seen.emplace_back(std::string(k), std::string(t), std::string(v));
    });
    s->setBool("b", true);
    s->setInt("i", -5);
    s->setLong("l", 5000000000);
    s->setFloat("f", 0.1f);
    s->setDateTime("d", kStamp);
    s->setPrefString("lang", "fr");
    s->setPrefInt("vol", 80);
    using T = std::tuple<std::string, std::string, std::string>;
    // The observer gets text, not raw values: 0.1f arrives as "0.1", not as the longer digits of
    // its exact binary value, and a bool as a word although the file holds 1. Pref writes come
    // through the same callback with nothing to mark them as prefs.
    EXPECT_EQ(seen, (std::vector<T>{{"b", "bool", "true"},
                                    {"i", "int", "-5"},
                                    {"l", "long", "5000000000"},
                                    {"f", "float", "0.1"},
                                    {"d", "datetime", "2024-03-05 06:07:08.009"},
                                    {"lang", "string", "fr"},
                                    {"vol", "int", "80"}}));
}

// Another writer holding the lock makes our write fail: it is logged, not
// thrown, not passed to the observer, and the old value stays.
TEST_F(SaveStoreTest, FailedWriteIsLoggedAndNotReportedAsDone) {
    auto s = open();
    s->setInt("k", 1);
    int observed = 0;
    // Set after the first write, so only the later ones can count.
    s->setWriteObserver([&](std::string_view, std::string_view, std::string_view) { ++observed; });
    Raw other(file());
    // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first write, so the set
    // below meets it for certain.
    other.exec("BEGIN IMMEDIATE");
    {
        LogCapture log;
        EXPECT_NO_THROW(s->setInt("k", 2));
        EXPECT_TRUE(log.contains("error:")) << log.text();
        EXPECT_TRUE(log.contains("'k'")) << log.text();
    }
    EXPECT_EQ(observed, 0);
    EXPECT_EQ(s->getInt("k", 0), 1);
    other.exec("ROLLBACK");
    s->setInt("k", 3);
    // One call for three sets: the first came before the observer, the second failed, and the
    // third went through once the lock was released.
    EXPECT_EQ(observed, 1);
    EXPECT_EQ(s->getInt("k", 0), 3);
}

// Reads one whole int64_t, looping because read may return fewer bytes than asked. False means end
// of pipe or an error; `v` may then be partly overwritten, so callers use it only after true.
bool readFull(int fd, int64_t& v) {
    char* p = reinterpret_cast<char*>(&v);
    size_t got = 0;
    while (got < sizeof v) {
        ssize_t n = read(fd, p + got, sizeof v - got);
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

// The program dies mid-write (SIGKILL); what was committed must be there and
// the file must still be sound.
TEST_F(SaveStoreTest, KilledWriterLeavesCommittedValues) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // From here the child must leave through _exit: returning or calling exit would run the
        // test framework's own ending a second time and could delete the shared directory.
        close(fds[0]);
        auto s = SaveStore::open(dir_);
        if (!s || s->path().empty()) _exit(1);
        // Far more rounds than the parent lets it finish, so the kill lands while it is writing. A
        // full pipe blocks the child, which limits how far it can run ahead.
        for (int64_t i = 1; i < 10'000'000; ++i) {
            s->setLong("counter", i);
            s->setInt("tick", static_cast<int>(i));
            s->setFloat("ratio", static_cast<float>(i) + 0.5f);
            s->setDateTime("when", kStamp + TimeSpan(i));
            s->setBool("even", i % 2 == 0);
            if (write(fds[1], &i, sizeof i) != sizeof i) _exit(2);  // told only after the sets returned
        }
        _exit(0);
    }
    // The parent must drop its copy of the write end. Otherwise the pipe would never report its
    // end after the child dies, and the draining loop would hang.
    close(fds[1]);
    int64_t last = 0, v = 0;
    for (int n = 0; n < 300 && readFull(fds[0], v); ++n) last = v;
    // Rounds reported before the kill may still sit in the pipe. Draining them makes `last` the
    // newest round the child claimed as written.
    kill(pid, SIGKILL);
    while (readFull(fds[0], v)) last = v;
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Death by SIGKILL proves the child was still at work; an exit status of 1 or 2 would mean
    // that its open or its pipe write had failed.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended early, status " << status;
    ASSERT_GT(last, 0);

    EXPECT_EQ(Raw(file()).rows("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    auto s = open();
    const int64_t counter = s->getLong("counter", -1);
    // It may be above `last`, since the child can finish sets of a further round before reporting
    // it.
    EXPECT_GE(counter, last);
    // The kill may land between the sets of one round, so later keys may lag by one.
    const int tick = s->getInt("tick", -1);
    // Killed just after setLong in round 501, the file holds counter 501 and tick 500.
    EXPECT_TRUE(tick == counter || tick == counter - 1) << tick << " vs " << counter;
    const float ratio = s->getFloat("ratio", -1.f);
    // ratio is set after tick, so it belongs to tick's round or the one before: with tick 500 it
    // is 500.5 or 499.5.
    EXPECT_TRUE(ratio == static_cast<float>(tick) + 0.5f || ratio == static_cast<float>(tick) - 0.5f) << ratio;
    EXPECT_GE(s->getDateTime("when", DateTime()), kStamp + TimeSpan(last));
    EXPECT_TRUE(s->hasKey("even"));
    // A killed writer leaves an ordinary save behind, so opening it must not treat it as broken
    // and move it aside.
    EXPECT_TRUE(brokenFiles().empty());
}

// Makes a save.db that cannot be used; returns nothing, the bytes are read back by the test.
struct BrokenCase {
    const char* name;
    // Receives the full path of the save; the directory exists by then.
    std::function<void(const fs::path&)> make;
};

const BrokenCase kBrokenCases[] = {
    {"garbage",
     [](const fs::path& f) {
         std::string junk;
         for (int i = 0; i < 300; ++i) junk += "this is not a database, it is a turnip. ";
         writeBytes(f, junk);
         // The companion file must travel with the save. Left behind, it would lie beside the
         // fresh database under the name SQLite uses for that database's own log.
         writeBytes(f.string() + "-wal", "stale wal bytes");
     }},
    {"wrong schema",
     [](const fs::path& f) {
         Raw raw(f);
         // A perfectly good SQLite file, so opening it succeeds; only its columns show that it is
         // no save.
         raw.exec("CREATE TABLE save(id INTEGER PRIMARY KEY, blob BLOB); INSERT INTO save VALUES(1, x'00ff')");
     }},
    {"damaged page",
     [](const fs::path& f) {
         {
             // The inner block closes the connection, so the file is complete before its bytes are
             // read.
             Raw raw(f);
             raw.exec("PRAGMA page_size=4096; CREATE TABLE save(key TEXT PRIMARY KEY, type TEXT NOT NULL, value)");
             // 2000 rows spread the table over many pages, so there is one to damage beyond the
             // first few.
             raw.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
                      " INSERT INTO save SELECT 'key' || i, 'int', i FROM n");
         }
         std::string bytes = readBytes(f);
         ASSERT_GT(bytes.size(), 4096u * 6);
         // Byte 16384 is the start of the fifth page. The file header and the schema on the first
         // page stay whole, so the database still opens and the damage shows only when that page
         // is read.
         for (size_t i = 4096 * 4; i < 4096 * 4 + 64; ++i) bytes[i] = '\x5a';  // a leaf's header and cell pointers
         writeBytes(f, bytes);
     }},
};

TEST_F(SaveStoreTest, UnreadableSaveIsMovedAsideAndAFreshOneUsed) {
    for (const BrokenCase& c : kBrokenCases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        // The case writes its file before any store has been opened, so nobody else has made the
        // directory yet.
        fs::create_directories(dir_);
        c.make(file());
        // Taken before the store sees the file, to prove that the copy moved aside is the same
        // byte for byte.
        const std::string original = readBytes(file());
        // Also noted before opening, because the fresh store can create a "-wal" of its own under
        // the same name.
        const bool hadWal = fs::exists(file().string() + "-wal");
        const std::string originalWal = hadWal ? readBytes(file().string() + "-wal") : "";
        {
            LogCapture log;
            auto s = open();
            ASSERT_EQ(s->path(), file());
            auto broken = brokenFiles();
            ASSERT_EQ(broken.size(), 1u);
            EXPECT_EQ(readBytes(broken[0]), original);
            if (hadWal) {
                // The companion takes the new name of its save plus "-wal", so the pair can still
                // be opened together.
                EXPECT_EQ(readBytes(broken[0].string() + "-wal"), originalWal);
            }
            EXPECT_TRUE(log.contains("error:")) << log.text();
            // The log must name both the old and the new path, so that a player can find the file
            // again.
            EXPECT_TRUE(log.contains(file().string())) << log.text();
            EXPECT_TRUE(log.contains(broken[0].string())) << log.text();
            EXPECT_FALSE(s->hasKey("counter"));
            s->setInt("counter", 5);
        }
        // The fresh store was closed at the end of the block, so the 5 comes from disk, and this
        // open must not find the replacement broken too.
        EXPECT_EQ(open()->getInt("counter", 0), 5);
    }
}

TEST_F(SaveStoreTest, SecondBrokenSaveDoesNotOverwriteTheFirst) {
    fs::create_directories(dir_);
    writeBytes(file(), std::string(5000, 'A'));
    // The result is dropped, so the store closes at once; only the move it makes matters.
    open();
    // Clears away the fresh save made by the first open, so the second broken one can take its
    // place. The two moves follow within moments, so their names must differ even then.
    fs::remove(file());
    writeBytes(file(), std::string(5000, 'B'));
    open();
    auto broken = brokenFiles();
    ASSERT_EQ(broken.size(), 2u);
    std::vector<std::string> contents{readBytes(broken[0]), readBytes(broken[1])};
    // A directory is listed in no fixed order, so the contents are sorted before comparing.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{std::string(5000, 'A'), std::string(5000, 'B')}));
}

TEST_F(SaveStoreTest, FallsBackToMemoryWhenNoFileCanBeMade) {
    fs::create_directories(dir_);
    // A plain file where a parent folder is needed stops the directory from being made, even for
    // root, whom permissions would not stop.
    writeBytes(dir_ / "not-a-dir", "x");
    LogCapture log;
    auto s = SaveStore::open(dir_ / "not-a-dir" / "saves");
    ASSERT_NE(s, nullptr);
    // An empty path is how a caller can tell that the store lives in memory only.
    EXPECT_TRUE(s->path().empty());
    EXPECT_TRUE(log.contains("memory")) << log.text();
    EXPECT_TRUE(log.contains("error:")) << log.text();
    s->setFloat("f", 0.1f);
    s->setPrefString("lang", "fr");
    EXPECT_EQ(s->getFloat("f", 0.f), 0.1f);
    EXPECT_EQ(s->getPrefString("lang", ""), "fr");
    // The file in the way keeps its content: nothing above the save directory is moved aside.
    EXPECT_EQ(readBytes(dir_ / "not-a-dir"), "x");
}

// What stands where the file should be, and cannot be opened as a save.
struct InTheWay {
    // Becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores; hence no spaces, unlike the names in the broken-save cases.
    const char* name;
    std::function<void(const fs::path& file)> make;
};

class UnusableSavePath : public SaveStoreTest, public ::testing::WithParamInterface<InTheWay> {};

TEST_P(UnusableSavePath, IsMovedAsideAndAFreshSaveKeepsTheProgress) {
    fs::create_directories(dir_);
    GetParam().make(file());
    {
        LogCapture log;
        auto s = open();
        EXPECT_EQ(s->path(), file());
        EXPECT_TRUE(s->persistent());
        ASSERT_EQ(brokenFiles().size(), 1u) << log.text();
        EXPECT_TRUE(log.contains("moved it to")) << log.text();
        // The fallback to memory would also give a working store, so its message must be absent:
        // this obstacle can be moved and progress must reach the disk.
        EXPECT_FALSE(log.contains("memory")) << log.text();
        s->setInt("EXP", 7);
    }
    EXPECT_EQ(open()->getInt("EXP", 0), 7);
}

// The folder has a file inside, so removing it as an empty directory would fail. The link points
// at nothing: a check that follows links reports no file there, although the name is taken.
INSTANTIATE_TEST_SUITE_P(
    Paths, UnusableSavePath,
    ::testing::Values(InTheWay{"AFolder",
                               [](const fs::path& f) {
                                   fs::create_directories(f);
                                   writeBytes(f / "inside", "kept");
                               }},
                      InTheWay{"ADanglingLink", [](const fs::path& f) { fs::create_symlink(f.parent_path() / "gone", f); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveStoreTest, AFolderThatCannotBeWrittenSaysSoAndStillPlaysFromTheSave) {
    {
        auto s = open();
        s->setInt("EXP", 9);
    }
    // Without write permission on the directory nothing can be created or renamed in it, so the
    // save can neither be moved aside nor replaced.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(file(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Root writes anywhere: the check runs as nobody in a child.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: once the user id has been given up, the process may no longer
        // change its group. Status 3 sets a failed switch apart from a failed check.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        LogCapture log;
        auto s = SaveStore::open(dir_);
        // Expectations that fail in the child would not reach the parent's results, so everything
        // is folded into one bool and passed on as the exit status.
        const bool ok = s && !s->persistent() && log.contains("NOTHING will be saved") && s->getInt("EXP", 0) == 9;
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Write permission returns before the assertions, so TearDown can delete the directory even if
    // one of them ends the test early.
    fs::permissions(dir_, fs::perms::owner_all);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(open()->getInt("EXP", 0), 9);  // the save itself untouched
}

}  // namespace
}  // namespace engine
