#pragma once
// The kidney's 4 x 6 grid as plain data: taps, group damage, the one-group-a-frame
// explosions, the refill from above and the falls. The controller drives it once a
// frame with step() and turns its events into sprites, particles, sounds and EXP.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "dureza/levels.hpp"

namespace dureza {

constexpr int gridRows = 4;
constexpr int gridColumns = 6;
constexpr int gridCells = gridRows * gridColumns;
constexpr float blockEnterY = -22;  // the top edge of row 0: new blocks enter here

struct Cell {
    int row = 0;     // 0..3 from the top
    int column = 0;  // 0..5 from the left
    bool operator==(const Cell&) const = default;
};

bool inGrid(Cell cell);
// Resting local position of a cell inside the kidney panel.
float cellX(int column);
float cellY(int row);

struct CellStatus {
    int x = 0;   // 0 alive, -1 dead or vacated (must be refilled)
    int y = -1;  // colour recorded when the cell got its block
    int z = -1;  // id of the block assigned to the cell
    bool operator==(const CellStatus&) const = default;
};

struct FallRecord {
    int x = -1;     // colour of the block that left this cell in the latest refill move, -1 none
    int64_t y = 0;  // that move's stamp, whole milliseconds of game time
};

struct GridBlock {
    int id = 0;
    int num = 0;  // 0..3 blood colours, 4 ad block, 5 and above unique numbers
    int level = 0;
    float life = 1, maxLife = 1;
    int row = 0, column = 0;
    int alreadyRow = 0;  // the row it left in its current refill move
    std::vector<int> damageList;
    float strageDamage = 0;
    bool isRun = true;  // resting in its cell, tappable
    bool isExplotion = false;
    bool isAlready = false;  // falling as part of a refill move
    bool isFall = false;
    bool isDead = false;  // killed by a tap, its explosion not started yet
    std::array<int, 4> jointStatuses{-1, -1, -1, -1};  // above, right, below, left; -1 hidden
    float y = 0;  // local y; x always follows the column

    // Clocks of the running explosion and fall.
    float explosionLeft = 0;
    enum class FallPhase { Delay, WaitBelow, Move } fallPhase = FallPhase::Delay;
    float fallDelay = 0;
    int waitBelowId = -1;
    float speed = 0;
};

// What the controller acts on. Drained by takeEvents().
struct HurtEvent {
    int id = 0;  // survived a tap: pressed look and new overlay
};
struct GrayToxinEvent {
    int id = 0;
    int count = 0;  // gray particles to throw, at most 3
};
struct BlockExplodedEvent {
    int id = 0;
    Cell cell;              // where it exploded
    int oldNum = 0;         // the colour it exploded with
    int oldLevel = 0;       // the level it exploded at
    float life = 0, maxLife = 1;  // its life then
    int money = 0;          // EXP base of that level
    int toxinParticles = 0; // coloured particles to throw
    int animation = 0;      // explosion state digit 0..2
};
struct GroupExplodedEvent {
    std::vector<int> ids;  // search order
    std::vector<Cell> cells;
};
struct RecreatedEvent {
    int id = 0;  // its explosion ended: it waits above its new cell, about to fall
};
struct LandedEvent {
    int id = 0;  // it came to rest in its cell
};
struct GridEvents {
    std::vector<HurtEvent> hurt;
    std::vector<GrayToxinEvent> grayToxin;
    std::vector<BlockExplodedEvent> blocks;
    std::vector<GroupExplodedEvent> groups;
    std::vector<RecreatedEvent> recreated;
    std::vector<LandedEvent> landed;
};

// Where exploded blocks get their next colour and level, and what a level is worth.
struct BlockSource {
    std::function<QueueEntry()> next;          // front entry of the incoming queue
    std::function<BlockRow(int level)> levelRow;  // full life and EXP base of a level
};

enum class TapKind { Ignored, Damaged, AdPress, SleepPress };

class GridModel {
public:
    explicit GridModel(BlockSource source);

    // The start layout: a random colour 0..3 and levelGet() for every cell; block id = row x 6 + column.
    void start(const std::function<int()>& levelGet);
    // Puts block row x 6 + column into its cell, resting (scene layouts and tests).
    void setBlock(Cell cell, int color, int level);

    float power = 1;        // damage of one tap per block
    bool isBoost = false;   // festival: every tap kills
    bool over2030 = false;  // after the wake-up: level 0, no joints while falling

    // A press on a cell / on a block. Colours 4 and 5+ are handed back for their own press.
    TapKind tap(Cell cell);
    TapKind tapBlock(int id);
    // The pointer slides onto a cell: damages only in festival mode.
    TapKind slide(Cell cell);

    // One frame: explosions and falls advance, then at most one dead group explodes, then joints.
    void step(float dt);

    // A block's colour number and level (level 0 after the wake-up); cell records untouched.
    void setNumber(int id, int num, int level);
    // The block's cell records its current number: statuses (0, num, id) and drawings num.
    void recordCell(int id);
    // Only the drawn number of the block's cell (a sleep block's set-up).
    void recordDrawing(int id);
    // An explosion of one block where it stands, without a refill: 0.3 s, then it re-enters
    // its own cell from above. takeNext: like an exploding group's member, it takes the
    // queue's front entry and reports a BlockExplodedEvent; else it keeps its number.
    void burst(int id, bool takeNext);

    const CellStatus& status(Cell cell) const;
    int drawing(Cell cell) const;
    FallRecord alreadyFalling(Cell cell) const;
    const GridBlock& block(int id) const;
    const std::vector<int>& explosionGroup() const { return explosionGroup_; }
    const std::vector<int>& blockStrage() const { return blockStrage_; }
    double time() const { return time_; }
    GridEvents takeEvents();

private:
    TapKind press(GridBlock& b, bool sliding);
    void myDamage(GridBlock& b);
    void searchGroup(Cell pos, std::vector<int>& list) const;
    void damage(GridBlock& b);
    void damageToxin(GridBlock& b);
    void setColor(GridBlock& b, QueueEntry entry);
    BlockRow row(int level) const;

    void explosionSearch();
    void explosion(Cell pos);
    void explode(GridBlock& b, bool takeNext);
    void nextBlockParent(Cell pos);
    void nextBlock(Cell pos);
    bool holdsBlock(Cell cell) const;
    void endExplosion(GridBlock& b);
    void fall(GridBlock& b);
    void fallStart(GridBlock& b);
    void advanceFall(GridBlock& b, float dt);
    void land(GridBlock& b);
    void groupCheck(GridBlock& b);

    CellStatus& at(Cell c) { return statuses_[static_cast<size_t>(c.row * gridColumns + c.column)]; }
    const CellStatus& at(Cell c) const { return statuses_[static_cast<size_t>(c.row * gridColumns + c.column)]; }
    int& drawingAt(Cell c) { return drawings_[static_cast<size_t>(c.row * gridColumns + c.column)]; }
    int drawingAt(Cell c) const { return drawings_[static_cast<size_t>(c.row * gridColumns + c.column)]; }
    FallRecord& fallingAt(Cell c) { return alreadyFallings_[static_cast<size_t>(c.row * gridColumns + c.column)]; }
    const FallRecord& fallingAt(Cell c) const {
        return alreadyFallings_[static_cast<size_t>(c.row * gridColumns + c.column)];
    }
    GridBlock* blockAt(int id);

    BlockSource source_;
    std::array<GridBlock, gridCells> blocks_{};
    std::array<CellStatus, gridCells> statuses_{};
    std::array<int, gridCells> drawings_{};
    std::array<FallRecord, gridCells> alreadyFallings_{};
    std::vector<int> explosionGroup_;
    std::vector<int> blockStrage_;
    GridEvents events_;
    double time_ = 0;
};

}  // namespace dureza
