#include "screens/menu_background.h"

#include "graphics/renderer.h"
#include "screens/screen_links.h"
#include "world/tile_kind.h"

namespace vorrak::screens {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds digPause{100};
constexpr milliseconds stairsPause{500};
constexpr milliseconds afterDownStairsPause{100};
constexpr milliseconds monsterPause{500};
constexpr milliseconds lastMonsterPause{4000};
constexpr milliseconds resetPause{200};

int cellsFor(int pixels) {
    if (pixels <= 0) return 0;
    return (pixels + MenuBackground::cellSize - 1) / MenuBackground::cellSize;
}

}  // namespace

MenuBackground::MenuBackground(int screenWidth, int screenHeight, uint64_t seed)
    : columns(cellsFor(screenWidth)), rows(cellsFor(screenHeight)) {
    random.seed(seed);
    size_t const cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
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
    frontier.insert(startCell);
}

bool MenuBackground::isOpenCell(Position2D<short> cell) const {
    if (!inGrid(cell.x, cell.y)) return false;
    uint8_t const kind = backgrounds[index(cell.x, cell.y)];
    if (kind >= TileKind::backgroundCount) return false;
    return (TileKind::backgroundKinds[kind].getFlags() & TileFlag::BLOCKS_MOVEMENT) == 0;
}

Tile MenuBackground::getCell(int x, int y) const {
    size_t const i = index(x, y);
    return Tile(backgrounds[i], foregrounds[i]);
}

std::optional<uint16_t> MenuBackground::getMonster(int x, int y) const {
    uint16_t const monster = monsters[index(x, y)];
    if (monster == noMonster) return std::nullopt;
    return monster;
}

milliseconds MenuBackground::step() {
    if (frontier.empty() && digDirection.isNone()) return finishStep();

    if (digDirection.isNone()) {
        digger = *frontier.begin();
        frontier.erase(frontier.begin());
        if (!inGrid(digger.x, digger.y)) return milliseconds{0};
        uint8_t& seen = visits[index(digger.x, digger.y)];
        if (seen > 2) return milliseconds{0};
        seen = static_cast<uint8_t>(seen + 4);
    } else {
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
    for (int turn = 0; turn < 4; ++turn, direction.rotateClockwise()) {
        Position2D<short> const next = cell + direction.getOffset();
        if (next.x <= 0 || next.x >= columns - 1 || next.y <= 0 || next.y >= rows - 1) continue;
        size_t const there = index(next.x, next.y);
        uint8_t const before = visits[there];
        visits[there] = static_cast<uint8_t>(before + 1);
        if (before > 2 || frontier.contains(next)) continue;
        frontier.insert(next);
        distances[there] = distances[here] + 1;
        if (digDirection.isNone()) digDirection = direction;
    }
}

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
        monsterCount = monstersPerMaze;
        return lastMonsterPause;
    }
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

bool MenuBackground::updateLayer(Renderer& renderer) {
    int const width = renderer.getWidth();
    int const height = renderer.getHeight();
    size_t const cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    if (layer.width != width || layer.height != height || layer.pictureGeneration != renderer.getPictureGeneration()) {
        layer.width = width;
        layer.height = height;
        layer.pictureGeneration = renderer.getPictureGeneration();
        // Opaque black, as the frame's clear leaves it, beneath the first cells.
        layer.pixels.assign(size_t(width) * size_t(height), 0xFF000000u);
        layer.shown.assign(cells, 0);
        layer.valid = false;
    }
    if (!renderer.beginTilesInto(layer.pixels.data(), width * 4, width, height)) return false;
    // Cells do not overlap: each tile is drawn whole over its own square.
    vorrak::graphics::Colour const light{255, 255, 255};
    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            size_t const i = index(x, y);
            uint16_t const shown = shownCell(i);
            if (layer.valid && layer.shown[i] == shown) continue;
            layer.shown[i] = shown;
            ++layer.cellDraws;
            Tile(uint8_t(shown & 0xFF), uint8_t(shown >> 8)).draw(renderer, x * cellSize, y * cellSize, cellSize, cellSize, light);
        }
    }
    renderer.endTiles();
    layer.valid = true;
    return true;
}

void MenuBackground::draw(Renderer& renderer) {
    // Ten steps a second change a cell each: the frame takes the kept picture
    // whole instead of drawing every cell again.
    if (renderer.drawsIntoWindowPicture() && updateLayer(renderer) &&
        renderer.putFramePicture(layer.pixels.data(), layer.width * 4)) {
        drawMonsters(renderer);
        return;
    }
    drawWhole(renderer);
}

void MenuBackground::drawWhole(Renderer& renderer) const {
    vorrak::graphics::Colour const light{255, 255, 255};
    // The maze in one tile batch, the monsters on top (cells do not overlap).
    renderer.beginTiles();
    for (int x = 0; x < columns; ++x)
        for (int y = 0; y < rows; ++y) getCell(x, y).draw(renderer, x * cellSize, y * cellSize, cellSize, cellSize, light);
    renderer.endTiles();
    drawMonsters(renderer);
}

void MenuBackground::drawMonsters(Renderer& renderer) const {
    vorrak::graphics::Colour const light{255, 255, 255};
    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            int const left = x * cellSize;
            int const top = y * cellSize;
            std::optional<uint16_t> const monster = getMonster(x, y);
            if (!monster) continue;
            if (Texture* sprite = monsterSprite(*monster)) {
                renderer.drawTexture(sprite, float(left), float(top), float(cellSize), float(cellSize), light, 255, 0.0f);
            }
        }
    }
}

}  // namespace vorrak::screens
