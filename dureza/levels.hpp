#pragma once
// The kidney game's numbers: the block and blood-power level tables, the level
// of a new block, the incoming queue, EXP payouts, the EXP number format and
// the shop's prices. No scene objects here, so all of it is testable alone.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace dureza {

// One row of block_status: row index = block level.
struct BlockRow {
    int level = 0;
    float life = 1;  // full life of a block at this level
    int money = 0;   // base of the EXP it pays
};

// One row of pressure_status: row L's pressurePower is the tap damage at level L,
// row L + 1's place the base price of buying level L + 1 (negative: in hundreds).
struct PressureRow {
    int level = 0;
    int place = 0;
    float pressurePower = 1;
};

constexpr int maxBlockLevel = 7;
constexpr int maxParameterLevel = 46;

struct LevelTables {
    std::vector<BlockRow> blocks;       // at least maxBlockLevel + 1 rows
    std::vector<PressureRow> pressure;  // at least maxParameterLevel + 1 rows

    // Out-of-range levels are logged and read as level 0.
    const BlockRow& block(int level) const;
    float power(int parameterLevel) const;
};

// The tables the game ships with (the same numbers as data/kidney/levels.json).
LevelTables defaultLevelTables();

// Reads {"block_status": {"sheets": [...]}, "pressure_status": {"sheets": [...]}}; only
// the first sheet of each counts. On any fault it logs the file and the entry and
// returns false with `tables` untouched.
bool loadLevelTables(const std::filesystem::path& file, LevelTables& tables);

// What the level of a new block depends on.
struct LevelContext {
    float sinceTheDayFloat = 0;  // days since the first start
    bool exhibitionBuild = false;
    bool over2030 = false;
    bool isSleep = false;
    int debugBlockLevel = -1;  // -1 in play; else forces that level
};

// Level for a new queue entry or starting block; draws once from engine::random() before day 7.
int blockLevelGet(const LevelContext& context);

struct QueueEntry {
    int color = 0;  // 0..3, or adColor
    int level = 0;
};

// The tube of the next 10 blocks; slot 0 is the front.
class IncomingQueue {
public:
    static constexpr int size = 10;
    static constexpr int adColor = 4;
    using LevelSource = std::function<int()>;

    // All slots anew: a random colour 0..3 and then a level for each.
    void refill(const LevelSource& levelGet);
    // Out-of-range slots are logged and read as slot 0.
    QueueEntry peek(int slot = 0) const;
    // Takes the front; the new back entry is the ad block when `adBlock`, else a random colour.
    QueueEntry take(const LevelSource& levelGet, bool adBlock = false);
    // Entries taken since the tube animation last started; reading clears it.
    int takePending();
    int pending() const { return pending_; }
    // The ad block placement writes a slot directly.
    void set(int slot, QueueEntry entry);

private:
    std::array<QueueEntry, size> slots_{};
    int pending_ = 0;
};

// One exploding block's EXP: `pieces` payments of `piece`.
struct ExpPayout {
    int64_t total = 0;
    int pieces = 3;
    int64_t piece = 0;
};
ExpPayout expPayout(int money);

// Two groups at most, e.g. 1234567 -> "1m234k", 12345 in Japanese -> "1まん2345", 0 -> "".
std::string expShorten(int64_t value, bool japanese);

// A magnification <= 0 or not finite is logged and read as 1.
float checkedPlaceMagnification(float placeMagnification);
// A saved "PARAMETER_LEVELS" outside 0..46 is logged and read as 0.
int checkedParameterLevels(int saved);

// Price of buying level + 1. level must be 0..45; otherwise logged and nothing can pay it.
int64_t blockPlaceGet(const LevelTables& tables, int level, float placeMagnification, bool exhibitionBuild);
// The next level exists and exp covers it.
bool expBuyEnabledCheck(const LevelTables& tables, int parameterLevels, int64_t exp, float placeMagnification,
                        bool exhibitionBuild);
// Nothing bought yet and the first level is affordable.
bool firstBuyHint(const LevelTables& tables, int parameterLevels, int64_t exp, float placeMagnification,
                  bool exhibitionBuild);

}  // namespace dureza
