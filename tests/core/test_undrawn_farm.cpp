// A headless run that draws nothing plays the same game as one that draws every
// frame: the same events in the same frames, the same save.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/random.hpp"
#include "engine/render/render_system.hpp"
#include "engine/save_store.hpp"
#include "engine/trace.hpp"
#include "tests/support/shipped_farm.hpp"

namespace core {
namespace {

// Plays 3600 frames twice from one random seed, once drawing and once not, and expects equal
// traces and equal saves. playMinute gathers both: a trace sink stores each event as a line of
// JSON while the farm runs, and rowsOf reads the save database over its own read-only connection
// while the farm still exists. The sink is set before the farm is built and taken off after it is
// gone, because it writes into the result.
struct Played {
    std::vector<std::string> trace;
    std::vector<std::string> save;  // "table key type value", in key order
    uint64_t drawnFrame = 0;
};

std::vector<std::string> rowsOf(const std::filesystem::path& db) {
    std::vector<std::string> rows;
    sqlite3* h = nullptr;
    // SQLite can hand out a handle even when opening fails, so it is closed on this path too.
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(h);
        return rows;
    }
    for (const char* table : {"save", "prefs"}) {
        // quote() keeps text '1' apart from the number 1, and the ordering makes two saves
        // comparable line by line.
        const std::string sql = std::string("SELECT key, type, quote(value) FROM ") + table + " ORDER BY key";
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) continue;
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string row = table;
            for (int c = 0; c < 3; ++c) {
                const auto* text = sqlite3_column_text(st, c);
                row += ' ';
                row += text ? reinterpret_cast<const char*>(text) : "NULL";
            }
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return rows;
}

Played playMinute(bool drawing) {
    engine::ScopedRandom random{std::make_unique<engine::SeededRandom>(11)};
    Played p;
    engine::trace().setSink([&](const nlohmann::json& line) { p.trace.push_back(line.dump()); });
    {
        ShippedFarm farm(drawing ? "farm-drawn" : "farm-undrawn");
        EXPECT_TRUE(farm.loaded) << farm.log.text();
        farm.platform->renderer->setDrawing(drawing);
        farm.frames(3600);
        p.drawnFrame = farm.platform->renderer->lastDrawnFrame();
        p.save = rowsOf(farm.store->path());
    }
    engine::trace().setSink(nullptr);
    return p;
}

TEST(UndrawnFarm, AnUndrawnMinuteGivesTheDrawnMinutesTraceAndSave) {
    const Played drawn = playMinute(true), undrawn = playMinute(false);
    EXPECT_EQ(drawn.drawnFrame, 3600u);
    EXPECT_EQ(undrawn.drawnFrame, 0u);
    // Without these two checks, a pair of runs that recorded nothing would pass as equal.
    ASSERT_GT(drawn.trace.size(), 10u);
    ASSERT_FALSE(drawn.save.empty());
    EXPECT_EQ(undrawn.trace, drawn.trace);
    EXPECT_EQ(undrawn.save, drawn.save);
}

}  // namespace
}  // namespace core
