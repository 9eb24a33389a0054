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
    // Where the frame is drawn straight into the window's picture the tiles
    // are kept in a picture of their own from frame to frame, and only the
    // cells that changed since it was last put in the frame are drawn again
    // (a step changes one cell, a reset all); the few monsters are drawn over
    // it every frame. Elsewhere as drawWhole.
    void draw(Renderer& renderer);
    // Main thread: every cell drawn anew into the frame.
    void drawWhole(Renderer& renderer) const;
    // How many cells' tiles were drawn into the kept picture since the menu was made.
    uint64_t getLayerCellDraws() const { return layer.cellDraws; }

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
    // What cell i shows in the kept picture: its two kinds in one value.
    uint16_t shownCell(size_t i) const {
        return uint16_t(backgrounds[i].load() | foregrounds[i].load() << 8);
    }
    // The monsters over the maze, drawn through SDL as they always were.
    void drawMonsters(Renderer& renderer) const;
    // Brings the kept picture up to the cells as they are now; false where it
    // cannot be drawn (the compositor is off).
    bool updateLayer(Renderer& renderer);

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

    // The kept picture of the maze: the main thread's alone.
    struct Layer {
        std::vector<uint32_t> pixels;  // ARGB8888, width x height
        std::vector<uint16_t> shown;   // per cell: what its pixels show (shownCell)
        int width = 0;
        int height = 0;
        uint64_t pictureGeneration = 0;
        bool valid = false;  // false: every cell is drawn again
        uint64_t cellDraws = 0;
    };
    Layer layer;
};

}  // namespace vorrak::screens
