/*
 * Supplies the numbers that blocks and the shop run on. The tables come from the built-in set or
 * from a JSON file, which Reader checks row by row into a scratch copy, and the lookups and prices
 * then index them by level. A new block begins with blockLevelGet, which turns elapsed days into a
 * level; IncomingQueue keeps such levels beside random colours, handing out the front while it
 * fills the back, and expPayout turns an EXP base into payments. Random results share
 * engine::random(), so the order of draws is part of the behaviour.
 */
#include "dureza/levels.hpp"

#include <cmath>
#include <fstream>
#include <limits>
#include <optional>

#include "engine/json_file.hpp"
#include "engine/log.hpp"
#include "engine/mathutil.hpp"
#include "engine/random.hpp"
#include <nlohmann/json.hpp>

namespace dureza {

namespace {

// Stands for "no price": a balance can match it only at the very top of int64_t, so the plain exp
// >= price comparisons need no separate error case.
constexpr int64_t unaffordable = std::numeric_limits<int64_t>::max();

// LevelTables::block returns a reference, so the row used for an empty table needs static
// lifetime. It has life 1 and pays nothing.
const BlockRow fallbackBlock{};

// The animation toolkit's random(x): 10001 equal steps from 0 to x.
float randomUpTo(float x) { return static_cast<float>(engine::random().rangeInt(0, 10001)) / 10000.0f * x; }

// The upper bound of rangeInt is excluded: this gives 0..3 and never 4, the ad block's colour.
int randomColor() { return engine::random().rangeInt(0, 4); }

}  // namespace

// The reference points into the blocks vector, so it holds only until the tables are replaced or
// changed; copy the row to keep it longer.
const BlockRow& LevelTables::block(int level) const {
    if (level >= 0 && level < static_cast<int>(blocks.size())) return blocks[static_cast<size_t>(level)];
    engine::logWarning("levels: block level ", level, " is not in the table; level 0 is used");
    return blocks.empty() ? fallbackBlock : blocks.front();
}

float LevelTables::power(int parameterLevel) const {
    if (parameterLevel >= 0 && parameterLevel < static_cast<int>(pressure.size()))
        return pressure[static_cast<size_t>(parameterLevel)].pressurePower;
    engine::logWarning("levels: blood-power level ", parameterLevel, " is not in the table; level 0 is used");
    return pressure.empty() ? 1.0f : pressure.front().pressurePower;
}

// Rows are found by position, not by their level field, so a row must stand at the index of its
// level. For pressure, row 1's place 30 prices the step from level 0 to level 1, while its 1.1 is
// the tap power once there.
LevelTables defaultLevelTables() {
    LevelTables t;
    t.blocks = {{0, 3, 10},  {1, 5, 20},   {2, 8, 40},   {3, 13, 80},
                {4, 21, 160}, {5, 34, 320}, {6, 55, 640}, {7, 89, 1280}};
    // Prices grow by a quarter a level, power by a tenth: level 46 hits about 80 times as hard.
    t.pressure = {{0, 0, 1.0f},          {1, 30, 1.1f},         {2, 38, 1.2f},         {3, 47, 1.3f},
                  {4, 59, 1.5f},         {5, 73, 1.6f},         {6, 92, 1.8f},         {7, 110, 1.9f},
                  {8, 140, 2.1f},        {9, 180, 2.4f},        {10, 220, 2.6f},       {11, 280, 2.9f},
                  {12, 350, 3.1f},       {13, 440, 3.5f},       {14, 550, 3.8f},       {15, 680, 4.2f},
                  {16, 850, 4.6f},       {17, 1100, 5.1f},      {18, 1300, 5.6f},      {19, 1700, 6.1f},
                  {20, 2100, 6.7f},      {21, 2600, 7.4f},      {22, 3300, 8.1f},      {23, 4100, 9.0f},
                  {24, 5100, 9.8f},      {25, 6400, 10.8f},     {26, 7900, 11.9f},     {27, 9900, 13.1f},
                  {28, 12000, 14.4f},    {29, 16000, 15.9f},    {30, 19000, 17.4f},    {31, 24000, 19.2f},
                  {32, 30000, 21.1f},    {33, 38000, 23.2f},    {34, 47000, 25.5f},    {35, 59000, 28.1f},
                  {36, 74000, 30.9f},    {37, 92000, 34.0f},    {38, 120000, 37.4f},   {39, 140000, 41.1f},
                  {40, 180000, 45.3f},   {41, 230000, 49.8f},   {42, 280000, 54.8f},   {43, 350000, 60.2f},
                  {44, 440000, 66.3f},   {45, 550000, 72.9f},   {46, 690000, 80.2f}};
    return t;
}

namespace {

using nlohmann::json;

// Why a file cannot be used, if it cannot; everything is read before anything is kept.
struct Reader {
    // Reading stops at the first fault, so this describes that one alone.
    std::string error;

    // Returns false so that a bool caller can record the reason and leave in one statement;
    // callers returning a pointer or an optional follow it with their own empty value.
    bool fail(const std::string& why) {
        error = why;
        return false;
    }

    // The result points into data, so the parsed document must outlive its use. An empty row list
    // passes here and is caught by the row counts in read.
    const json* firstSheetList(const json& data, const char* table) {
        const std::string name = table;
        auto t = data.find(table);
        if (t == data.end() || !t->is_object()) {
            fail("\"" + name + "\" is missing");
            return nullptr;
        }
        auto sheets = t->find("sheets");
        if (sheets == t->end() || !sheets->is_array() || sheets->empty() || !sheets->front().is_object()) {
            fail(name + ": \"sheets\" must be a list of at least one sheet");
            return nullptr;
        }
        const json& sheet = sheets->front();
        auto list = sheet.find("list");
        if (list == sheet.end() || !list->is_array()) {
            fail(name + " sheet 0: \"list\" must be a list of rows");
            return nullptr;
        }
        return &*list;
    }

    // A number written with a decimal point, such as 3.0, is refused, because the JSON library
    // stores it as a float.
    std::optional<int> integer(const json& row, const std::string& where, const char* key, int64_t lowest) {
        auto v = row.find(key);
        if (v == row.end() || !v->is_number_integer()) {
            fail(where + ": \"" + key + "\" must be a whole number");
            return std::nullopt;
        }
        // A value above INT64_MAX would wrap when read as signed: 18446744073709551615 would turn
        // into -1 and could pass the range test. Capping it makes that test reject it.
        const int64_t i = v->is_number_unsigned() && v->get<uint64_t>() > uint64_t(INT64_MAX) ? INT64_MAX
                                                                                              : v->get<int64_t>();
        if (i < lowest || i > std::numeric_limits<int>::max()) {
            fail(where + ": \"" + key + "\" is out of range");
            return std::nullopt;
        }
        return static_cast<int>(i);
    }

    std::optional<float> positive(const json& row, const std::string& where, const char* key) {
        auto v = row.find(key);
        // A missing key and a value that is no number both become -1, so the single test below
        // refuses them too. Written as !(d > 0), it also catches NaN, and the upper bound keeps
        // the cast to float in range.
        const double d = v != row.end() && v->is_number() ? v->get<double>() : -1.0;
        if (!(d > 0) || d > std::numeric_limits<float>::max()) {
            fail(where + ": \"" + key + "\" must be a number above 0");
            return std::nullopt;
        }
        return static_cast<float>(d);
    }

    // Rows must stand at the index of their level, since the level is the index everywhere else.
    std::optional<int> levelAt(const json& row, const std::string& where, size_t index) {
        if (!row.is_object()) {
            fail(where + " is not an object");
            return std::nullopt;
        }
        // The full int range is let through so that a wrong level gets the more helpful message
        // naming the expected index.
        auto level = integer(row, where, "level", std::numeric_limits<int>::min());
        if (level && *level != static_cast<int>(index)) {
            fail(where + ": \"level\" is " + std::to_string(*level) + ", expected " + std::to_string(index));
            return std::nullopt;
        }
        return level;
    }

    // Appends to out and may leave it half filled on failure, so the caller must pass empty tables
    // that it can throw away.
    bool read(const json& data, LevelTables& out) {
        if (!data.is_object()) return fail("expected an object with block_status and pressure_status");
        const json* blocks = firstSheetList(data, "block_status");
        if (!blocks) return false;
        for (size_t i = 0; i < blocks->size(); ++i) {
            const json& row = (*blocks)[i];
            const std::string where = "block_status row " + std::to_string(i);
            auto level = levelAt(row, where, i);
            if (!level) return false;
            auto life = positive(row, where, "life");
            if (!life) return false;
            auto money = integer(row, where, "money", 0);
            if (!money) return false;
            out.blocks.push_back({*level, *life, *money});
        }
        // Checked after the rows, so a broken row is reported before a short table. At least 8
        // rows are needed for levels 0..7; extra ones are kept.
        if (out.blocks.size() < size_t(maxBlockLevel + 1))
            return fail("block_status has " + std::to_string(out.blocks.size()) + " rows, needs " +
                        std::to_string(maxBlockLevel + 1));

        const json* pressure = firstSheetList(data, "pressure_status");
        if (!pressure) return false;
        for (size_t i = 0; i < pressure->size(); ++i) {
            const json& row = (*pressure)[i];
            const std::string where = "pressure_status row " + std::to_string(i);
            auto level = levelAt(row, where, i);
            if (!level) return false;
            // Unlike money, place has no lower limit, because blockPlaceGet gives negative places
            // a meaning of their own.
            auto place = integer(row, where, "place", std::numeric_limits<int>::min());
            if (!place) return false;
            auto power = positive(row, where, "pressure_power");
            if (!power) return false;
            out.pressure.push_back({*level, *place, *power});
        }
        if (out.pressure.size() < size_t(maxParameterLevel + 1))
            return fail("pressure_status has " + std::to_string(out.pressure.size()) + " rows, needs " +
                        std::to_string(maxParameterLevel + 1));
        return true;
    }
};

}  // namespace

// Rows are collected in a local copy and moved over the old tables once both lists have passed.
// References taken earlier from block() no longer refer to current rows after a success.
bool loadLevelTables(const std::filesystem::path& file, LevelTables& tables) {
    auto fail = [&](const std::string& why) {
        engine::logError("levels: ", file.string(), ": ", why, "; the level tables stay as they were");
        return false;
    };
    std::string error;
    const std::optional<json> data = engine::readJsonFile(file, error);
    if (!data) return fail(error);
    Reader reader;
    LevelTables loaded;
    if (!reader.read(*data, loaded)) return fail(reader.error);
    tables = std::move(loaded);
    return true;
}

int blockLevelGet(const LevelContext& context) {
    double f = context.sinceTheDayFloat;
    // NaN would slip through std::max and fail the f < maxBlockLevel test, giving a new player the
    // highest level.
    if (!std::isfinite(f)) {
        engine::logWarning("levels: days since the first start is ", f, "; day 0 is used");
        f = 0;
    }
    f = std::max(f, 0.0);
    // A showing lasts hours, not days: three days pass for every real one.
    if (context.exhibitionBuild) f *= 3;

    int level = maxBlockLevel;
    if (f < maxBlockLevel) {
        const int d = static_cast<int>(std::floor(f));
        // 0..10000 both included, so even at the very start of a day the chance is 1 in 10001.
        const int r = engine::random().rangeInt(0, 10001);
        level = f - d >= r / 10000.0 ? d + 1 : d;
    }
    // Tested after the draw, so these flags do not change how many random numbers are used. They
    // also win over a forced debug level.
    if (context.over2030 || context.isSleep) return 0;
    if (context.debugBlockLevel == -1) return level;
    if (context.debugBlockLevel < 0 || context.debugBlockLevel > maxBlockLevel) {
        engine::logWarning("levels: debugBlockLevel ", context.debugBlockLevel, " is not a block level; ignored");
        return level;
    }
    return context.debugBlockLevel;
}

// Each slot draws its colour before its level; swapping the two would change the sequence for a
// given seed. The pending count is left as it is.
void IncomingQueue::refill(const LevelSource& levelGet) {
    for (QueueEntry& e : slots_) {
        e.color = randomColor();
        e.level = levelGet ? levelGet() : 0;
    }
}

QueueEntry IncomingQueue::peek(int slot) const {
    if (slot < 0 || slot >= size) {
        engine::logWarning("levels: queue slot ", slot, " does not exist; slot 0 is read");
        slot = 0;
    }
    return slots_[static_cast<size_t>(slot)];
}

// Every entry moves one slot forward, so slot 1 is the next front, and the new entry comes out
// after nine more takes. An ad block skips the colour draw but still gets a level. An empty
// levelGet means level 0.
QueueEntry IncomingQueue::take(const LevelSource& levelGet, bool adBlock) {
    const QueueEntry front = slots_.front();
    for (size_t i = 1; i < slots_.size(); ++i) slots_[i - 1] = slots_[i];
    QueueEntry& back = slots_.back();
    back.color = adBlock ? adColor : randomColor();
    back.level = levelGet ? levelGet() : 0;
    ++pending_;
    return front;
}

int IncomingQueue::takePending() {
    const int n = pending_;
    pending_ = 0;
    return n;
}

// The colour is checked against 0..4, but the level is stored as given, so the caller answers for
// its range.
void IncomingQueue::set(int slot, QueueEntry entry) {
    if (slot < 0 || slot >= size || entry.color < 0 || entry.color > adColor) {
        engine::logWarning("levels: queue slot ", slot, " cannot hold colour ", entry.color, "; left as it was");
        return;
    }
    slots_[static_cast<size_t>(slot)] = entry;
}

// The total lies between 0.9 and 1.1 times money: 100 pays 90 to 110. Negative money counts as 0.
ExpPayout expPayout(int money) {
    const float m = static_cast<float>(std::max(money, 0));
    ExpPayout p;
    p.total = static_cast<int64_t>(engine::roundHalfEven(randomUpTo(0.2f * m) + 0.9f * m));
    // Three, four or five payments: the upper end is reached.
    p.pieces = 3 + engine::random().rangeInt(0, 3);
    // Rounds up so that the payments together never fall short of the total: 100 in 3 pieces gives
    // (100 + 2) / 3 = 34, which pays 102.
    p.piece = (p.total + p.pieces - 1) / p.pieces;
    return p;
}

std::string expShorten(int64_t value, bool japanese) {
    static constexpr int64_t valuesJp[] = {1000000000000, 100000000, 10000, 1};
    static constexpr const char* ketasJp[] = {"ちょう", "おく", "まん", ""};
    static constexpr int64_t valuesEn[] = {1000000000000, 1000000000, 1000000, 1000, 1};
    static constexpr const char* ketasEn[] = {"t", "g", "m", "k", ""};
    const int64_t* values = japanese ? valuesJp : valuesEn;
    const char* const* ketas = japanese ? ketasJp : ketasEn;
    const int count = japanese ? 4 : 5;

    std::string text;
    int groups = 0;
    // Goes from the largest unit down and stops after two groups that are not zero, cutting off
    // the rest without rounding. Empty units are skipped and do not count, so 1000005 becomes
    // "1m5". A negative value leaves the text empty, as 0 does.
    for (int i = 0; i < count && groups < 2; ++i) {
        const int64_t q = value / values[i];
        value %= values[i];
        if (q > 0) {
            text += std::to_string(q) + ketas[i];
            ++groups;
        }
    }
    return text;
}

// A negative factor would flip the sign of a place, which blockPlaceGet reads as a change of unit,
// and zero would make the whole shop free.
float checkedPlaceMagnification(float placeMagnification) {
    if (std::isfinite(placeMagnification) && placeMagnification > 0) return placeMagnification;
    engine::logWarning("levels: placeMagnification ", placeMagnification, " cannot price the shop; 1 is used");
    return 1.0f;
}

// The top level 46 is a valid saved value although there is nothing left to buy from it.
int checkedParameterLevels(int saved) {
    if (saved >= 0 && saved <= maxParameterLevel) return saved;
    engine::logWarning("levels: saved PARAMETER_LEVELS ", saved, " is not 0..", maxParameterLevel, "; 0 is used");
    return 0;
}

// The level passed in is the one already owned, so the price is read one row further on. With the
// built-in table, level 0 at magnification 1.5 costs 30 x 1.5 = 45, or 15 in the exhibition build.
int64_t blockPlaceGet(const LevelTables& tables, int level, float placeMagnification, bool exhibitionBuild) {
    if (level < 0 || level >= maxParameterLevel || level + 1 >= static_cast<int>(tables.pressure.size())) {
        engine::logWarning("levels: no price for buying level ", level + 1);
        return unaffordable;
    }
    // The product is a float, as the prices were tuned with it.
    const float product =
        checkedPlaceMagnification(placeMagnification) * static_cast<float>(tables.pressure[size_t(level + 1)].place);
    // Rounding comes before the hundreds are applied, so a price from a negative place is a
    // multiple of 100: -25000 at magnification 1 costs 2500000.
    const double a = engine::roundHalfEven(product);
    // A negative place counts in hundreds, for prices beyond a 32-bit place.
    const double price = a < 0 ? a * -100.0 : a;
    // Tested as a double, just below the int64_t limit of about 9.22e18, since casting a value out
    // of range is undefined.
    if (price >= 9.2e18) {
        engine::logWarning("levels: the price of level ", level + 1, " does not fit in 64 bits");
        return unaffordable;
    }
    int64_t p = a < 0 ? static_cast<int64_t>(a) * -100 : static_cast<int64_t>(a);
    // Integer division drops the remainder: 38 becomes 12.
    if (exhibitionBuild) p /= 3;
    return p;
}

bool expBuyEnabledCheck(const LevelTables& tables, int parameterLevels, int64_t exp, float placeMagnification,
                        bool exhibitionBuild) {
    // The range is tested first, so a player at level 46 gets a plain false without the warning
    // that blockPlaceGet would log.
    return parameterLevels >= 0 && parameterLevels < maxParameterLevel &&
           exp >= blockPlaceGet(tables, parameterLevels, placeMagnification, exhibitionBuild);
}

bool firstBuyHint(const LevelTables& tables, int parameterLevels, int64_t exp, float placeMagnification,
                  bool exhibitionBuild) {
    // The price is looked up only while nothing has been bought, and then for level 0 even if
    // parameterLevels is negative.
    return parameterLevels <= 0 && exp >= blockPlaceGet(tables, 0, placeMagnification, exhibitionBuild);
}

}  // namespace dureza
