/*
 * Simulates the kidney's blocks: presses take life from a connected group of one colour, a dead
 * block bursts its whole group, the blocks above drop, and the burst ones come back from above
 * with entries from the queue. Three tables per cell back this up: the status says which block
 * owns the cell, the drawing which colour rests there, and the falling record what just left it. A
 * press only marks deaths; step, meant to run once a frame, then ends explosions, moves falls,
 * starts bursts and sets joints. Results pile up in events_ until takeEvents hands them over.
 */
#include "dureza/grid_model.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/log.hpp"
#include "engine/random.hpp"

namespace dureza {

namespace {

constexpr float fallSpeed = 20;         // units/s at the start of a fall
constexpr float fallAcceleration = 100;  // units/s^2
constexpr float fallDelay = 0.1f;
constexpr float explosionDuration = 0.3f;
constexpr float enteredY = -31;  // a block at or below this has fully entered the kidney

// Only the four blood colours group and join; ad and unique numbers stand alone.
bool groupable(int num) { return num >= 0 && num <= 3; }

// Directions run clockwise from above, the order jointStatuses uses. The result may lie outside
// the grid, so test it with inGrid before reading a cell.
Cell neighbour(Cell c, int direction) {
    switch (direction) {
        case 0: return {c.row - 1, c.column};
        case 1: return {c.row, c.column + 1};
        case 2: return {c.row + 1, c.column};
        default: return {c.row, c.column - 1};
    }
}

// status and block return references, so a bad cell or id needs an object that outlives the call.
const CellStatus outsideStatus{};
const GridBlock noBlock{};

}  // namespace

bool inGrid(Cell cell) { return cell.row >= 0 && cell.row < gridRows && cell.column >= 0 && cell.column < gridColumns; }
float cellX(int column) { return 9.0f * static_cast<float>(column) - 27.0f; }
// Rows count downwards while y shrinks: row 0 rests at -31, row 2 at -49.
float cellY(int row) { return -31.0f - 9.0f * static_cast<float>(row); }

GridModel::GridModel(BlockSource source) : source_(std::move(source)) {
    drawings_.fill(-1);
    for (int r = 0; r < gridRows; ++r)
        for (int c = 0; c < gridColumns; ++c) {
            GridBlock& b = blocks_[static_cast<size_t>(r * gridColumns + c)];
            // The id is fixed here as the index in blocks_. Row and column change when the block
            // is moved; the id does not.
            b.id = r * gridColumns + c;
            b.row = r;
            b.column = c;
            b.y = cellY(r);
        }
}

BlockRow GridModel::row(int level) const {
    if (!source_.levelRow) {
        engine::logError("grid: no level table; level ", level, " counts as life 1");
        return {};
    }
    return source_.levelRow(level);
}

void GridModel::setColor(GridBlock& b, QueueEntry entry) {
    if (entry.color < 0) {
        engine::logWarning("grid: block ", b.id, " got the bad colour ", entry.color, "; colour 0 is used");
        entry.color = 0;
    }
    // A level out of range falls back to 0, not to the nearest valid one. Colours above 3 pass
    // unchanged, because ad and sleep blocks use them.
    if (entry.level < 0 || entry.level > maxBlockLevel) {
        engine::logWarning("grid: block ", b.id, " got the bad level ", entry.level, "; level 0 is used");
        entry.level = 0;
    }
    b.num = entry.color;
    b.level = over2030 ? 0 : entry.level;
}

// Picks the block whose id equals the cell's index, so it fits a grid whose blocks still stand in
// their first cells, as in start.
void GridModel::setBlock(Cell cell, int color, int level) {
    if (!inGrid(cell)) {
        engine::logWarning("grid: no cell (", cell.row, ", ", cell.column, ") to set");
        return;
    }
    GridBlock& b = blocks_[static_cast<size_t>(cell.row * gridColumns + cell.column)];
    setColor(b, {color, level});
    b.life = b.maxLife = row(b.level).life;
    b.row = cell.row;
    b.column = cell.column;
    b.y = cellY(cell.row);
    b.strageDamage = 0;
    at(cell) = {0, b.num, b.id};
    drawingAt(cell) = b.num;
    fallingAt(cell).x = -1;
}

void GridModel::start(const std::function<int()>& levelGet) {
    for (int r = 0; r < gridRows; ++r)
        for (int c = 0; c < gridColumns; ++c) {
            const int color = engine::random().rangeInt(0, 4);
            setBlock({r, c}, color, levelGet ? levelGet() : 0);
        }
}

// Null comes without a warning because -1 is a normal value here, for instance in waitBelowId when
// nothing lies below.
GridBlock* GridModel::blockAt(int id) {
    if (id < 0 || id >= gridCells) return nullptr;
    return &blocks_[static_cast<size_t>(id)];
}

const CellStatus& GridModel::status(Cell cell) const {
    if (inGrid(cell)) return at(cell);
    engine::logWarning("grid: no cell (", cell.row, ", ", cell.column, ")");
    return outsideStatus;
}

int GridModel::drawing(Cell cell) const {
    if (inGrid(cell)) return drawingAt(cell);
    engine::logWarning("grid: no cell (", cell.row, ", ", cell.column, ")");
    return -1;
}

FallRecord GridModel::alreadyFalling(Cell cell) const {
    if (inGrid(cell)) return fallingAt(cell);
    engine::logWarning("grid: no cell (", cell.row, ", ", cell.column, ")");
    return {};
}

const GridBlock& GridModel::block(int id) const {
    if (id >= 0 && id < gridCells) return blocks_[static_cast<size_t>(id)];
    engine::logWarning("grid: no block ", id);
    return noBlock;
}

// Leaves an empty record behind, so an event is delivered once.
GridEvents GridModel::takeEvents() { return std::exchange(events_, {}); }

// ---- taps ----

TapKind GridModel::tap(Cell cell) {
    if (!inGrid(cell)) {
        engine::logWarning("grid: tap outside the grid at (", cell.row, ", ", cell.column, ")");
        return TapKind::Ignored;
    }
    GridBlock* b = blockAt(at(cell).z);
    // A cell whose block is on its way in has nothing to tap.
    if (!b || b->row != cell.row || b->column != cell.column) return TapKind::Ignored;
    return press(*b, false);
}

TapKind GridModel::tapBlock(int id) {
    GridBlock* b = blockAt(id);
    if (!b) {
        engine::logWarning("grid: tap on the unknown block ", id);
        return TapKind::Ignored;
    }
    return press(*b, false);
}

TapKind GridModel::slide(Cell cell) {
    if (!inGrid(cell)) {
        engine::logWarning("grid: slide outside the grid at (", cell.row, ", ", cell.column, ")");
        return TapKind::Ignored;
    }
    GridBlock* b = blockAt(at(cell).z);
    if (!b || b->row != cell.row || b->column != cell.column) return TapKind::Ignored;
    return press(*b, true);
}

// Exploding or moving blocks ignore presses, and sliding counts only during a boost. Ad and sleep
// blocks are merely reported on a tap; the caller runs their effects.
TapKind GridModel::press(GridBlock& b, bool sliding) {
    if (b.isExplotion || !b.isRun) return TapKind::Ignored;
    if (sliding) {
        if (!isBoost) return TapKind::Ignored;
        myDamage(b);
        return TapKind::Damaged;
    }
    if (groupable(b.num)) {
        myDamage(b);
        return TapKind::Damaged;
    }
    return b.num == IncomingQueue::adColor ? TapKind::AdPress : TapKind::SleepPress;
}

void GridModel::myDamage(GridBlock& b) {
    b.damageList.clear();
    searchGroup({b.row, b.column}, b.damageList);
    const std::vector<int> list = b.damageList;
    for (int id : list)
        if (GridBlock* member = blockAt(id)) damage(*member);
}

// Depth first over the 4-connected cells of the same drawn colour; moving cells draw -1 and never join.
void GridModel::searchGroup(Cell pos, std::vector<int>& list) const {
    // The start goes in before the colour test, so an ad or sleep block yields a list of just
    // itself. Listing a block before visiting its neighbours also keeps the recursion from going
    // round in circles.
    list.push_back(at(pos).z);
    const int color = drawingAt(pos);
    if (!groupable(color)) return;
    const Cell around[4] = {{pos.row + 1, pos.column}, {pos.row - 1, pos.column}, {pos.row, pos.column + 1},
                            {pos.row, pos.column - 1}};
    for (Cell n : around) {
        if (!inGrid(n) || drawingAt(n) != color) continue;
        if (std::find(list.begin(), list.end(), at(n).z) != list.end()) continue;
        searchGroup(n, list);
    }
}

void GridModel::damage(GridBlock& b) {
    if (!groupable(b.num)) return;
    if (isBoost) {
        b.life = 0;
    } else {
        b.life -= power;
        if (b.life > 0) {
            events_.hurt.push_back({b.id});
            damageToxin(b);
            return;
        }
    }
    // Death is only marked here. The -1 is what explosionSearch looks for in the next step; the
    // drawn colour stays, so the block still links its group.
    b.isDead = true;
    at({b.row, b.column}).x = -1;
}

// Damage is saved up and paid out in tenths of the full life. With maxLife 50 and power 12 the
// unit is 5: two particles come out and 2 is carried over. With power 20, four units are used up
// but the event asks for only three.
void GridModel::damageToxin(GridBlock& b) {
    b.strageDamage += power;
    const float unit = b.maxLife / 10;
    if (unit <= 0 || b.strageDamage < unit) return;
    const int n = static_cast<int>(std::floor(b.strageDamage / unit));
    b.strageDamage -= static_cast<float>(n) * unit;
    events_.grayToxin.push_back({b.id, std::min(3, n)});
}

// ---- explosions and refill ----

void GridModel::step(float dt) {
    // Written as a negated test so that NaN is caught along with negative times.
    if (!(dt >= 0)) {
        engine::logWarning("grid: frame time ", dt, " read as 0");
        dt = 0;
    }
    time_ += dt;
    // Falls started during this frame wait for the next one, as their routines would.
    std::vector<int> falling;
    for (const GridBlock& b : blocks_)
        if (b.isFall) falling.push_back(b.id);
    for (GridBlock& b : blocks_) {
        if (!b.isExplotion) continue;
        b.explosionLeft -= dt;
        if (b.explosionLeft <= 0) endExplosion(b);
    }
    for (int id : falling) advanceFall(blocks_[static_cast<size_t>(id)], dt);
    // Searching after the falls lets a dead block that landed in this step burst at once. Joints
    // come last because they read cells that landings and bursts have just changed.
    explosionSearch();
    for (GridBlock& b : blocks_) groupCheck(b);
}

// A cell still holding a block: alive, or dead and resting there until its own explosion.
bool GridModel::holdsBlock(Cell cell) const {
    const CellStatus& s = at(cell);
    if (s.x != -1) return true;
    if (s.z < 0 || s.z >= gridCells) return false;
    const GridBlock& b = blocks_[static_cast<size_t>(s.z)];
    return b.isDead && b.row == cell.row && b.column == cell.column;
}

// Scans from the bottom right and starts one group at most per step, so two separate dead groups
// burst in successive steps.
void GridModel::explosionSearch() {
    for (int r = gridRows - 1; r >= 0; --r)
        for (int c = gridColumns - 1; c >= 0; --c) {
            const CellStatus& s = at({r, c});
            if (s.x != -1 || s.z < 0 || s.z >= gridCells) continue;
            const GridBlock& b = blocks_[static_cast<size_t>(s.z)];
            // A dead block moved by another group's refill explodes once it has landed.
            if (!b.isDead || !b.isRun || b.row != r || b.column != c) continue;
            explosion({r, c});
            return;
        }
}

// The whole connected group bursts, members with life left included. Clearing x for each member
// before the refill matters: holdsBlock must find these cells empty, or burst blocks would be
// moved down as survivors.
void GridModel::explosion(Cell pos) {
    explosionGroup_.clear();
    searchGroup(pos, explosionGroup_);
    GroupExplodedEvent group;
    for (int id : explosionGroup_) {
        GridBlock& b = blocks_[static_cast<size_t>(id)];
        blockStrage_.push_back(id);
        at({b.row, b.column}).x = -1;
        group.ids.push_back(id);
        group.cells.push_back({b.row, b.column});

        explode(b, true);
    }
    events_.groups.push_back(std::move(group));

    // Lowest member per column, picked before any refill moves the blocks.
    std::vector<Cell> lowest;
    for (int id : explosionGroup_) {
        const GridBlock& b = blocks_[static_cast<size_t>(id)];
        const bool isLowest = std::none_of(explosionGroup_.begin(), explosionGroup_.end(), [&](int other) {
            const GridBlock& o = blocks_[static_cast<size_t>(other)];
            return o.column == b.column && o.row > b.row;
        });
        if (isLowest) lowest.push_back({b.row, b.column});
    }
    for (Cell c : lowest) nextBlockParent(c);
}

// The explosion's first step for one block: what it was, then its new number from the queue.
void GridModel::explode(GridBlock& b, bool takeNext) {
    BlockExplodedEvent e;
    e.id = b.id;
    e.cell = {b.row, b.column};
    e.oldNum = b.num;
    e.oldLevel = b.level;
    e.life = b.life;
    e.maxLife = b.maxLife;
    e.money = row(b.level).money;
    // At level 2 this gives 7 particles, or 3 during a boost.
    e.toxinParticles = isBoost ? b.level + 1 : 2 * b.level + 3;
    if (takeNext) {
        QueueEntry next{};
        if (source_.next)
            next = source_.next();
        else
            engine::logError("grid: no incoming queue; block ", b.id, " comes back as colour 0");
        // Comes after the event was filled in, since the event must carry the old colour, level
        // and money.
        setColor(b, next);
    }
    e.animation = engine::random().rangeInt(0, 3);
    b.isDead = false;
    b.isExplotion = true;
    b.explosionLeft = explosionDuration;
    if (takeNext) events_.blocks.push_back(e);
}

// Works upwards from the lowest burst cell. With rows 2 and 3 burst, row 3 takes the block of row
// 1, row 2 that of row 0, and rows 1 and 0 get burst blocks from blockStrage_.
void GridModel::nextBlockParent(Cell pos) {
    for (int n = pos.row; n >= 0; --n) nextBlock({n, pos.column});
}

void GridModel::nextBlock(Cell pos) {
    drawingAt(pos) = -1;
    if (GridBlock* leaving = blockAt(at(pos).z)) leaving->isRun = false;
    for (int n = pos.row - 1; n >= 0; --n) {
        const Cell from{n, pos.column};
        if (!holdsBlock(from)) continue;
        GridBlock& moved = blocks_[static_cast<size_t>(at(from).z)];
        at(pos) = at(from);
        // Only x is cleared. The id in z stays, so when nextBlock reaches this row it still finds
        // the mover and clears its isRun.
        at(from).x = -1;
        moved.row = pos.row;
        moved.column = pos.column;
        moved.alreadyRow = n;
        // Keeps the colour that left and the model time in milliseconds. Blocks moved by the same
        // burst share that time, which groupCheck compares.
        fallingAt(from) = {at(from).y, static_cast<int64_t>(std::floor(time_ * 1000))};
        fall(moved);
        return;
    }
    if (blockStrage_.empty()) {
        // Every vacated cell has its exploded block; this only guards against a broken grid.
        engine::logError("grid: no exploded block left for cell (", pos.row, ", ", pos.column, ")");
        return;
    }
    GridBlock& entering = blocks_[static_cast<size_t>(blockStrage_.front())];
    // Taken in burst order. The block owns its new cell at once, though it is still exploding and
    // only drops in after endExplosion.
    blockStrage_.erase(blockStrage_.begin());
    entering.row = pos.row;
    entering.column = pos.column;
    at(pos) = {0, entering.num, entering.id};
}

void GridModel::endExplosion(GridBlock& b) {
    // Must be cleared before fallStart, which refuses exploding blocks.
    b.isExplotion = false;
    b.y = blockEnterY;
    b.strageDamage = 0;
    b.life = b.maxLife = row(b.level).life;
    fallStart(b);
    events_.recreated.push_back({b.id});
}

void GridModel::fall(GridBlock& b) {
    b.isAlready = true;
    fallStart(b);
}

// A block moved again in mid-fall keeps its speed and phase; advanceFall reads its row afresh and
// carries it on to the lower cell.
void GridModel::fallStart(GridBlock& b) {
    // An exploding block is still drawn where it burst; it starts falling when it re-enters.
    if (b.isFall || b.isExplotion) return;
    b.isFall = true;
    b.fallPhase = GridBlock::FallPhase::Delay;
    b.fallDelay = fallDelay;
    b.speed = fallSpeed;
}

void GridModel::advanceFall(GridBlock& b, float dt) {
    if (b.fallPhase == GridBlock::FallPhase::Delay) {
        b.fallDelay -= dt;
        if (b.fallDelay > 0) return;
        b.fallPhase = GridBlock::FallPhase::WaitBelow;
        b.waitBelowId = b.row < gridRows - 1 ? at({b.row + 1, b.column}).z : -1;
    }
    if (b.fallPhase == GridBlock::FallPhase::WaitBelow) {
        // Stacked new blocks enter one after another.
        if (const GridBlock* below = blockAt(b.waitBelowId); below && below->y > enteredY) return;
        b.fallPhase = GridBlock::FallPhase::Move;
    }
    // With steps of 0.02 s the block drops 0.4 units, then 0.44, as its speed grows from 20 to 22.
    // Overshoot is corrected by land.
    b.y -= b.speed * dt;
    b.speed += fallAcceleration * dt;
    if (b.y <= cellY(b.row)) land(b);
}

// Writing the drawn colour lets the block group again, and isRun makes it open to presses.
// Clearing the falling record ends the joints that blocks still in motion had with it.
void GridModel::land(GridBlock& b) {
    b.y = cellY(b.row);
    drawingAt({b.row, b.column}) = b.num;
    if (b.isAlready) fallingAt({b.alreadyRow, b.column}).x = -1;
    b.isRun = true;
    b.isAlready = false;
    b.isFall = false;
    events_.landed.push_back({b.id});
}

void GridModel::groupCheck(GridBlock& b) {
    // A block moved by a refill is compared from the cell it left, so partners that drop together
    // keep their joints on the way down.
    const Cell own{b.isAlready ? b.alreadyRow : b.row, b.column};
    for (int d = 0; d < 4; ++d) {
        const Cell n = neighbour(own, d);
        bool show = false;
        if ((!b.isFall || b.isAlready) && inGrid(n) && groupable(b.num)) {
            const int v = b.isAlready ? fallingAt(n).x : drawingAt(n);
            if (v == b.num) {
                // Falling blocks stay joined only to partners that left their cells in the same move.
                show = !b.isAlready || (fallingAt(own).y == fallingAt(n).y && !isBoost && !over2030);
            }
        }
        b.jointStatuses[static_cast<size_t>(d)] = show ? b.num : -1;
    }
}

}  // namespace dureza

namespace dureza {

// Changes the block alone. Until recordCell or recordDrawing runs, or the block lands, its cell
// keeps the old drawn colour and groups by it.
void GridModel::setNumber(int id, int num, int level) {
    if (GridBlock* b = blockAt(id))
        setColor(*b, {num, level});
    else
        engine::logWarning("grid: no block ", id, " to change");
}

void GridModel::recordCell(int id) {
    GridBlock* b = blockAt(id);
    if (!b) return engine::logWarning("grid: no block ", id, " to record");
    // The 0 in x also wipes a death mark, so the cell counts as holding a block again.
    at({b->row, b->column}) = {0, b->num, b->id};
    drawingAt({b->row, b->column}) = b->num;
}

void GridModel::recordDrawing(int id) {
    GridBlock* b = blockAt(id);
    if (!b) return engine::logWarning("grid: no block ", id, " to record");
    drawingAt({b->row, b->column}) = b->num;
}

// Bursts one block without a refill: it keeps its cell and drops back into it after 0.3 s. With
// takeNext false it keeps its number and sends no explosion event, so the caller has to show the
// burst itself.
void GridModel::burst(int id, bool takeNext) {
    GridBlock* b = blockAt(id);
    if (!b) return engine::logWarning("grid: no block ", id, " to burst");
    if (b->isExplotion) return;  // one burst at a time
    // Nobody taps it until it has landed in its cell again.
    b->isRun = false;
    explode(*b, takeNext);
}

}  // namespace dureza
