/*
 * Digs a maze one cell at a time, places stairs and monsters, shows it for a while and starts
 * over, while another thread may draw it. The caller resets it once, then keeps calling step,
 * which does one small piece of work and returns how long to wait before the next call. Digging
 * follows a corridor while it can and otherwise takes a waiting cell from the frontier; once both
 * run out, the finishing stages follow. Tiles and monsters are atomic cells shared with drawing,
 * which compares snapshots of them to repaint only what changed.
 */
#include "screens/menu_background.h"

#include <algorithm>

#include "graphics/renderer.h"
#include "screens/screen_links.h"
#include "world/tile_kind.h"

namespace vorrak::screens {

namespace {

using std::chrono::milliseconds;

// Nothing here sleeps: step returns these values and its caller does the waiting.
constexpr milliseconds digPause{100};
constexpr milliseconds stairsPause{500};
constexpr milliseconds afterDownStairsPause{100};
constexpr milliseconds monsterPause{500};
constexpr milliseconds lastMonsterPause{4000};
constexpr milliseconds resetPause{200};

// Rounds up, so a strip narrower than a cell at the right or bottom edge still gets a column or
// row.
int cellsFor(int pixels) {
    if (pixels <= 0) return 0;
    return (pixels + MenuBackground::cellSize - 1) / MenuBackground::cellSize;
}

}  // namespace

MenuBackground::MenuBackground(int screenWidth, int screenHeight, uint64_t seed)
    : columns(cellsFor(screenWidth)), rows(cellsFor(screenHeight)) {
    random.seed(seed);
    size_t const cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    // These three arrays are atomic because drawing reads them while digging writes them; visits
    // and distances serve the digging alone and stay plain.
    backgrounds = std::make_unique<std::atomic<uint8_t>[]>(cells);
    foregrounds = std::make_unique<std::atomic<uint8_t>[]>(cells);
    monsters = std::make_unique<std::atomic<uint16_t>[]>(cells);
    Tile const blank;
    for (size_t i = 0; i < cells; ++i) {
        backgrounds[i] = blank.background;
        foregrounds[i] = blank.foreground;
        monsters[i] = noMonster;
    }
    visits.assign(cells, 0);
    distances.assign(cells, 0);
}

// Keeps off the outer ring: a count of 10 gives 1 to 8. A count of 3 or less gives 1, which lies
// outside a grid one cell wide, so the result needs a grid check.
short MenuBackground::interiorPick(int count) {
    if (count - 2 > 1) return static_cast<short>(random.uniformInt(1, count - 2));
    return 1;
}

void MenuBackground::reset() {
    frontier.clear();
    monsterCount = 0;
    digDirection = Direction(Direction::NONE);
    size_t const cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    for (size_t i = 0; i < cells; ++i) {
        backgrounds[i] = wallKind;
        foregrounds[i] = 0;
        monsters[i] = noMonster;
        visits[i] = 0;
        distances[i] = 0;
    }
    startCell.x = interiorPick(columns);
    startCell.y = interiorPick(rows);
    digger = startCell;
    stairsUpPlaced = false;
    stairsDownPlaced = false;
    downStairsDue = false;
    // The start cell is the only seed; without it the next step would find nothing to dig and go
    // straight to the stairs.
    frontier.insert(startCell);
}

bool MenuBackground::isOpenCell(Position2D<short> cell) const {
    if (!inGrid(cell.x, cell.y)) return false;
    uint8_t const kind = backgrounds[index(cell.x, cell.y)];
    if (kind >= TileKind::backgroundCount) return false;
    return (TileKind::backgroundKinds[kind].getFlags() & TileFlag::BLOCKS_MOVEMENT) == 0;
}

// Reads two atomics one after the other, so a concurrent step may change the cell in between. The
// coordinates must lie inside the grid.
Tile MenuBackground::getCell(int x, int y) const {
    size_t const i = index(x, y);
    return Tile(backgrounds[i], foregrounds[i]);
}

std::optional<uint16_t> MenuBackground::getMonster(int x, int y) const {
    uint16_t const monster = monsters[index(x, y)];
    if (monster == noMonster) return std::nullopt;
    return monster;
}

// A zero result means that no cell was dug and the caller may step again at once.
milliseconds MenuBackground::step() {
    if (frontier.empty() && digDirection.isNone()) return finishStep();

    if (digDirection.isNone()) {
        digger = *frontier.begin();
        frontier.erase(frontier.begin());
        if (!inGrid(digger.x, digger.y)) return milliseconds{0};
        uint8_t& seen = visits[index(digger.x, digger.y)];
        // More than 2 means at least three digs beside this cell while it waited, and it is
        // dropped. Adding 4 below marks a cell as taken; either way its count stays above 2, so
        // dig never queues it again and the frontier runs empty.
        if (seen > 2) return milliseconds{0};
        seen = static_cast<uint8_t>(seen + 4);
    } else {
        // The cell walked into stays in the frontier and may be taken from there later. A second
        // dig then queues nothing new, but still raises the counts of its neighbours.
        digger += digDirection.getOffset();
        digDirection = Direction(Direction::NONE);
    }
    if (!mayDig(digger)) return milliseconds{0};
    dig(digger);
    return digPause;
}

bool MenuBackground::mayDig(Position2D<short> cell) const {
    // A start cell of a grid only one or two cells wide lies outside it.
    if (!inGrid(cell.x, cell.y)) return false;
    int const x = cell.x;
    int const y = cell.y;
    bool const east = isOpen(x + 1, y);
    bool const west = isOpen(x - 1, y);
    bool const north = isOpen(x, y - 1);
    bool const south = isOpen(x, y + 1);
    bool const northEast = isOpen(x + 1, y - 1);
    bool const northWest = isOpen(x - 1, y - 1);
    bool const southEast = isOpen(x + 1, y + 1);
    bool const southWest = isOpen(x - 1, y + 1);
    // A cell entered from one side is dug only while the two diagonal cells on
    // the far side are walls, so corridors never touch.
    if (east && (northWest || southWest)) return false;
    if (west && (northEast || southEast)) return false;
    if (south && (northWest || northEast)) return false;
    if (north && (southWest || southEast)) return false;
    return true;
}

void MenuBackground::dig(Position2D<short> cell) {
    size_t const here = index(cell.x, cell.y);
    backgrounds[here] = floorKind;
    Direction direction(static_cast<uint8_t>(random.uniformInt(0, 3)));
    // A random first direction, then the other three clockwise; the first neighbour newly queued
    // becomes the corridor's next cell.
    for (int turn = 0; turn < 4; ++turn, direction.rotateClockwise()) {
        Position2D<short> const next = cell + direction.getOffset();
        // The outermost ring is never queued, so the maze keeps a closed border.
        if (next.x <= 0 || next.x >= columns - 1 || next.y <= 0 || next.y >= rows - 1) continue;
        size_t const there = index(next.x, next.y);
        uint8_t const before = visits[there];
        visits[there] = static_cast<uint8_t>(before + 1);
        if (before > 2 || frontier.contains(next)) continue;
        frontier.insert(next);
        // Set only when a cell is first queued, so it counts steps along the path that discovered
        // it, with 0 at the start cell.
        distances[there] = distances[here] + 1;
        if (digDirection.isNone()) digDirection = direction;
    }
}

// Runs one stage per call, in the order of the tests: stairs up, a bare pause, stairs down, the
// monsters, then a new maze.
milliseconds MenuBackground::finishStep() {
    if (monsterCount >= monstersPerMaze) {
        reset();
        return resetPause;
    }
    if (!stairsUpPlaced) {
        if (inGrid(startCell.x, startCell.y)) foregrounds[index(startCell.x, startCell.y)] = stairsUpKind;
        stairsUpPlaced = true;
        return stairsPause;
    }
    if (!stairsDownPlaced) {
        // Set one step before the stairs appear: this call only adds a pause, and the next one
        // picks the cell.
        stairsDownPlaced = true;
        downStairsDue = true;
        return stairsPause;
    }
    if (downStairsDue) {
        downStairsDue = false;
        // The first open cell in scan order with the greatest distance; (0, 0)
        // when nothing was dug beyond the start.
        Position2D<short> best{0, 0};
        int bestDistance = 0;
        for (int x = 0; x < columns; ++x) {
            for (int y = 0; y < rows; ++y) {
                // Queued cells that were refused also carry a distance, hence the test for open
                // ones.
                if (!isOpen(x, y) || distances[index(x, y)] <= bestDistance) continue;
                bestDistance = distances[index(x, y)];
                best = {static_cast<short>(x), static_cast<short>(y)};
            }
        }
        if (inGrid(best.x, best.y)) foregrounds[index(best.x, best.y)] = stairsDownKind;
        return afterDownStairsPause;
    }

    // Monsters go only where the draw below can land: the interior range (or
    // column and row 1 of a grid without interior). Without such a free open
    // cell the maze ends now, as after its last monster; the search never spins.
    int const firstX = 1;
    int const lastX = columns - 2 > 1 ? columns - 2 : 1;
    int const firstY = 1;
    int const lastY = rows - 2 > 1 ? rows - 2 : 1;
    int freeCells = 0;
    for (int x = firstX; x <= lastX; ++x) {
        for (int y = firstY; y <= lastY; ++y) {
            if (isOpen(x, y) && monsters[index(x, y)] == noMonster) ++freeCells;
        }
    }
    std::optional<uint16_t> const monster = freeCells > 0 ? randomMenuMonster(random) : std::nullopt;
    if (!monster) {
        // Counts the maze as full, so the next step resets it.
        monsterCount = monstersPerMaze;
        return lastMonsterPause;
    }
    // Draws until a free cell comes up; the count above covered exactly the range interiorPick can
    // return, so one can be hit.
    while (true) {
        short const x = interiorPick(columns);
        short const y = interiorPick(rows);
        if (!isOpen(x, y) || monsters[index(x, y)] != noMonster) continue;
        monsters[index(x, y)] = *monster;
        break;
    }
    ++monsterCount;
    return monsterCount >= monstersPerMaze ? lastMonsterPause : monsterPause;
}

std::vector<uint32_t> MenuBackground::shownCells() const {
    std::vector<uint32_t> shown(static_cast<size_t>(columns) * static_cast<size_t>(rows));
    for (size_t i = 0; i < shown.size(); ++i) shown[i] = shownCell(i);
    return shown;
}

void MenuBackground::drawCells(Renderer& renderer, std::vector<uint32_t> const& shown,
                               std::vector<bool> const* which) const {
    vorrak::graphics::Colour const light{255, 255, 255};
    // The maze in one tile batch, the monsters on top (cells do not overlap).
    renderer.beginTiles();
    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            size_t const i = index(x, y);
            if (which && !(*which)[i]) continue;
            // The low byte is the background, the next the foreground and the upper 16 bits the
            // monster: 0x00020503 is background 3, foreground 5, monster 2.
            Tile(uint8_t(shown[i] & 0xFF), uint8_t(shown[i] >> 8 & 0xFF))
                .draw(renderer, x * cellSize, y * cellSize, cellSize, cellSize, light);
        }
    }
    renderer.endTiles();
    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            size_t const i = index(x, y);
            if (which && !(*which)[i]) continue;
            auto const monster = uint16_t(shown[i] >> 16);
            if (monster == noMonster) continue;
            if (Texture* sprite = monsterSprite(monster)) {
                renderer.drawTexture(sprite, float(x * cellSize), float(y * cellSize), float(cellSize),
                                     float(cellSize), light, 255, 0.0f);
            }
        }
    }
}

void MenuBackground::drawWhole(Renderer& renderer) const { drawCells(renderer, shownCells(), nullptr); }

// Pass kept only while the window still shows the last frame drawn by this method; null repaints
// everything. The areas in redrawn tell the caller where to put its own pictures back on top.
void MenuBackground::draw(Renderer& renderer, std::vector<SDL_Rect> const* kept, std::vector<SDL_Rect>* redrawn) {
    std::vector<uint32_t> shown = shownCells();
    if (redrawn) redrawn->clear();
    if (!kept || drawnCells.size() != shown.size()) {
        drawCells(renderer, shown, nullptr);
        // Keeps the snapshot that was drawn, not a fresh read: a cell changed during drawing then
        // still differs next frame and gets repainted.
        drawnCells = std::move(shown);
        if (redrawn) redrawn->push_back(SDL_Rect{0, 0, renderer.getWidth(), renderer.getHeight()});
        return;
    }
    // The window's picture shows the last frame: the cells that changed since,
    // and those under what was drawn over the maze, are drawn again.
    std::vector<bool> changed(shown.size(), false);
    for (size_t i = 0; i < shown.size(); ++i) changed[i] = shown[i] != drawnCells[i];
    for (SDL_Rect const& area : *kept) {
        if (SDL_RectEmpty(&area)) continue;
        int const left = std::max(0, area.x / cellSize);
        int const top = std::max(0, area.y / cellSize);
        // The minus 1 makes the edge inclusive: an area exactly one cell wide at x 0 touches
        // column 0 alone.
        int const right = std::min(columns - 1, (area.x + area.w - 1) / cellSize);
        int const bottom = std::min(rows - 1, (area.y + area.h - 1) / cellSize);
        for (int x = left; x <= right; ++x)
            for (int y = top; y <= bottom; ++y) changed[index(x, y)] = true;
    }
    drawCells(renderer, shown, &changed);
    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            if (!changed[index(x, y)]) continue;
            ++repaintedCells;
            if (redrawn) redrawn->push_back(SDL_Rect{x * cellSize, y * cellSize, cellSize, cellSize});
        }
    }
    drawnCells = std::move(shown);
}

}  // namespace vorrak::screens
