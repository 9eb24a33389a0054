#include "world/generator_necropolis.h"

#include <array>
#include <utility>
#include <vector>

#include "engine/random.h"
#include "engine/resource_manager.h"
#include "items/item_ids.h"
#include "world/tile_rules.h"

namespace vorrak {

namespace {

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

// The tomb stones, walls first: each cell draws one of four variants.
constexpr std::array<uint8_t, 8> tombKinds{bg::TOMB_WALL_1, bg::TOMB_WALL_2, bg::TOMB_WALL_3, bg::TOMB_WALL_4,
                                           bg::TOMB_1,      bg::TOMB_2,      bg::TOMB_3,      bg::TOMB_4};

uint8_t wallVariant() { return tombKinds[globalRandom.uniformInt<size_t>(0, 3)]; }
uint8_t floorVariant() { return tombKinds[4 + globalRandom.uniformInt<size_t>(0, 3)]; }

bool walkableXY(Level const& level, int x, int y) { return level.isInGrid(x, y) && level.getTileXY(x, y).isWalkable(); }

// Out of line: inlined into the growth loop, the shuffle's loop keeps its
// state words on the stack.
[[gnu::noinline]] void shuffleFrontier(Xoshiro256StarStar::Held& draws, std::vector<Position2D<short>>& frontier) {
    draws.shuffle(frontier);
}

// The maze grows from the corridors' flanks: each step opens the cell on top
// of the frontier unless it would join another passage, and queues one of its
// unmarked neighbours, keeping the cell for its other neighbours.
// Nothing else draws while it grows: every draw is made under one hold.
void growMaze(Level& level, std::vector<uint8_t>& marked, std::vector<Position2D<short>>& frontier) {
    short const size = level.getSize();
    auto markedAt = [&](Position2D<short> const& p) -> uint8_t& { return marked[static_cast<size_t>(p.x) * size + p.y]; };
    auto draws = globalRandom.hold();
    while (!frontier.empty()) {
        Position2D<short> const p = frontier.back();
        frontier.pop_back();
        if (LevelGenerator::touchesOtherPassage(level, p)) continue;
        level.getTile(p).background = tombKinds[4 + draws.uniformInt<size_t>(0, 3)];
        std::array<Position2D<short>, 4> candidates{};
        size_t count = 0;
        for (Position2D<short> const n : {Position2D<short>{short(p.x - 1), p.y}, Position2D<short>{short(p.x + 1), p.y},
                                          Position2D<short>{p.x, short(p.y - 1)}, Position2D<short>{p.x, short(p.y + 1)}}) {
            if (level.isInBounds(n) && !markedAt(n)) candidates[count++] = n;
        }
        if (count == 0) continue;
        Position2D<short> chosen = candidates[0];
        if (count > 1) {
            frontier.push_back(p);
            chosen = candidates[draws.uniformInt<size_t>(0, count - 1)];
        }
        frontier.push_back(chosen);
        markedAt(chosen) = 1;
        if (draws.uniformInt(1, 100) <= 9) shuffleFrontier(draws, frontier);
    }
}

// Dark walls along both corridors; where a side passage meets them, a
// portcullis, open or shut on a coin.
void guardCorridors(Level& level) {
    short const size = level.getSize();
    short const mid = static_cast<short>(size / 2);
    for (short x = 0; x < size; ++x) {
        if (x == mid) continue;
        for (Position2D<short> const q : {Position2D<short>{short(mid - 1), x}, Position2D<short>{short(mid + 1), x},
                                          Position2D<short>{x, short(mid - 1)}, Position2D<short>{x, short(mid + 1)}}) {
            Tile& tile = level.getTile(q);
            if (tile.isBlocking()) {
                tile.background = bg::WALL_DARK;
            } else if ((walkableXY(level, q.x + 1, q.y) && walkableXY(level, q.x - 1, q.y)) ||
                       (walkableXY(level, q.x, q.y + 1) && walkableXY(level, q.x, q.y - 1))) {
                tile.foreground = globalRandom.coinFlip(0.5) ? fg::PORTCULLIS_OPEN : fg::PORTCULLIS_CLOSED;
            }
        }
    }
}

// Entrance and exit are two different open cells. The dead ends of the level's
// own floor kind come first; when fewer than two are listed, the missing ones
// come from dead ends of the other tomb floors, then from any open floor cell.
std::pair<Position2D<short>, Position2D<short>> pickPortals(Level const& level, PositionStack& deadEnds) {
    std::vector<Position2D<short>> picked;
    while (picked.size() < 2 && !deadEnds.empty()) picked.push_back(deadEnds.pop());
    if (picked.size() < 2) {
        short const size = level.getSize();
        std::vector<Position2D<short>> otherEnds;
        std::vector<Position2D<short>> open;
        for (short x = 1; x < size - 1; ++x) {
            for (short y = 1; y < size - 1; ++y) {
                Tile const& tile = level.getTileXY(x, y);
                Position2D<short> const p{x, y};
                if (tile.isBlocking() || tile.foreground != fg::EMPTY || (!picked.empty() && picked[0] == p)) continue;
                int const ways = walkableXY(level, x - 1, y) + walkableXY(level, x + 1, y) + walkableXY(level, x, y - 1) +
                                 walkableXY(level, x, y + 1);
                (ways == 1 ? otherEnds : open).push_back(p);
            }
        }
        for (auto* list : {&otherEnds, &open}) {
            while (picked.size() < 2 && !list->empty()) {
                size_t const i = globalRandom.uniformInt<size_t>(0, list->size() - 1);
                picked.push_back((*list)[i]);
                (*list)[i] = list->back();
                list->pop_back();
            }
        }
    }
    // The corridors alone leave far more than two open cells.
    while (picked.size() < 2) picked.push_back({1, 1});
    return {picked[0], picked[1]};
}

// What a dead end left after the portals holds.
constexpr std::array necropolisDeadEndLoot{
    DeadEndLoot::coins(50),
    DeadEndLoot::chest(82),
    DeadEndLoot::item(95, ItemKind::TOOL_SILVER_KEY),
    DeadEndLoot::item(100, ItemKind::TOOL_GOLD_KEY),
};

}  // namespace

uint8_t Necropolis::portalTileKind() { return fg::PORTAL_NECROPOLIS; }

void Necropolis::playMusic(Level const&) { ResourceManager::playMusic("death.ogg"); }

std::optional<Creatures::MonsterID::Enum> Necropolis::randomMonster(uint8_t depth) {
    return LevelPopulator::standard().randomMonsterId(1, depth, Creatures::CreatureType::UNDEAD);
}

void Necropolis::generate(Level& level, LevelPopulator& populator) {
    uint8_t const depth = level.getDepth();
    resizeLevel(level, static_cast<short>(depth + 15));
    short const size = level.getSize();
    short const mid = static_cast<short>(size / 2);

    uint8_t const floorKind = floorVariant();
    uint8_t const wallKind = wallVariant();
    setWallAndFloorKinds(level, wallKind, floorKind);
    for (short x = 0; x < size; ++x) {
        for (short y = 0; y < size; ++y) level.getTileXY(x, y).background = wallVariant();
    }

    std::vector<uint8_t> marked(static_cast<size_t>(size) * size, 0);
    auto mark = [&](Position2D<short> const& p) { marked[static_cast<size_t>(p.x) * size + p.y] = 1; };
    std::vector<Position2D<short>> frontier;
    for (short x = 1; x < size - 1; ++x) {
        Position2D<short> const a{x, mid};
        Position2D<short> const b{mid, x};
        level.getTile(a).background = floorVariant();
        level.getTile(b).background = floorVariant();
        mark(a);
        mark(b);
        for (Position2D<short> const side : {Position2D<short>{x, short(mid - 1)}, Position2D<short>{x, short(mid + 1)},
                                             Position2D<short>{short(mid - 1), x}, Position2D<short>{short(mid + 1), x}}) {
            if (globalRandom.coinFlip(0.5)) frontier.push_back(side);
        }
    }
    for (auto const& p : frontier) mark(p);
    growMaze(level, marked, frontier);

    guardCorridors(level);
    for (Position2D<short> const end : {Position2D<short>{mid, short(size - 1)}, Position2D<short>{mid, 0},
                                        Position2D<short>{0, mid}, Position2D<short>{short(size - 1), mid}}) {
        level.getTile(end).background = bg::WALL_DARK;
    }
    Tile& centre = level.getTileXY(mid, mid);
    centre.foreground = fg::PENTAGRAM;
    centre.state = 3;

    PositionStack deadEnds = getDeadEnds(level);
    auto const [entrance, exit] = pickPortals(level, deadEnds);
    setEntrance(level, entrance);
    level.getTile(entrance).foreground = fg::PORTAL_MAZEHOLD;
    setExit(level, exit);
    level.getTile(exit).foreground = fg::PORTAL_MAZEHOLD;

    fillDeadEnds(level, populator, deadEnds, necropolisDeadEndLoot);

    std::vector<Position2D<short>> openCells;
    for (short x = 1; x < size - 1; ++x) {
        for (short y = 1; y < size - 1; ++y) {
            Tile const& tile = level.getTileXY(x, y);
            if (!tile.isBlocking() && tile.foreground == fg::EMPTY) openCells.push_back({x, y});
        }
    }
    globalRandom.shuffle(openCells);
    PositionStack open(std::move(openCells));

    // The lord comes first, before any other monster takes his place.
    populator.spawnMonster(level, open.pop(), Creatures::MonsterID::LORDOFTHEUNDEAD);
    if (size * size > 7) {
        for (int i = 0; i < size * size / 8; ++i) {
            int const roll = d100();
            if (open.empty()) break;
            populator.placeBones(level, open.pop(), roll <= 19 ? 1 : 0);
        }
    }
    for (int i = 0; i < depth / 4 + 1 && !open.empty(); ++i) populator.placeItem(level, open.pop(), ItemKind::SPELL_SCROLL);
    for (int i = 0; i < depth / 4 && !open.empty(); ++i) level.getTile(open.pop()).foreground = fg::WEB;
    for (int i = 0; i < depth / 4 && !open.empty(); ++i) populator.placeItem(level, open.pop(), ItemKind::CRYSTAL_BLUE);
    for (int i = 0; i < depth / 8 && !open.empty(); ++i) {
        Tile& tile = level.getTile(open.pop());
        tile.foreground = fg::HIDDEN_TREASURE;
        tile.state = 0;
    }
    populator.spawnRandomMonsters(level, size * size / 12, true, 0);
}

}  // namespace vorrak
