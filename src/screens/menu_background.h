// The maze behind the main menu: a grid of 64-pixel map cells in which a maze is
// dug cell by cell from a random start; when it is complete, up stairs appear at
// the start, down stairs at the cell farthest from it along the corridors, then
// twenty monsters one after another; then the walls return and a new maze begins.
//
// One thread (the menu's worker) calls reset and step; the main thread draws.
// The worker alone touches the digging state; the drawn cells (kinds and
// monsters) are atomics written one at a time, so a frame shows each cell with
// its old or its new value and no lock is needed. The grid's size is fixed for
// the object's life.
#pragma once

#include <SDL_rect.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "engine/position.h"
#include "engine/random.h"
#include "world/direction.h"
#include "world/tile.h"
#include "world/tile_rules.h"

class Renderer;

namespace vorrak::screens {

class MenuBackground {
public:
    static constexpr int cellSize = 64;
    // The maze is brick walls on dirt floor, stairs up at the start and down
    // at the far end (the kinds of world/tile_rules.h).
    static constexpr uint8_t wallKind = level::tiles::bg::BRICKWALL;
    static constexpr uint8_t floorKind = level::tiles::bg::FLOOR_DIRT;
    static constexpr uint8_t stairsUpKind = level::tiles::fg::STAIRS_UP;
    static constexpr uint8_t stairsDownKind = level::tiles::fg::STAIRS_DOWN;
    static constexpr uint8_t monstersPerMaze = 20;

    // A grid covering a screen of that many pixels; every cell floor until the
    // first reset. The generator is the background's own: the game's global one
    // must replay a loaded game exactly, whatever the menu drew meanwhile.
    MenuBackground(int screenWidth, int screenHeight, uint64_t seed);

    // Walls everywhere, nothing dug, a new random start cell in the frontier.
    void reset();
    // One pass of the animation; returns the pause that should follow it.
    std::chrono::milliseconds step();
    // Inside the grid, and the background kind does not block movement.
    bool isOpenCell(Position2D<short> cell) const;

    // Main thread: every cell at its place from the screen's top-left corner.
    void draw(Renderer& renderer) { draw(renderer, nullptr, nullptr); }
    // With `kept` (the window's picture still holds the last frame this drew,
    // see Renderer::keepPreviousFrame), only the cells that changed since that
    // frame and those under the rectangles of `kept` (what was drawn over the
    // maze there, such as the pointer) are drawn again; a step changes a cell,
    // a reset all. `redrawn` receives the cells drawn (whole cells, none
    // twice), or the whole drawing area where everything was drawn.
    void draw(Renderer& renderer, std::vector<SDL_Rect> const* kept, std::vector<SDL_Rect>* redrawn);
    // Main thread: every cell drawn anew, as read now.
    void drawWhole(Renderer& renderer) const;
    // How many cells were drawn again in frames that kept the one before.
    uint64_t getRepaintedCells() const { return repaintedCells; }

    int getColumns() const { return columns; }
    int getRows() const { return rows; }
    Tile getCell(int x, int y) const;
    std::optional<uint16_t> getMonster(int x, int y) const;
    int getDistance(int x, int y) const { return distances[index(x, y)]; }
    Position2D<short> getStartCell() const { return startCell; }
    uint8_t getMonsterCount() const { return monsterCount; }
    bool isDigging() const { return !frontier.empty() || !digDirection.isNone(); }

private:
    static constexpr uint16_t noMonster = 0xFFFF;

    size_t index(int x, int y) const { return static_cast<size_t>(x) * static_cast<size_t>(rows) + static_cast<size_t>(y); }
    bool inGrid(int x, int y) const { return x >= 0 && y >= 0 && x < columns && y < rows; }
    bool isOpen(int x, int y) const { return isOpenCell({static_cast<short>(x), static_cast<short>(y)}); }
    // A uniform pick of the interior range 1 .. count - 2, or 1 when that is empty.
    short interiorPick(int count);
    std::chrono::milliseconds finishStep();
    bool mayDig(Position2D<short> cell) const;
    void dig(Position2D<short> cell);
    // What cell i shows: its kinds and its monster in one value.
    uint32_t shownCell(size_t i) const {
        return uint32_t(backgrounds[i].load()) | uint32_t(foregrounds[i].load()) << 8 | uint32_t(monsters[i].load()) << 16;
    }
    std::vector<uint32_t> shownCells() const;
    // The cells marked in `which` (every cell when null) as `shown` gives them:
    // the tiles in one batch, then the monsters over them.
    void drawCells(Renderer& renderer, std::vector<uint32_t> const& shown, std::vector<bool> const* which) const;

    int columns;
    int rows;
    Xoshiro256StarStar random;

    // Drawn: written by the worker, read by drawing.
    std::unique_ptr<std::atomic<uint8_t>[]> backgrounds;
    std::unique_ptr<std::atomic<uint8_t>[]> foregrounds;
    std::unique_ptr<std::atomic<uint16_t>[]> monsters;

    // The worker's own.
    std::vector<uint8_t> visits;
    std::vector<int> distances;
    std::unordered_set<Position2D<short>> frontier;
    Position2D<short> digger;
    Direction digDirection;
    Position2D<short> startCell;
    bool stairsUpPlaced = false;
    bool stairsDownPlaced = false;
    bool downStairsDue = false;  // the pause before the down stairs has begun
    uint8_t monsterCount = 0;

    // The main thread's: what the last frame drew of each cell, and how many
    // cells frames that kept the one before drew again.
    std::vector<uint32_t> drawnCells;
    uint64_t repaintedCells = 0;
};

}  // namespace vorrak::screens
