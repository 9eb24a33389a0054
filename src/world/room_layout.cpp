/*
 * Turns a hidden square of a level into a finished room when a creature enters it. enterRoom draws
 * a type from the depth and two counters kept by the host; revealRoom then finds the square's
 * corner, lays plain floor and passes a Layout to layOut, which branches on the type. Layouts
 * write tiles by offset from the corner and reach monsters, items and merchants through the host.
 * The last write to a tile wins, so walls are drawn before the doors that pierce them. A layout
 * may name a cell for the creature, and enterRoom moves it there.
 */
#include "world/room_layout.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <string>
#include <vector>

#include "creatures/creature.h"
#include "creatures/monster.h"
#include "engine/frame_lock.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "game/save_game.h"
#include "creatures/attribute_id.h"
#include "items/item_ids.h"
#include "items/merchant.h"
#include "world/generator_thieves_den.h"
#include "world/level.h"
#include "world/level_populator.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"
#include "world/tile_world.h"

namespace vorrak::level::Rooms {

namespace {

using Creatures::MonsterID;

namespace bg = tiles::bg;
namespace fg = tiles::fg;

// Both ends are included, so a test such as d100() <= 14 holds in 14 of 100 cases, while d100() <
// 34 holds in 33.
int d100() { return globalRandom.uniformInt(1, 100); }

// The running game's host: the level spawns its monsters (extinct kinds stay
// away), the prisoners come from the thieves' den's own table, and the depth
// counters are the running game's.
class StandardHost final : public RoomHost {
public:
    LevelPopulator& populator() override { return LevelPopulator::standard(); }
    void spawnMonsterAt(Level& level, Position2D<short> const& p, MonsterID::Enum id) override {
        level.spawnMonsterAt(p, id, false);
    }
    std::optional<MonsterID::Enum> thievesDenMonster(uint8_t depth) override { return thievesDen.randomMonster(depth); }
    void setLastStaffPieceDepth(uint8_t depth) override {
        // Without a running game the depth is dropped, and the getters below then answer 0.
        if (SaveGame* game = SaveGame::getCurrent()) game->setLastStaffPieceDepth(depth);
    }
    // The game stores this counter as its last merchant room depth. The getter below reads the
    // same field, so the two must change together.
    void setLastForcedRoomDepth(uint8_t depth) override {
        if (SaveGame* game = SaveGame::getCurrent()) game->setLastMerchantRoomDepth(depth);
    }
    uint8_t getLastStaffPieceDepth() const override {
        SaveGame const* game = SaveGame::getCurrent();
        return game ? game->getLastStaffPieceDepth() : 0;
    }
    uint8_t getLastForcedRoomDepth() const override {
        SaveGame const* game = SaveGame::getCurrent();
        return game ? game->getLastMerchantRoomDepth() : 0;
    }
    void showVisions(Creatures::Creature& creature, Level& level, Position2D<short> const& position,
                     RoomType::Enum drawn, RoomType::Enum other) override {
        TileWorld::current().showVisions(creature, level, position, drawn, other);
    }

private:
    ThievesDen thievesDen;
};

// One layout in progress: offsets from the corner, and the host.
class Layout {
public:
    // Keeps references to the level and the host, so a Layout must not outlive them; revealRoom
    // makes one as a local for a single room. The populator is asked for once, here.
    Layout(Level& level, Position2D<short> corner, RoomHost& host)
        : level(level), corner(corner), host(host), places(host.populator()) {}

    // Adding an int offset to a short gives an int, and the braces refuse to narrow it silently,
    // hence the casts.
    Position2D<short> at(int dx, int dy) const {
        return {static_cast<short>(corner.x + dx), static_cast<short>(corner.y + dy)};
    }
    Tile& tile(int dx, int dy) { return level.getTile(at(dx, dy)); }
    void bg(int dx, int dy, uint8_t kind) { tile(dx, dy).background = kind; }
    // Leaves the tile's state and data1 as they are. Use fgState where the new thing reads its
    // state.
    void fg(int dx, int dy, uint8_t kind) { tile(dx, dy).foreground = kind; }
    void fgState(int dx, int dy, uint8_t kind, uint8_t state) {
        Tile& t = tile(dx, dy);
        t.foreground = kind;
        t.state = state;
        // Merchants keep the high byte of their id in data1, so a value left here would belong to
        // something else.
        t.data1 = 0;
    }
    // Both ends are included, and the two x bounds come before the two y bounds: (4, 4, 2, 5)
    // paints the four cells from (4, 2) down to (4, 5).
    void bgBlock(int x0, int x1, int y0, int y1, uint8_t kind) {
        for (int dx = x0; dx <= x1; ++dx) {
            for (int dy = y0; dy <= y1; ++dy) bg(dx, dy, kind);
        }
    }
    void monster(int dx, int dy, MonsterID::Enum id) { host.spawnMonsterAt(level, at(dx, dy), id); }
    void monster(Position2D<short> const& p, MonsterID::Enum id) { host.spawnMonsterAt(level, p, id); }
    // A random monster of the list, levels 1 to `maxLevel`; nothing when none fits.
    void randomMonster(Position2D<short> const& p, uint8_t list, int maxLevel = -1) {
        // A negative limit means the level's own depth. The clamp must come before the cast to
        // uint8_t: a limit of 257 would otherwise wrap round to 1 and admit only the weakest
        // monsters.
        int const top = std::clamp(maxLevel < 0 ? int(level.getDepth()) : maxLevel, 0, 255);
        if (auto id = places.randomMonsterId(1, static_cast<uint8_t>(top), list)) host.spawnMonsterAt(level, p, *id);
    }
    void randomMonster(int dx, int dy, uint8_t list, int maxLevel = -1) { randomMonster(at(dx, dy), list, maxLevel); }
    void item(Position2D<short> const& p, ItemID id) { places.placeItem(level, p, id); }
    void item(int dx, int dy, ItemID id) { item(at(dx, dy), id); }
    void randomItem(Position2D<short> const& p, ItemRarity rarity, ItemType::Enum type) {
        // When no item fits, nothing is placed, but a cell the caller popped for it stays used up.
        if (auto id = places.randomItemId(rarity, type)) item(p, *id);
    }
    void coins(int dx, int dy) { places.placeRandomCoins(level, at(dx, dy)); }
    void chest(Position2D<short> const& p, std::optional<uint8_t> kind, bool mimic) {
        // A kind of nullopt leaves the choice of chest to the populator.
        places.placeChest(level, p, kind, mimic, std::nullopt);
    }
    void chest(int dx, int dy, std::optional<uint8_t> kind, bool mimic) { chest(at(dx, dy), kind, mimic); }
    void trap(int dx, int dy) { places.placeTrap(level, at(dx, dy), TileKind::randomTrap()); }
    void bones(Position2D<short> const& p, bool lurker) { places.placeBones(level, p, lurker ? 1 : 0); }
    void bones(int dx, int dy, bool lurker) { bones(at(dx, dy), lurker); }
    // A merchant of the type added to the running game, its shop at (dx, dy).
    void merchant(int dx, int dy, int type, std::optional<uint8_t> shopKind = std::nullopt) {
        auto placed = places.addMerchant(type, level.getDepth());
        // On failure the tile keeps what it had, and the rest of the room is still laid out.
        if (!placed) {
            writeLogf(LogLevel::WARNING, "No merchant of type {} could be added to the room", type);
            return;
        }
        Tile& t = tile(dx, dy);
        t.foreground = shopKind.value_or(placed->tileKind);
        // The id is split over two bytes, the low one in state and the high one in data1: id 300
        // is stored as 44 and 1, since 1 * 256 + 44 = 300. A reader has to join them in the same
        // order.
        t.state = static_cast<uint8_t>(placed->id & 0xFF);
        t.data1 = static_cast<uint8_t>(placed->id >> 8);
    }
    PositionStack freeTiles() const { return getFreeRoomTiles(corner, level); }
    void sound(SoundID id) { presentation().playSound(id); }

    Level& level;
    Position2D<short> corner;
    RoomHost& host;
    LevelPopulator& places;
};

// The ring is the outermost line of the 7 by 7 interior, 24 cells in all. (1, 4) is on it and (4,
// 4) is not; offsets 0 and 8 lie outside the interior and so are never on it.
bool isRing(int dx, int dy) {
    bool const inInterior = dx >= 1 && dx <= 7 && dy >= 1 && dy <= 7;
    return inInterior && (dx == 1 || dx == 7 || dy == 1 || dy == 7);
}

// The ring tile (4, 1) is the way in: floor with a locked door.
void lockedEntrance(Layout& l) {
    placeDoor(l.level, l.at(4, 1), true, l.level.getFloorKind());
}

// A throne with its ruler, the gold key beside him, a carpet up to him and
// braziers at his sides.
void throneRoom(Layout& l, MonsterID::Enum ruler) {
    l.monster(4, 2, ruler);
    l.fg(4, 2, fg::THRONE);
    l.item(4, 2, ItemKind::TOOL_GOLD_KEY);
    // The carpet ends at (4, 5), one cell short of (4, 6), where layOut puts the creature that
    // enters a throne room.
    l.bgBlock(4, 4, 2, 5, bg::CARPET);
    l.fg(3, 2, fg::BRAZIER);
    l.fg(5, 2, fg::BRAZIER);
}

// The brimstone ring is pierced at (4, 1). Ten lizards fill rows 3 and 4 in front of the demon,
// and flames cover rows 2 to 5. Row 6 gets no flames, because layOut returns (4, 6) as the place
// for the creature.
void layOutFireDemon(Layout& l) {
    for (int dx = 1; dx <= 7; ++dx) {
        for (int dy = 1; dy <= 7; ++dy) {
            if (isRing(dx, dy)) l.bg(dx, dy, bg::WALL_BRIMSTONE);
        }
    }
    l.bg(4, 1, l.level.getFloorKind());
    l.monster(4, 2, MonsterID::FIREDEMON);
    for (int dx = 2; dx <= 6; ++dx) {
        l.monster(dx, 3, MonsterID::MAGMALIZARD);
        l.monster(dx, 4, MonsterID::MAGMALIZARD);
    }
    for (int dx = 2; dx <= 6; ++dx) {
        for (int dy = 2; dy <= 5; ++dy) l.fg(dx, dy, TileKind::randomFlames());
    }
}

void layOutCrystalChamber(Layout& l) {
    l.bgBlock(1, 7, 1, 7, bg::FLOOR_STONE);
    for (auto [dx, dy] : {std::pair{5, 2}, std::pair{2, 4}, std::pair{7, 5}}) {
        l.fg(dx, dy, fg::CRYSTAL_TOP);
        l.fg(dx, dy + 1, fg::CRYSTAL_BOTTOM);
    }
    // Taken only after the crystals stand, since the list holds cells with an empty foreground. At
    // most 32 cells are left, and the pops below need no more than 11: five crystals, two gems and
    // up to four monsters.
    PositionStack free = l.freeTiles();
    for (int i = 0; i < 5; ++i) l.item(free.pop(), ItemKind::CRYSTAL_BLUE);
    for (int i = 0; i < 2; ++i) l.randomItem(free.pop(), ItemRarity::UNCOMMON, ItemType::GEM);
    // Rolls 51 to 100 pass, an even chance. The evil faerie below has its own roll, so both kinds,
    // one or neither may turn up.
    if (d100() > 50) {
        l.monster(free.pop(), MonsterID::WILL_O_THE_WHISP);
        l.monster(free.pop(), MonsterID::WILL_O_THE_WHISP);
    }
    if (d100() > 50) l.monster(free.pop(), MonsterID::EVILFAERIE);
    if (l.level.getDepth() > 60) l.monster(free.pop(), MonsterID::CRYSTALGOLEM);
}

void layOutRedDragon(Layout& l) {
    l.bgBlock(1, 7, 1, 7, bg::FLOOR_MARBLE);
    // Covers the whole ring, including (4, 7), which is why the gate's floor and portcullis are
    // set further down.
    drawRoomRing(l.level, l.corner, bg::DRAGON_WALL);
    l.fg(2, 2, fg::BRAZIER);
    l.fg(6, 2, fg::BRAZIER);
    l.chest(4, 4, fg::GREEN_CHEST_OPEN, false);
    for (int dx = 3; dx <= 5; ++dx) {
        for (int dy = 3; dy <= 5; ++dy) {
            if (dx == 4 && dy == 4) continue;
            // One roll decides each of the eight cells round the chest: 14 in 100 give a potion,
            // 11 a scroll, 64 coins and 11 a gem. The tests run upwards, so each limit only has to
            // name the top of its range.
            int const roll = d100();
            if (roll <= 14) l.item(dx, dy, ItemKind::POTION);
            else if (roll <= 25) l.item(dx, dy, ItemKind::SPELL_SCROLL);
            else if (roll <= 89) l.coins(dx, dy);
            else l.randomItem(l.at(dx, dy), ItemRarity::UNCOMMON, ItemType::GEM);
        }
    }
    l.bg(4, 7, bg::FLOOR_MARBLE);
    l.fg(4, 7, fg::PORTCULLIS_CLOSED);
    l.monster(4, 6, MonsterID::REDDRAGON);
}

void layOutGoblinKing(Layout& l) {
    l.sound(SOUND_MOHAHA);
    drawRoomRing(l.level, l.corner, bg::WALL_BRICK);
    // Has to follow drawRoomRing, which would otherwise wall up (4, 1) again.
    lockedEntrance(l);
    throneRoom(l, MonsterID::GOBLINKING);
    // Column 4 is left out of this row because throneRoom has just put the ruler there. With the
    // two full rows below, up to 14 goblinoids are drawn, fewer when none fits the depth.
    for (int dx : {2, 3, 5, 6}) l.randomMonster(dx, 2, Creatures::CreatureType::GOBLINOID);
    for (int dx = 2; dx <= 6; ++dx) {
        l.randomMonster(dx, 3, Creatures::CreatureType::GOBLINOID);
        l.randomMonster(dx, 4, Creatures::CreatureType::GOBLINOID);
    }
}

// Walls close the top and both sides of a 4 by 4 treasury, and the bottom, along row 7, stays
// open. The treasure lies in rows 3 and 4, behind a row of traps.
void layOutGuardedTreasury(Layout& l) {
    l.bgBlock(2, 7, 2, 2, bg::WALL_DARK);
    l.bgBlock(2, 2, 3, 6, bg::WALL_DARK);
    l.bgBlock(7, 7, 3, 6, bg::WALL_DARK);
    l.fg(3, 3, fg::STATUE_TOP);
    l.fg(6, 3, fg::STATUE_TOP);
    l.fg(3, 4, fg::STATUE_BOTTOM);
    l.fg(6, 4, fg::STATUE_BOTTOM);
    l.randomItem(l.at(4, 3), ItemRarity::RARE, ItemType::OTHER);
    l.chest(5, 3, fg::BLUE_CHEST_OPEN, true);
    l.item(4, 4, ItemKind::COINS_LARGE);
    l.item(5, 3, ItemKind::COINS_LARGE);
    for (int dx = 3; dx <= 6; ++dx) {
        for (int dy = 3; dy <= 6; ++dy) {
            l.bg(dx, dy, bg::FLOOR_HEWN);
            // Tiles with something standing on them, such as the four statue parts, get the floor
            // but no guard. Of the empty ones, row 5 takes traps and the other rows take monsters.
            if (l.tile(dx, dy).foreground != fg::EMPTY) continue;
            if (dy == 5) l.trap(dx, dy);
            else l.randomMonster(dx, dy, Creatures::MonsterList::LAND);
        }
    }
}

// Magma fills the interior except for a 3 by 3 island of stone in the middle. The island's nine
// cells are shuffled and the first five used, so the five things never share a cell.
void layOutMagmaTreasure(Layout& l) {
    l.bgBlock(1, 7, 1, 7, bg::MAGMA);
    std::vector<Position2D<short>> middle;
    for (int dx = 3; dx <= 5; ++dx) {
        for (int dy = 3; dy <= 5; ++dy) {
            l.bg(dx, dy, bg::FLOOR_STONE);
            middle.push_back(l.at(dx, dy));
        }
    }
    globalRandom.shuffle(middle);
    l.level.getTile(middle[0]).foreground = fg::BONES_9;
    l.chest(middle[1], fg::BLUE_CHEST_OPEN, true);
    l.level.getTile(middle[2]).foreground = fg::ROCK_PILE;
    l.randomItem(middle[3], ItemRarity::MUNDANE, ItemType::OTHER);
    l.item(middle[4], ItemKind::COINS_MEDIUM);
}

void layOutLordOfTheUndead(Layout& l) {
    for (int dx = 1; dx <= 7; ++dx) {
        // Draws any number from TOMB_1 to TOMB_4, so the four kinds must stay consecutive. The
        // same holds for the tomb walls below.
        for (int dy = 1; dy <= 7; ++dy) l.bg(dx, dy, globalRandom.uniformInt<uint8_t>(bg::TOMB_1, bg::TOMB_4));
    }
    for (int dx = 1; dx <= 7; ++dx) {
        for (int dy = 1; dy <= 7; ++dy) {
            // The second pass replaces the ring's share of the tombs. The entrance comes after it,
            // as it needs floor in place of the wall at (4, 1).
            if (isRing(dx, dy)) l.bg(dx, dy, globalRandom.uniformInt<uint8_t>(bg::TOMB_WALL_1, bg::TOMB_WALL_4));
        }
    }
    lockedEntrance(l);
    throneRoom(l, MonsterID::LORDOFTHEUNDEAD);
    // Bones go on both sides of the carpet, 16 cells in all, and column 4 stays clear for the
    // ruler and the way up to him. Half of them, on average, hide a lurker.
    for (int dx : {2, 3, 5, 6}) {
        for (int dy = 3; dy <= 6; ++dy) l.bones(dx, dy, globalRandom.coinFlip(0.5));
    }
    for (int dx = 2; dx <= 6; ++dx) {
        l.randomMonster(dx, 3, Creatures::CreatureType::UNDEAD);
        l.randomMonster(dx, 4, Creatures::CreatureType::UNDEAD);
    }
    l.sound(SOUND_MOHAHA);
}

// With goblin traditions a goblin merchant takes the place of the open chest by the fire, and no
// goblinoids are spawned. The huts, bushes and second chest are the same either way.
void layOutOrcVillage(Layout& l, bool goblinTraditions) {
    l.bgBlock(1, 7, 1, 7, bg::GRASS);
    l.fg(4, 4, fg::CAMPFIRE);
    if (goblinTraditions) l.merchant(3, 4, MerchantType::GOBLIN, fg::MERCHANT_GOBLIN);
    else l.chest(3, 4, fg::BLUE_CHEST_OPEN, false);
    // At most 35 cells are listed, since the campfire already stands. The code below pops 24 of
    // them at most: three bushes, a chest, six huts and 14 monsters. A new addition has to fit
    // into what is left.
    PositionStack free = l.freeTiles();
    for (int i = 0; i < 3; ++i) l.level.getTile(free.pop()).foreground = fg::BUSH;
    l.chest(free.pop(), fg::CHEST, false);
    for (int i = 0; i < 6; ++i) l.level.getTile(free.pop()).foreground = fg::HUT;
    if (!goblinTraditions) {
        // The villagers may be up to five levels above the depth: at depth 20 the draw runs from 1
        // to 25.
        for (int i = 0; i < 14; ++i) l.randomMonster(free.pop(), Creatures::CreatureType::GOBLINOID, l.level.getDepth() + 5);
    }
}

// Two short walls at columns 3 and 5 split the top of the room into three cells, each two tiles
// deep with a locked door on row 4. Prisoners sit in row 3 and finds lie behind them in row 2.
void layOutPrison(Layout& l) {
    l.bgBlock(1, 7, 1, 7, bg::FLOOR_GRAVEL);
    drawRoomRing(l.level, l.corner, bg::WALL_BRICK);
    l.bgBlock(3, 3, 2, 4, bg::WALL_BRICK);
    l.bgBlock(5, 5, 2, 4, bg::WALL_BRICK);
    l.fg(2, 6, fg::BRAZIER);
    l.fg(6, 6, fg::BRAZIER);
    for (int dx : {2, 4, 6}) {
        placeDoor(l.level, l.at(dx, 4), true, bg::FLOOR_GRAVEL);
        if (globalRandom.coinFlip(0.5)) {
            // The thieves' den may have nobody for this depth, in which case the cell stays
            // without a prisoner even though the coin flip allowed one.
            if (auto prisoner = l.host.thievesDenMonster(l.level.getDepth())) l.monster(dx, 3, *prisoner);
        }
        // Rolls 1 to 15 leave the back of the cell bare, which is why the first branch is empty.
        // After that come a well (5 in 100), a web (10), a chest (25), coins (25), bones (10) and
        // a gold key (10).
        int const roll = d100();
        if (roll <= 15) {
        } else if (roll <= 20) {
            l.fg(dx, 2, fg::WELL);
        } else if (roll <= 30) {
            l.fg(dx, 2, fg::WEB);
        } else if (roll <= 55) {
            l.chest(dx, 2, std::nullopt, true);
        } else if (roll <= 80) {
            l.coins(dx, 2);
        } else if (roll <= 90) {
            l.bones(dx, 2, globalRandom.coinFlip(0.5));
        } else {
            l.item(dx, 2, ItemKind::TOOL_GOLD_KEY);
        }
    }
    // Opens the bottom wall after the ring is drawn. The guard and the silver key are at (4, 8),
    // outside the door and beyond the 7 by 7 interior.
    placeDoor(l.level, l.at(4, 7), false, bg::FLOOR_GRAVEL);
    l.monster(4, 8, MonsterID::ORC_VETERAN);
    l.item(4, 8, ItemKind::TOOL_SILVER_KEY);
}

void layOutRatKing(Layout& l) {
    l.sound(SOUND_RAT);
    // Uses the full 9 by 9 square, offsets 0 to 8, with no ring of walls, unlike the rooms that
    // keep to the interior.
    l.bgBlock(0, 8, 0, 8, bg::SWAMP);
    l.monster(4, 4, MonsterID::KINGRAT);
    l.chest(4, 4, fg::GREEN_CHEST_OPEN, false);
    for (int dx = 0; dx <= 8; ++dx) {
        for (int dy = 0; dy <= 8; ++dy) {
            if (dx == 4 && dy == 4) continue;
            // Each test makes a fresh roll, so one cell can hold a rat, bones and cheese together.
            // With 80 cells at 33 in 100, about 26 rats are to be expected.
            if (d100() < 34) l.monster(dx, dy, MonsterID::PLAGUERAT);
            if (d100() <= 14) {
                l.bones(dx, dy, d100() < 20);
            } else if (d100() <= 14) {
                static constexpr std::array<uint8_t, 3> litter{fg::POISON, fg::WEB, fg::WATERDROPS};
                l.fg(dx, dy, litter[globalRandom.uniformInt<size_t>(0, 2)]);
            }
            if (d100() < 15) l.item(dx, dy, ItemKind::FOOD_CHEESE);
        }
    }
}

void layOutSpiderQueen(Layout& l) {
    drawRoomRing(l.level, l.corner, bg::WALL_DARK_BRICK);
    l.bg(4, 1, l.level.getFloorKind());
    l.fg(4, 1, fg::WEB);
    l.monster(4, 2, MonsterID::SPIDERQUEEN);
    for (int dx = 2; dx <= 6; ++dx) {
        for (int dy = 2; dy <= 6; ++dy) {
            // Skips the queen's cell and (4, 6), where layOut will put the creature, so that it
            // does not arrive in a web or on a spider.
            if ((dx == 4 && dy == 2) || (dx == 4 && dy == 6)) continue;
            // Two separate flips: a cell may get a web, a spider, both or neither, each outcome at
            // about one in four when a spider fits the depth.
            if (globalRandom.coinFlip(0.5)) l.fg(dx, dy, fg::WEB);
            if (globalRandom.coinFlip(0.5)) l.randomMonster(dx, dy, Creatures::CreatureType::SPIDER);
        }
    }
}

void layOutUndergroundForest(Layout& l) {
    l.bgBlock(1, 7, 1, 7, bg::GRASS);
    for (auto [x, y] : {std::pair{1, 1}, std::pair{6, 1}, std::pair{1, 6}, std::pair{6, 6}}) {
        l.fg(x, y, fg::TREE_NW);
        l.fg(x + 1, y, fg::TREE_NE);
        l.fg(x, y + 1, fg::TREE_SW);
        l.fg(x + 1, y + 1, fg::TREE_SE);
    }
    struct Part {
        int dx, dy;
        uint8_t kind;
    };
    // Three trees that overlap. Two stand side by side on rows 3 and 4, and a third grows below
    // them on rows 4 and 5. The cell (4, 4) is the lower right of the left tree and also the upper
    // left of the third, so it takes a mixed tile; (5, 4) is its mirror image.
    for (Part p : {Part{3, 3, fg::TREE_NW}, Part{4, 3, fg::TREE_NE}, Part{5, 3, fg::TREE_NW}, Part{6, 3, fg::TREE_NE},
                   Part{3, 4, fg::TREE_SW}, Part{4, 4, fg::TREE_MIX_WEST}, Part{5, 4, fg::TREE_MIX_EAST},
                   Part{6, 4, fg::TREE_SE}, Part{4, 5, fg::TREE_SW}, Part{5, 5, fg::TREE_SE}}) {
        l.fg(p.dx, p.dy, p.kind);
    }
    static constexpr std::array<ItemID, 3> fruits{ItemKind::FOOD_APPLE, ItemKind::FOOD_APRICOT, ItemKind::FOOD_ORANGE};
    for (auto [dx, dy] : {std::pair{6, 5}, std::pair{3, 5}, std::pair{4, 6}, std::pair{5, 6}}) {
        l.item(dx, dy, fruits[globalRandom.uniformInt<size_t>(0, 2)]);
    }
    l.item(1, 3, ItemKind::MUSHROOM);
}

// Library and laboratory share floor, braziers and columns. A bookcase is two tiles high, so its
// find lies on row 5; a table takes one tile, so its potion lies on row 4.
void layOutShelves(Layout& l, bool library) {
    l.bgBlock(1, 7, 1, 7, bg::THIEVES_DEN_FLOOR);
    l.fg(1, 4, fg::BRAZIER);
    l.fg(7, 4, fg::BRAZIER);
    for (int dx : {2, 4, 6}) {
        if (library) {
            l.fg(dx, 3, fg::BOOKCASE_TOP);
            l.fg(dx, 4, fg::BOOKCASE_BOTTOM);
            l.item(dx, 5, globalRandom.uniformReal(0.0, 1.0) >= 0.5 ? ItemKind::SPELL_SCROLL : ItemKind::TOOL_LORE_BOOK);
        } else {
            l.fg(dx, 3, fg::ALCHEMIST_TABLE);
            l.item(dx, 4, ItemKind::POTION);
        }
    }
}

void layOutSpiralTreasureTrap(Layout& l) {
    // Starts from solid wall and carves a path one tile wide: along row 2 to (6, 2), down to (6,
    // 6), back to (2, 6), up to (2, 4) and in to the chest at (4, 4). Changing one stretch can
    // break the path or open a short cut.
    l.bgBlock(1, 7, 1, 7, bg::THIEVES_DEN_WALL);
    l.bgBlock(1, 6, 2, 2, bg::FLOOR_MESH);
    l.bgBlock(6, 6, 3, 6, bg::FLOOR_MESH);
    l.bgBlock(2, 5, 6, 6, bg::FLOOR_MESH);
    l.bgBlock(2, 2, 4, 5, bg::FLOOR_MESH);
    l.bgBlock(3, 4, 4, 4, bg::FLOOR_MESH);
    l.chest(4, 4, fg::GREEN_CHEST_OPEN, false);
    for (int dx = 1; dx <= 7; ++dx) {
        for (int dy = 1; dy <= 7; ++dy) {
            Tile const& t = l.tile(dx, dy);
            if (t.background != bg::FLOOR_MESH || t.foreground != fg::EMPTY) continue;
            // Of 100 rolls, 15 give a trap, 14 a closed portcullis, 10 a web and 21 bones; the
            // last 40 leave the cell clear.
            int const roll = d100();
            if (roll <= 15) l.trap(dx, dy);
            else if (roll <= 29) l.fg(dx, dy, fg::PORTCULLIS_CLOSED);
            else if (roll <= 39) l.fg(dx, dy, fg::WEB);
            else if (roll <= 60) l.bones(dx, dy, globalRandom.coinFlip(0.5));
        }
    }
}

void layOutMykonidColony(Layout& l) {
    l.bgBlock(0, 8, 0, 8, bg::SWAMP);
    l.monster(4, 4, MonsterID::MYKONID_DEEP);
    l.chest(4, 4, fg::BLUE_CHEST_OPEN, false);
    for (int dx = 0; dx <= 8; ++dx) {
        for (int dy = 0; dy <= 8; ++dy) {
            if (dx == 4 && dy == 4) continue;
            bool const middle = dx >= 2 && dx <= 6 && dy >= 2 && dy <= 6;
            // The roll comes before the test for the middle, so outer cells use up a random number
            // too. Swapping the two would change what follows from the same seed. A tree cell gets
            // nothing else, hence the continue.
            if (d100() <= 24 && middle) {
                l.bg(dx, dy, bg::SWAMP_TREE);
                continue;
            }
            // The later rolls happen only when the earlier ones fail, so the chances are 15, about
            // 5 and about 4 in 100. At most one mykonid is spawned in a cell here.
            if (d100() <= 15) l.monster(dx, dy, MonsterID::MYKONID);
            else if (d100() <= 6) l.monster(dx, dy, MonsterID::MYKONID_POISON);
            else if (d100() <= 5) l.monster(dx, dy, MonsterID::ELDERMYKONID);
            if (d100() <= 15) l.item(dx, dy, ItemKind::MUSHROOM);
            if (d100() <= 15) l.fg(dx, dy, fg::POISON);
            if (d100() <= 10) l.bg(dx, dy, bg::SWAMP_WATER);
        }
    }
}

void layOutTrainer(Layout& l) {
    l.bgBlock(1, 7, 1, 7, bg::GRASS);
    auto const kind = globalRandom.uniformInt<uint8_t>(fg::TRAINER_1, fg::TRAINER_5);
    // Each trainer offers one of two lessons (the first at even odds or better).
    static constexpr std::array<std::pair<uint8_t, uint8_t>, 5> offers{
        std::pair<uint8_t, uint8_t>{AttributeID::MAX_ENERGY, AttributeID::DEXTERITY},
        {AttributeID::MAX_HEALTH, AttributeID::STRENGTH},
        {AttributeID::ATTACK, AttributeID::ATTACK},
        {AttributeID::PERCEPTION, AttributeID::LUCK},
        {AttributeID::MAX_MANA, AttributeID::SPELL_POWER}};
    // The kind serves as an index, so the five trainers must be consecutive and the table must
    // keep their order: TRAINER_4 gives entry 3, perception or luck.
    auto const [first, second] = offers[kind - fg::TRAINER_1];
    uint8_t offer = first;
    // The third trainer has the same lesson twice, so no random number is spent on choosing.
    if (kind != fg::TRAINER_3) offer = globalRandom.uniformReal(0.0, 1.0) >= 0.5 ? first : second;
    l.fgState(4, 3, kind, offer);
}

void layOutWitch(Layout& l) {
    l.bgBlock(1, 7, 1, 7, bg::GRASS);
    l.fg(4, 3, fg::HUT);
    l.monster(4, 4, MonsterID::WITCH);
    l.fg(4, 5, fg::CAMPFIRE);
    // Listed after the hut and the campfire are set, so neither can be overwritten. Seven cells
    // are popped, of at most 34.
    PositionStack free = l.freeTiles();
    for (int i = 0; i < 2; ++i) l.level.getTile(free.pop()).foreground = fg::BUSH;
    for (int i = 0; i < 3; ++i) l.item(free.pop(), ItemKind::MUSHROOM);
    for (int i = 0; i < 2; ++i) l.item(free.pop(), ItemKind::HERB);
    l.sound(SOUND_WITCH);
}

void layOutMedusa(Layout& l) {
    l.bgBlock(1, 7, 1, 7, bg::MUD_FLOOR);
    l.bgBlock(3, 5, 3, 5, bg::FLOOR_PALACE);
    for (auto [dx, dy] : {std::pair{3, 3}, std::pair{5, 3}, std::pair{3, 5}, std::pair{5, 5}}) {
        l.fg(dx, dy, fg::PEDESTAL_EMPTY);
    }
    l.monster(4, 4, MonsterID::MEDUSA);
    // Rolls 16 to 100 give the chest; the other 15 in 100 give the head in its place.
    if (d100() > 15) l.chest(4, 5, fg::BLUE_CHEST_OPEN, false);
    else l.item(4, 5, ItemKind::MAGIC_HEAD_OF_MEDUSA);
    std::array<uint8_t, 5> heroes{};
    // Relies on five consecutive hero kinds from PETRIFIED_HERO_1 on. Shuffling the list, not
    // drawing five times, makes each hero appear exactly once.
    for (size_t i = 0; i < heroes.size(); ++i) heroes[i] = static_cast<uint8_t>(fg::PETRIFIED_HERO_1 + i);
    globalRandom.shuffle(heroes);
    constexpr std::array<std::pair<int, int>, 5> spots{std::pair{2, 2}, {3, 7}, {6, 1}, {7, 6}, {1, 4}};
    for (size_t i = 0; i < spots.size(); ++i) l.fg(spots[i].first, spots[i].second, heroes[i]);
    l.sound(SOUND_SNAKE);
}

// The layout of one kind; returns the offset where the creature is to stand,
// or none to leave it where it stepped.
std::optional<std::pair<int, int>> layOut(Layout& l, RoomType::Enum type, bool goblinTraditions) {
    // Cases that set no background of their own, such as the gold room, rely on the plain floor
    // revealRoom has already laid. Those that fill the room with danger return a cell they have
    // kept clear.
    switch (type) {
        case RoomType::EMPTY:
            break;
        case RoomType::GOLD:
            for (int dx = 3; dx <= 5; ++dx) {
                for (int dy = 3; dy <= 5; ++dy) l.coins(dx, dy);
            }
            break;
        case RoomType::GREEN_CHESTS:
            l.chest(3, 4, fg::GREEN_CHEST_LOCKED, false);
            l.chest(5, 4, fg::GREEN_CHEST_LOCKED, false);
            l.chest(4, 4, fg::GREEN_CHEST_OPEN, false);
            break;
        case RoomType::MONSTER_TRAP:
            for (int dx = 1; dx <= 7; ++dx) {
                for (int dy = 1; dy <= 7; ++dy) {
                    // The centre is kept free for the creature, which leaves 48 cells for
                    // monsters. The trap room below does the same.
                    if (dx != 4 || dy != 4) l.randomMonster(dx, dy, Creatures::MonsterList::LAND);
                }
            }
            return std::pair{4, 4};
        case RoomType::NEXUS:
            l.fg(3, 3, fg::STATUE_TOP);
            l.fg(5, 3, fg::STATUE_TOP);
            l.fg(3, 4, fg::STATUE_BOTTOM);
            l.fg(5, 4, fg::STATUE_BOTTOM);
            l.fgState(4, 4, fg::PENTAGRAM, 1);
            break;
        case RoomType::SANCTUM:
            l.fg(3, 4, fg::BRAZIER);
            l.fg(5, 4, fg::BRAZIER);
            l.fgState(4, 4, fg::SANCTUM, 1);
            break;
        case RoomType::TRAPS:
            for (int dx = 1; dx <= 7; ++dx) {
                for (int dy = 1; dy <= 7; ++dy) {
                    if (dx != 4 || dy != 4) l.trap(dx, dy);
                }
            }
            return std::pair{4, 4};
        case RoomType::TREASURE:
            for (int dx = 3; dx <= 5; ++dx) l.chest(dx, 4, fg::CHEST, false);
            break;
        case RoomType::FIRE_DEMON:
            layOutFireDemon(l);
            return std::pair{4, 6};
        case RoomType::CRYSTAL_CHAMBER:
            layOutCrystalChamber(l);
            break;
        case RoomType::RED_DRAGON:
            layOutRedDragon(l);
            break;
        case RoomType::GOBLIN_KING:
            layOutGoblinKing(l);
            return std::pair{4, 6};
        case RoomType::LONELY_BRAZIER:
            l.bgBlock(1, 7, 1, 7, bg::FLOOR_CRYSTAL);
            l.fg(4, 4, fg::BRAZIER);
            break;
        case RoomType::FORGE:
            l.bgBlock(1, 7, 1, 7, bg::FLOOR_COBBLESTONE);
            l.fg(3, 3, fg::BRAZIER);
            l.fg(5, 3, fg::BRAZIER);
            l.fgState(4, 3, fg::ANVIL, 0);
            break;
        case RoomType::GRAVEYARD:
            l.bgBlock(1, 7, 1, 7, bg::MUD_FLOOR);
            for (int dx : {2, 4, 6}) {
                l.fg(dx, 3, fg::GRAVESTONE);
                l.fg(dx, 4, fg::GRAVE_UNDISTURBED);
            }
            break;
        case RoomType::GUARDED_TREASURY:
            layOutGuardedTreasury(l);
            break;
        case RoomType::LAKE:
            l.bgBlock(3, 5, 3, 5, bg::WATER);
            break;
        case RoomType::LAVA_LAKE:
            for (int dx = 3; dx <= 5; ++dx) {
                // Draws the lava kind anew for each of the nine cells, so they may differ.
                for (int dy = 3; dy <= 5; ++dy) l.bg(dx, dy, TileKind::randomLava());
            }
            break;
        case RoomType::MAGMA_TREASURE:
            layOutMagmaTreasure(l);
            break;
        case RoomType::LORD_OF_THE_UNDEAD:
            layOutLordOfTheUndead(l);
            return std::pair{4, 6};
        case RoomType::MAGIC_LAMP:
            l.bgBlock(1, 7, 1, 7, bg::WHITE_MARBLE);
            l.bgBlock(4, 4, 3, 6, bg::CARPET);
            l.fg(3, 2, fg::BRAZIER);
            l.fg(5, 2, fg::BRAZIER);
            l.fg(4, 2, fg::PEDESTAL_LAMP);
            break;
        case RoomType::ORC_VILLAGE:
            layOutOrcVillage(l, goblinTraditions);
            break;
        case RoomType::PRISON:
            layOutPrison(l);
            break;
        case RoomType::RAT_KING:
            layOutRatKing(l);
            break;
        case RoomType::SPIDER_QUEEN:
            layOutSpiderQueen(l);
            return std::pair{4, 6};
        case RoomType::PRAYER_STATUE:
            l.bgBlock(1, 7, 1, 7, bg::WHITE_MARBLE);
            l.fg(3, 3, fg::BRAZIER);
            l.fg(5, 3, fg::BRAZIER);
            l.fg(4, 3, fg::PRAYER_TOP);
            l.fg(4, 4, fg::PRAYER_BASE);
            break;
        case RoomType::UNDERGROUND_FOREST:
            layOutUndergroundForest(l);
            break;
        case RoomType::LIBRARY:
            layOutShelves(l, true);
            break;
        case RoomType::ALCHEMIST_LAB:
            layOutShelves(l, false);
            break;
        case RoomType::SPIRAL_TREASURE_TRAP:
            layOutSpiralTreasureTrap(l);
            break;
        case RoomType::MYKONID_COLONY:
            layOutMykonidColony(l);
            break;
        case RoomType::TRAINER:
            layOutTrainer(l);
            break;
        case RoomType::WITCH:
            layOutWitch(l);
            break;
        case RoomType::MERCHANT:
            l.bgBlock(1, 7, 1, 7, bg::GRASS);
            l.merchant(4, 3, MerchantType::RANDOM);
            l.fg(4, 4, fg::CAMPFIRE);
            break;
        case RoomType::MERCHANT_SHOP:
            l.bgBlock(1, 7, 1, 7, bg::THIEVES_DEN_FLOOR);
            drawRoomRing(l.level, l.corner, bg::WALL_BRICK);
            // Replaces the ring's wall at (4, 7), so it has to come after drawRoomRing.
            placeDoor(l.level, l.at(4, 7), false, bg::THIEVES_DEN_FLOOR);
            l.fg(2, 2, fg::BOOKCASE_TOP);
            l.fg(2, 3, fg::BOOKCASE_BOTTOM);
            l.fg(6, 2, fg::ALCHEMIST_TABLE);
            l.fg(6, 6, fg::WELL);
            l.merchant(4, 3, MerchantType::RANDOM);
            l.fg(4, 4, fg::CAMPFIRE);
            break;
        case RoomType::WIZARD:
            l.bgBlock(1, 7, 1, 7, bg::GRASS);
            l.fg(4, 3, fg::OLD_WIZARD);
            l.fg(4, 4, fg::CAMPFIRE);
            break;
        case RoomType::WELL:
            l.bgBlock(3, 5, 3, 5, bg::FLOOR_COBBLESTONE);
            l.fg(4, 4, fg::WELL);
            break;
        case RoomType::MEDUSA:
            layOutMedusa(l);
            break;
        case RoomType::STAFF_PIECE:
            l.bgBlock(1, 7, 1, 7, bg::WHITE_MARBLE);
            l.fg(4, 4, fg::STAFF_PIECE);
            break;
        case RoomType::COUNT:
            break;
    }
    return std::nullopt;
}

}  // namespace

RoomHost& RoomHost::standard() {
    // Built on the first call and kept until the program ends, so later callers share this host
    // and its thieves' den.
    static StandardHost host;
    return host;
}

// Changes only the background of the 49 interior cells; whatever stands on them, and the outermost
// line of the square, stays.
void fillRoomInterior(Level& level, Position2D<short> const& corner, uint8_t backgroundKind) {
    for (int dx = 1; dx <= 7; ++dx) {
        for (int dy = 1; dy <= 7; ++dy) level.getTileXY(corner.x + dx, corner.y + dy).background = backgroundKind;
    }
}

// The 5 by 5 cells inside the ring keep their background, so a floor painted earlier survives.
void drawRoomRing(Level& level, Position2D<short> const& corner, uint8_t backgroundKind) {
    for (int dx = 1; dx <= 7; ++dx) {
        for (int dy = 1; dy <= 7; ++dy) {
            if (isRing(dx, dy)) level.getTileXY(corner.x + dx, corner.y + dy).background = backgroundKind;
        }
    }
}

// Looks at offsets 1 to 6 both ways, so at most 36 cells, and tests only the foreground: a cell
// with a monster or an item on it may still be listed. Call it after the fixed furniture is
// placed. Layouts pop without asking, and an exhausted stack would give the level's cell (0, 0).
PositionStack getFreeRoomTiles(Position2D<short> const& corner, Level const& level) {
    std::vector<Position2D<short>> cells;
    for (int dx = 1; dx <= 6; ++dx) {
        for (int dy = 1; dy <= 6; ++dy) {
            Position2D<short> const p{static_cast<short>(corner.x + dx), static_cast<short>(corner.y + dy)};
            if (level.getTileConst(p).foreground == fg::EMPTY) cells.push_back(p);
        }
    }
    globalRandom.shuffle(cells);
    return PositionStack(std::move(cells));
}

// Walks left and then up for as long as the neighbour is still hidden room. From (24, 18) in a
// room whose corner is (20, 10), x goes down to 20 and then y to 10. It works only before the room
// is revealed, since revealing replaces the background it follows. The tests against 0 keep it
// inside the level.
Position2D<short> findRoomCorner(Level const& level, Position2D<short> const& position) {
    Position2D<short> corner = position;
    while (corner.x > 0 && level.getTileXY(corner.x - 1, corner.y).background == tiles::bg::UNKNOWN_ROOM) --corner.x;
    while (corner.y > 0 && level.getTileXY(corner.x, corner.y - 1).background == tiles::bg::UNKNOWN_ROOM) --corner.y;
    return corner;
}

Position2D<short> revealRoom(Position2D<short> const& position, Level& level, RoomType::Enum type,
                             bool goblinTraditions) {
    return revealRoom(position, level, type, goblinTraditions, RoomHost::standard());
}

Position2D<short> revealRoom(Position2D<short> const& position, Level& level, RoomType::Enum type,
                             bool goblinTraditions, RoomHost& host) {
    // Held until the function returns, so code that takes the same lock never meets a half-built
    // room.
    std::lock_guard frame(frameLock());
    Position2D<short> const corner = findRoomCorner(level, position);
    // The corner cannot be negative if the position was in the level, so testing the opposite
    // corner covers the whole square. On failure nothing has been changed or recorded yet.
    if (!level.isInGrid(corner.x + roomSide - 1, corner.y + roomSide - 1)) {
        writeLogf(LogLevel::WARNING, "Room at ({}, {}) does not fit into its level", corner.x, corner.y);
        return position;
    }

    if (type == RoomType::STAFF_PIECE) host.setLastStaffPieceDepth(level.getDepth());
    // Types in the forced list also reset the second counter, which enterRoom passes to
    // chooseRoomType on later draws.
    if (std::find(forcedRoomTypes.begin(), forcedRoomTypes.end(), type) != forcedRoomTypes.end()) {
        host.setLastForcedRoomDepth(level.getDepth());
    }
    // The names are indexed by type, so an unknown type must not reach this lookup.
    if (type < RoomType::COUNT) {
        std::string const key = "[ROOM_" + std::string(roomTypeNames[type]) + "_DESCRIPTION]";
        presentation().addLogMessage(ResourceManager::getString(StringID(key)), graphics::Colour{255, 255, 0});
    }

    for (int dx = 0; dx < roomSide; ++dx) {
        for (int dy = 0; dy < roomSide; ++dy) {
            Position2D<short> const p{static_cast<short>(corner.x + dx), static_cast<short>(corner.y + dy)};
            Tile& tile = level.getTile(p);
            // Wipes the hidden background from the full square, including the outer line that most
            // layouts leave alone. From here on findRoomCorner can no longer find this room.
            tile.background = level.getFloorKind();
            // A hidden room's empty cells hold its id, which goes; a thing laid
            // on one since keeps its own record, or a shop would be left
            // naming no merchant (and its save would not load back).
            if (tile.foreground == fg::EMPTY) tile.state = tile.data1 = tile.data2 = 0;
            level.markExplored(p, false);
        }
    }

    // Tested only after the floor is laid, so an unknown type still leaves a plain, open room.
    if (type >= RoomType::COUNT) {
        writeLogf(LogLevel::WARNING, "Trying to reveal unknown room type: {}", static_cast<int>(type));
        return position;
    }
    Layout layout(level, corner, host);
    // The layout gives an offset, which is turned into a level position here; without one the
    // creature's own position is returned.
    if (auto const stand = layOut(layout, type, goblinTraditions)) return layout.at(stand->first, stand->second);
    return position;
}

void enterRoom(Creatures::Creature& creature, Level& level, Position2D<short> const& position,
               std::optional<RoomType::Enum> roomType, RoomHost& host) {
    seedFromRoom(level, position);
    // Drawn even when the caller names a type. The counters must be read before revealRoom, which
    // may overwrite them with this depth.
    RoomType::Enum const drawn =
        chooseRoomType(level.getDepth(), host.getLastStaffPieceDepth(), host.getLastForcedRoomDepth());
    RoomType::Enum type = roomType.value_or(drawn);
    if (!roomType && creature.getTraitLevel(TraitID::VISIONS) != 0) {
        auto other = drawn;
        // Draws again until the second type differs from the first and is not the staff piece. The
        // range stops at COUNT - 1, so COUNT itself never comes up.
        while (other == drawn || other == RoomType::STAFF_PIECE) {
            other = static_cast<RoomType::Enum>(globalRandom.uniformInt<int>(0, RoomType::COUNT - 1));
        }
        host.showVisions(creature, level, position, drawn, other);
        // The room stays hidden: both types have gone to the host, and nothing is revealed by this
        // call.
        return;
    }
    // Must be worked out before revealRoom, which erases the hidden background that the search for
    // the corner depends on.
    Level::Square const room{findRoomCorner(level, position), short(roomSide)};
    Position2D<short> const stand =
        revealRoom(position, level, type, creature.hasPerk(PerkID::GOBLIN_TRADITIONS), host);
    // The room's own monsters, or anyone who stood in it before, may hold the
    // place it gives: the character lands on the nearest free floor of the
    // room (never back in the doorway it came from), or stays.
    if (level.placeCreature(creature, stand, Level::Landing::EXACT)) return;
    // The search starts from the wanted cell and is limited to the room's square. When it finds
    // nothing, the creature is not moved.
    if (auto const inside = level.nearestFreeCell(stand, &creature, room))
        level.placeCreature(creature, *inside, Level::Landing::EXACT);
}

}  // namespace vorrak::level::Rooms
