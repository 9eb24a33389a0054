// Laying out the special rooms: every kind at two seeds, the creature's place,
// the depth counters and the variants.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>
#include <vector>

#include "creatures/attribute_id.h"
#include "creatures/character_fixture.h"
#include "creatures/monster_profile.h"
#include "engine/frame_lock.h"
#include "engine/random.h"
#include "engine/resource_manager.h"
#include "game/presentation.h"
#include "items/item_ids.h"
#include "items/merchant.h"
#include "generation_support.h"
#include "monster_world.h"
#include "support/test_support.h"
#include "world/dungeon_kind.h"
#include "world/room_layout.h"
#include "world/tile_rules.h"
#include "world/tile_world.h"

namespace Rooms = vorrak::level::Rooms;
namespace RoomType = vorrak::level::Rooms::RoomType;
using vorrak::Creatures::MonsterID;
namespace bg = vorrak::level::tiles::bg;
namespace fg = vorrak::level::tiles::fg;
using vorrak::testing::LogCapture;
using vorrak::testing::RecordingPopulator;

namespace {

// A room's description is looked up while it is laid out; the key then stands
// for itself in the text tables. Each case leaves the tables as it found them,
// so a later test that loads the real texts meets no stale entry.
class RoomLayout : public ::testing::Test {
protected:
    // The fixture's destructor runs even when an ASSERT ends a case early, so the tables are
    // emptied on that path too.
    ~RoomLayout() override { ResourceManager::cleanUp(); }
};

// Rooms are 9 by 9, so this one covers cells 10 to 18 on both axes. With a side of 30 it keeps
// open floor on all four sides, which the reachability walk needs.
constexpr Position2D<short> corner{10, 10};
constexpr short levelSide = 30;

// Stands in for the running game while a room is laid out. Monsters are only noted in a list and
// never put on the level, so a test asks the host, not the level, who stands where.
class RecordingHost : public Rooms::RoomHost {
public:
    struct Spawn {
        Position2D<short> position;
        MonsterID::Enum id;
    };
    // Items, traps, merchants and requests for monster kinds go to this recorder, while the spawns
    // themselves come back to the host.
    vorrak::LevelPopulator& populator() override { return places; }
    void spawnMonsterAt(Level&, Position2D<short> const& p, MonsterID::Enum id) override {
        spawns.push_back({p, id});
        // The flag is sticky: one spawn made without the lock turns it false for good. It also
        // stays true when nothing spawns, so a test that reads it must check the number of spawns
        // as well.
        allUnderFrameLock = allUnderFrameLock && vorrak::frameLock().heldByCurrentThread();
    }
    // Gives the same kind for whatever argument, so this answer never depends on a draw and is
    // never empty.
    std::optional<MonsterID::Enum> thievesDenMonster(uint8_t) override { return MonsterID::THIEF; }
    // Writes go to other fields than the getters read. A layout that sets a counter therefore does
    // not change what the same host reports as the last depth, and a test can set the one and
    // check the other.
    void setLastStaffPieceDepth(uint8_t depth) override { staffDepth = depth; }
    void setLastForcedRoomDepth(uint8_t depth) override { forcedDepth = depth; }
    uint8_t getLastStaffPieceDepth() const override { return lastStaff; }
    uint8_t getLastForcedRoomDepth() const override { return lastForced; }
    // Only notes the two offers. Nothing is revealed from here, so the room stays hidden after the
    // call.
    void showVisions(vorrak::Creatures::Creature&, Level&, Position2D<short> const&, RoomType::Enum a,
                     RoomType::Enum b) override {
        visions.emplace_back(a, b);
    }

    // Counts spawns at a room offset, of one kind or, without an id, of any kind. It returns a
    // number and not a yes or no, so that two monsters on one cell fail a check for exactly one.
    int monstersAt(int dx, int dy, std::optional<MonsterID::Enum> id = std::nullopt) const {
        int count = 0;
        for (auto const& s : spawns) {
            count += s.position == Position2D<short>{short(corner.x + dx), short(corner.y + dy)} && (!id || s.id == *id);
        }
        return count;
    }
    // The same count for items. The recorder holds level positions, so the offset is moved by the
    // corner first: (4, 2) looks at cell (14, 12).
    int itemsAt(int dx, int dy, std::optional<ItemID> id = std::nullopt) const {
        int count = 0;
        for (auto const& i : places.items) {
            count += i.position == Position2D<short>{short(corner.x + dx), short(corner.y + dy)} && (!id || i.item == *id);
        }
        return count;
    }

    RecordingPopulator places;
    std::vector<Spawn> spawns;
    // Empty means the layout never set the counter, which is different from setting it to 0.
    std::optional<uint8_t> staffDepth;
    std::optional<uint8_t> forcedDepth;
    // Zero means no staff piece and no forced room so far. Tests that enter a room at depth 12
    // raise these where the choice of kind must not be swayed by a long gap.
    uint8_t lastStaff = 0;
    uint8_t lastForced = 0;
    bool allUnderFrameLock = true;
    std::vector<std::pair<RoomType::Enum, RoomType::Enum>> visions;
};

// A floor level of stone floor with one reserved room at `corner`.
std::unique_ptr<Level> levelWithRoom(uint64_t seed, uint8_t depth = 12) {
    vorrak::testing::loadGenerationTables();
    auto level = std::make_unique<Level>(1, vorrak::dungeon::MAZEHOLD, levelSide, depth);
    level->setTileKinds(bg::FLOOR_DIRT, bg::BRICKWALL);
    for (int x = 0; x < levelSide; ++x) {
        for (int y = 0; y < levelSide; ++y) {
            // The outermost cells become wall, which leaves floor from 1 to 28 on both axes.
            bool const edge = x == 0 || y == 0 || x == levelSide - 1 || y == levelSide - 1;
            level->getTileXY(x, y).background = edge ? bg::BRICKWALL : bg::FLOOR_DIRT;
        }
    }
    // Seeded after the floor is laid and directly before the room is placed, so the same seed
    // gives the same hidden room whatever ran earlier in the process.
    globalRandom.seed(seed);
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_TRUE(Rooms::placeRoom(*level, corner));
    return level;
}

// Turns a place inside the room, 0 to 8 on each axis, into a level position: (0, 4), the middle of
// the west edge, is cell (10, 14).
Position2D<short> offset(int dx, int dy) { return {short(corner.x + dx), short(corner.y + dy)}; }

// Reveals the room as a creature stepping on (dx, dy) would.
Position2D<short> reveal(Level& level, RoomType::Enum type, RecordingHost& host, int dx = 0, int dy = 4,
                         bool goblinTraditions = false) {
    // The generator is set from the room itself before the layout draws anything. Without this
    // step the result would depend on the generator's state at that moment and not on the room,
    // and two entries into the same room could differ.
    Rooms::seedFromRoom(level, offset(dx, dy));
    return Rooms::revealRoom(offset(dx, dy), level, type, goblinTraditions, host);
}

// Whether a creature can walk from outside the room to `goal`: doors,
// portcullises and webs can be opened or torn, everything else that blocks
// stays in the way.
bool reachableFromOutside(Level const& level, Position2D<short> goal) {
    // Decides one cell for the walk below: whatever does not block is open, and of the blocking
    // cells only doors and closed portcullises can still count as open.
    auto passable = [&](int x, int y) {
        Tile const& t = level.getTileXY(x, y);
        if (!t.isBlocking()) return true;
        bool const openable = t.hasFlag(TileFlag::DOOR) || t.foreground == fg::PORTCULLIS_CLOSED;
        // The background has the last word: a door standing on a tile whose floor itself blocks
        // movement is no way in. A layout that puts a door into its wall but forgets to lay floor
        // under it is caught here.
        return openable && !(t.getBackgroundKind().getFlags() & TileFlag::BLOCKS_MOVEMENT);
    };
    std::vector<std::vector<bool>> seen(levelSide, std::vector<bool>(levelSide, false));
    // Cell (3, 3) lies on the floor outside the room, clear of the level's wall and of cells 10 to
    // 18. Only passable cells are queued after it, so a goal that blocks is never reached.
    std::deque<Position2D<short>> open{{3, 3}};
    seen[3][3] = true;
    while (!open.empty()) {
        auto const p = open.front();
        open.pop_front();
        if (p == goal) return true;
        for (auto [ox, oy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
            int const x = p.x + ox, y = p.y + oy;
            // The bounds check has to come first, as the next operand uses x and y as indices into
            // seen.
            if (!level.isInBoundsXY(x, y) || seen[x][y] || !passable(x, y)) continue;
            // Marked when queued, not when taken out, so a cell enters the queue at most once and
            // the search ends after at most 900 cells.
            seen[x][y] = true;
            open.push_back({short(x), short(y)});
        }
    }
    return false;
}

// What must stand where in a room of one kind.
struct Feature {
    // Says how to read the value below: as a background or foreground kind, a monster id or an
    // item id. For a trap the value is not looked at.
    enum What { BACKGROUND, FOREGROUND, MONSTER, ITEM, TRAP } what;
    int dx, dy;
    int value;
};
// One expected room. The stand is an offset from the corner, like the places of the features, and
// cells that no feature names are only held to the general checks of the test.
struct RoomCase {
    RoomType::Enum type;
    std::optional<std::pair<int, int>> stand;  // none: where it stepped
    std::vector<Feature> features;
};

// Checks the background alone. What stands on the same cell needs an entry of its own, as at (4,
// 2) of the goblin king's room, where throne, monster and key are three features.
Feature back(int dx, int dy, int kind) { return {Feature::BACKGROUND, dx, dy, kind}; }
Feature fore(int dx, int dy, int kind) { return {Feature::FOREGROUND, dx, dy, kind}; }
Feature mon(int dx, int dy, int id) { return {Feature::MONSTER, dx, dy, id}; }
// A monster of whatever kind the populator picked.
constexpr int anyMonster = -1;
Feature item(int dx, int dy, int id) { return {Feature::ITEM, dx, dy, id}; }
// A trap of any kind.
Feature trap(int dx, int dy) { return {Feature::TRAP, dx, dy, 0}; }
// Random coins, as the recording populator notes them (no item kind of its own).
constexpr int randomCoins = 0;

// Built once, on the first call, and then shared. Each row is checked at both seeds, so a feature
// belongs here only if it comes out the same at each of them; what the draws move about must be
// left out. The order of the rows does not matter, because the test takes the kind from the row.
std::vector<RoomCase> const& roomCases() {
    static std::vector<RoomCase> const cases{
        {RoomType::EMPTY, {}, {back(4, 4, bg::FLOOR_DIRT), fore(4, 4, fg::EMPTY)}},
        {RoomType::GOLD, {}, {item(3, 3, randomCoins), item(5, 5, randomCoins), item(4, 4, randomCoins)}},
        {RoomType::GREEN_CHESTS, {}, {fore(3, 4, fg::GREEN_CHEST_LOCKED), fore(5, 4, fg::GREEN_CHEST_LOCKED), fore(4, 4, fg::GREEN_CHEST_OPEN)}},
        {RoomType::MONSTER_TRAP, std::pair{4, 4}, {mon(1, 1, anyMonster), mon(7, 7, anyMonster)}},
        {RoomType::NEXUS, {}, {fore(3, 3, fg::STATUE_TOP), fore(5, 4, fg::STATUE_BOTTOM), fore(4, 4, fg::PENTAGRAM)}},
        {RoomType::SANCTUM, {}, {fore(3, 4, fg::BRAZIER), fore(5, 4, fg::BRAZIER), fore(4, 4, fg::SANCTUM)}},
        {RoomType::TRAPS, std::pair{4, 4}, {fore(4, 4, fg::EMPTY)}},
        {RoomType::TREASURE, {}, {fore(3, 4, fg::CHEST), fore(4, 4, fg::CHEST), fore(5, 4, fg::CHEST)}},
        {RoomType::FIRE_DEMON, std::pair{4, 6}, {back(1, 1, bg::WALL_BRIMSTONE), back(4, 1, bg::FLOOR_DIRT), mon(4, 2, MonsterID::FIREDEMON), mon(2, 3, MonsterID::MAGMALIZARD), mon(6, 4, MonsterID::MAGMALIZARD)}},
        {RoomType::CRYSTAL_CHAMBER, {}, {back(1, 1, bg::FLOOR_STONE), fore(5, 2, fg::CRYSTAL_TOP), fore(5, 3, fg::CRYSTAL_BOTTOM), fore(7, 6, fg::CRYSTAL_BOTTOM)}},
        {RoomType::RED_DRAGON, {}, {back(4, 4, bg::FLOOR_MARBLE), back(1, 4, bg::DRAGON_WALL), fore(4, 4, fg::GREEN_CHEST_OPEN), back(4, 7, bg::FLOOR_MARBLE), fore(4, 7, fg::PORTCULLIS_CLOSED), mon(4, 6, MonsterID::REDDRAGON)}},
        {RoomType::GOBLIN_KING, std::pair{4, 6}, {back(1, 4, bg::WALL_BRICK), fore(4, 1, fg::CLOSED_DOOR), fore(4, 2, fg::THRONE), mon(4, 2, MonsterID::GOBLINKING), item(4, 2, ItemKind::TOOL_GOLD_KEY), back(4, 5, bg::CARPET)}},
        {RoomType::LONELY_BRAZIER, {}, {back(1, 1, bg::FLOOR_CRYSTAL), fore(4, 4, fg::BRAZIER)}},
        {RoomType::FORGE, {}, {back(7, 7, bg::FLOOR_COBBLESTONE), fore(4, 3, fg::ANVIL), fore(3, 3, fg::BRAZIER)}},
        {RoomType::GRAVEYARD, {}, {back(1, 1, bg::MUD_FLOOR), fore(2, 3, fg::GRAVESTONE), fore(6, 4, fg::GRAVE_UNDISTURBED)}},
        {RoomType::GUARDED_TREASURY, {}, {back(2, 2, bg::WALL_DARK), back(7, 6, bg::WALL_DARK), fore(3, 3, fg::STATUE_TOP), item(5, 3, ItemKind::COINS_LARGE), item(4, 4, ItemKind::COINS_LARGE), back(6, 6, bg::FLOOR_HEWN), mon(4, 4, anyMonster), trap(3, 5), trap(6, 5), mon(6, 6, anyMonster)}},
        {RoomType::LAKE, {}, {back(3, 3, bg::WATER), back(5, 5, bg::WATER), back(2, 2, bg::FLOOR_DIRT)}},
        {RoomType::LAVA_LAKE, {}, {back(2, 2, bg::FLOOR_DIRT)}},
        {RoomType::MAGMA_TREASURE, {}, {back(1, 1, bg::MAGMA), back(4, 4, bg::FLOOR_STONE)}},
        {RoomType::LORD_OF_THE_UNDEAD, std::pair{4, 6}, {fore(4, 1, fg::CLOSED_DOOR), back(4, 1, bg::FLOOR_DIRT), mon(4, 2, MonsterID::LORDOFTHEUNDEAD), item(4, 2, ItemKind::TOOL_GOLD_KEY), fore(4, 2, fg::THRONE)}},
        {RoomType::MAGIC_LAMP, {}, {back(1, 1, bg::WHITE_MARBLE), back(4, 6, bg::CARPET), fore(4, 2, fg::PEDESTAL_LAMP)}},
        {RoomType::ORC_VILLAGE, {}, {back(1, 1, bg::GRASS), fore(4, 4, fg::CAMPFIRE), fore(3, 4, fg::BLUE_CHEST_OPEN)}},
        {RoomType::PRISON, {}, {back(1, 1, bg::WALL_BRICK), back(3, 3, bg::WALL_BRICK), fore(2, 4, fg::CLOSED_DOOR), fore(4, 7, fg::CLOSED_DOOR), mon(4, 8, MonsterID::ORC_VETERAN), item(4, 8, ItemKind::TOOL_SILVER_KEY)}},
        {RoomType::RAT_KING, {}, {back(0, 0, bg::SWAMP), back(8, 8, bg::SWAMP), mon(4, 4, MonsterID::KINGRAT), fore(4, 4, fg::GREEN_CHEST_OPEN)}},
        {RoomType::SPIDER_QUEEN, std::pair{4, 6}, {back(1, 1, bg::WALL_DARK_BRICK), back(4, 1, bg::FLOOR_DIRT), fore(4, 1, fg::WEB), mon(4, 2, MonsterID::SPIDERQUEEN)}},
        {RoomType::PRAYER_STATUE, {}, {back(1, 1, bg::WHITE_MARBLE), fore(4, 3, fg::PRAYER_TOP), fore(4, 4, fg::PRAYER_BASE)}},
        {RoomType::UNDERGROUND_FOREST, {}, {fore(1, 1, fg::TREE_NW), fore(7, 7, fg::TREE_SE), fore(4, 4, fg::TREE_MIX_WEST), item(1, 3, ItemKind::MUSHROOM)}},
        {RoomType::LIBRARY, {}, {back(1, 1, bg::THIEVES_DEN_FLOOR), fore(2, 3, fg::BOOKCASE_TOP), fore(6, 4, fg::BOOKCASE_BOTTOM)}},
        {RoomType::ALCHEMIST_LAB, {}, {fore(4, 3, fg::ALCHEMIST_TABLE), item(2, 4, ItemKind::POTION), item(6, 4, ItemKind::POTION)}},
        {RoomType::SPIRAL_TREASURE_TRAP, {}, {back(1, 1, bg::THIEVES_DEN_WALL), back(1, 2, bg::FLOOR_MESH), back(6, 6, bg::FLOOR_MESH), fore(4, 4, fg::GREEN_CHEST_OPEN)}},
        {RoomType::MYKONID_COLONY, {}, {mon(4, 4, MonsterID::MYKONID_DEEP), fore(4, 4, fg::BLUE_CHEST_OPEN)}},
        {RoomType::TRAINER, {}, {back(1, 1, bg::GRASS)}},
        {RoomType::WITCH, {}, {fore(4, 3, fg::HUT), mon(4, 4, MonsterID::WITCH), fore(4, 5, fg::CAMPFIRE)}},
        {RoomType::MERCHANT, {}, {back(1, 1, bg::GRASS), fore(4, 3, fg::MERCHANT_1), fore(4, 4, fg::CAMPFIRE)}},
        {RoomType::MERCHANT_SHOP, {}, {back(1, 1, bg::WALL_BRICK), back(2, 2, bg::THIEVES_DEN_FLOOR), fore(4, 7, fg::CLOSED_DOOR), fore(6, 6, fg::WELL), fore(4, 3, fg::MERCHANT_1)}},
        {RoomType::WIZARD, {}, {fore(4, 3, fg::OLD_WIZARD), fore(4, 4, fg::CAMPFIRE)}},
        {RoomType::WELL, {}, {back(3, 3, bg::FLOOR_COBBLESTONE), fore(4, 4, fg::WELL)}},
        {RoomType::MEDUSA, {}, {back(1, 1, bg::MUD_FLOOR), back(4, 4, bg::FLOOR_PALACE), fore(3, 3, fg::PEDESTAL_EMPTY), mon(4, 4, MonsterID::MEDUSA)}},
        {RoomType::STAFF_PIECE, {}, {back(1, 1, bg::WHITE_MARBLE), fore(4, 4, fg::STAFF_PIECE)}},
    };
    return cases;
}

}  // namespace

TEST_F(RoomLayout, EveryKindHasItsKeyFeaturesAndAReachablePlaceToStand) {
    // A kind added to the enumeration without a row in the table stops the test here.
    ASSERT_EQ(roomCases().size(), size_t(RoomType::COUNT));
    for (auto const& c : roomCases()) {
        for (uint64_t seed : {5u, 913u}) {
            SCOPED_TRACE(std::string(Rooms::roomTypeNames[c.type]) + " seed " + std::to_string(seed));
            // Made anew for each seed, so the single message expected at the end belongs to this
            // room alone.
            vorrak::ScopedQuietPresentation shown;
            auto level = levelWithRoom(seed);
            RecordingHost host;
            auto const stand = reveal(*level, c.type, host);
            // A row with a stand of (4, 6) expects cell (14, 16); a row without one expects the
            // entry tile, (10, 14).
            Position2D<short> const expected = c.stand ? offset(c.stand->first, c.stand->second) : offset(0, 4);
            EXPECT_EQ(stand, expected);
            EXPECT_FALSE(level->getTile(stand).isBlocking());
            // A free cell is not enough: a creature put there must not be shut in, so a way has to
            // lead to it from the floor outside.
            EXPECT_TRUE(reachableFromOutside(*level, stand));
            // Runs over all 81 cells, the outer edge included: none may keep the hidden
            // background, and each must be explored to at least 128.
            for (int dx = 0; dx < 9; ++dx) {
                for (int dy = 0; dy < 9; ++dy) {
                    EXPECT_NE(level->getTile(offset(dx, dy)).background, bg::UNKNOWN_ROOM);
                    EXPECT_GE(level->getExplored(offset(dx, dy)), 128);
                }
            }
            for (Feature const& f : c.features) {
                SCOPED_TRACE("at " + std::to_string(f.dx) + "," + std::to_string(f.dy));
                Tile const& t = level->getTile(offset(f.dx, f.dy));
                switch (f.what) {
                    case Feature::BACKGROUND: EXPECT_EQ(t.background, f.value); break;
                    case Feature::FOREGROUND: EXPECT_EQ(t.foreground, f.value); break;
                    case Feature::MONSTER:
                        // Exactly one monster is wanted in both branches; this one leaves the kind
                        // open because the populator picks it.
                        if (f.value == anyMonster)
                            EXPECT_EQ(host.monstersAt(f.dx, f.dy), 1);
                        else
                            EXPECT_EQ(host.monstersAt(f.dx, f.dy, MonsterID::Enum(f.value)), 1);
                        break;
                    case Feature::ITEM: EXPECT_EQ(host.itemsAt(f.dx, f.dy, ItemID(f.value)), 1); break;
                    // Traps and monsters share the floor of the guarded treasury, so a trap cell
                    // must also be free of a monster.
                    case Feature::TRAP:
                        EXPECT_TRUE(t.isTrap());
                        EXPECT_EQ(host.monstersAt(f.dx, f.dy), 0);
                        break;
                }
            }
            // Fatal, because the next line reads the first message and there must be one.
            ASSERT_EQ(shown.messages.size(), 1u);
            EXPECT_EQ(shown.messages[0].colour, vorrak::graphics::Colour(255, 255, 0));
        }
    }
}

// Both levels hold the same hidden room, as they use the same seed. They are entered from opposite
// edges, at (0, 4) and (8, 2), and must still agree, since the generator is set from the room and
// not from the tile stepped on. The tiles are compared one by one, spawns and items by number
// only.
TEST_F(RoomLayout, TheSameRoomComesOutTheSameFromAnyEntryTile) {
    for (auto type : {RoomType::RAT_KING, RoomType::MYKONID_COLONY, RoomType::MEDUSA, RoomType::ORC_VILLAGE}) {
        auto first = levelWithRoom(44);
        auto second = levelWithRoom(44);
        RecordingHost a, b;
        reveal(*first, type, a, 0, 4);
        reveal(*second, type, b, 8, 2);
        EXPECT_EQ(first->getTiles(), second->getTiles()) << Rooms::roomTypeNames[type];
        EXPECT_EQ(a.spawns.size(), b.spawns.size());
        EXPECT_EQ(a.places.items.size(), b.places.items.size());
    }
}

TEST_F(RoomLayout, TrapsAndMonsterTrapsFillTheWholeInterior) {
    auto level = levelWithRoom(3);
    RecordingHost host;
    reveal(*level, RoomType::TRAPS, host);
    // The interior is 7 by 7, offsets 1 to 7, and the centre stays free for the creature: 49 - 1 =
    // 48.
    EXPECT_EQ(host.places.traps.size(), 48u);
    for (int dx = 1; dx <= 7; ++dx) {
        for (int dy = 1; dy <= 7; ++dy) {
            // The condition is false for the centre (4, 4) alone, so that cell must hold no trap
            // and all the others must.
            EXPECT_EQ(level->getTile(offset(dx, dy)).isTrap(), dx != 4 || dy != 4);
        }
    }
    auto crowd = levelWithRoom(3);
    // A host of its own keeps the traps of the first room out of the counts for the second.
    RecordingHost crowdHost;
    reveal(*crowd, RoomType::MONSTER_TRAP, crowdHost);
    EXPECT_EQ(crowdHost.spawns.size(), 48u);
    EXPECT_TRUE(crowdHost.allUnderFrameLock) << "a frame never shows half a room";
    // The lock must be given back once the room is laid out.
    EXPECT_FALSE(vorrak::frameLock().heldByCurrentThread());
    EXPECT_EQ(crowdHost.monstersAt(4, 4), 0);
    // Every monster is asked for from all kinds, levels 1 to the room's depth, and is one.
    ASSERT_EQ(crowdHost.places.monsterAsks.size(), 48u);
    for (auto const& ask : crowdHost.places.monsterAsks) {
        EXPECT_EQ(ask.minLevel, 1);
        // The level was made with the default depth, so the upper bound is 12.
        EXPECT_EQ(ask.maxLevel, crowd->getDepth());
        EXPECT_EQ(ask.list, vorrak::Creatures::MonsterList::LAND);
    }
    std::set<MonsterID::Enum> kinds;
    for (auto const& spawn : crowdHost.spawns) {
        kinds.insert(spawn.id);
        // Looks at the monster that was really spawned, not at the request, so a pick that ignored
        // its upper bound would show up here.
        EXPECT_LE(vorrak::Creatures::MonsterProfile::get(spawn.id).getLevel(), crowd->getDepth());
    }
    EXPECT_GT(kinds.size(), 1u) << "a crowd of one kind: the pick ignored the list";
}

TEST_F(RoomLayout, GoblinVillageTradesWithThoseWhoKnowTheirWays) {
    auto level = levelWithRoom(8);
    RecordingHost host;
    reveal(*level, RoomType::ORC_VILLAGE, host, 0, 4, true);
    ASSERT_EQ(host.places.merchants.size(), 1u);
    // The merchant is ordered for the room's own depth, 12.
    EXPECT_EQ(host.places.merchants[0], (std::pair<int, uint8_t>{vorrak::MerchantType::GOBLIN, 12}));
    // Compares the whole tile: grass below, the goblin merchant on it, state 1 and both data
    // values 0.
    EXPECT_EQ(level->getTile(offset(3, 4)), Tile(bg::GRASS, fg::MERCHANT_GOBLIN, 1, 0, 0));
    EXPECT_TRUE(host.spawns.empty());

    // The same seed gives the same hidden room, so the flag is the only thing that differs between
    // the two villages.
    auto hostile = levelWithRoom(8);
    RecordingHost hostileHost;
    reveal(*hostile, RoomType::ORC_VILLAGE, hostileHost, 0, 4, false);
    EXPECT_TRUE(hostileHost.places.merchants.empty());
    EXPECT_EQ(hostile->getTile(offset(3, 4)).foreground, fg::BLUE_CHEST_OPEN);
    EXPECT_EQ(hostileHost.spawns.size(), 14u);
    int huts = 0, bushes = 0;
    // The count covers offsets 1 to 6, the same cells that getFreeRoomTiles offers; each
    // comparison adds 1 where it holds.
    for (int dx = 1; dx <= 6; ++dx) {
        for (int dy = 1; dy <= 6; ++dy) {
            huts += hostile->getTile(offset(dx, dy)).foreground == fg::HUT;
            bushes += hostile->getTile(offset(dx, dy)).foreground == fg::BUSH;
        }
    }
    EXPECT_EQ(huts, 6);
    EXPECT_EQ(bushes, 3);
}

TEST_F(RoomLayout, CrystalGolemOnlyBelowDepthSixty) {
    // The two depths lie on either side of the limit: 60 must still give no golem, 61 must give
    // exactly one. The seed is the same for both.
    for (auto [depth, golems] : {std::pair{60, 0}, std::pair{61, 1}}) {
        auto level = levelWithRoom(21, uint8_t(depth));
        RecordingHost host;
        reveal(*level, RoomType::CRYSTAL_CHAMBER, host);
        int found = 0;
        for (auto const& s : host.spawns) found += s.id == MonsterID::CRYSTALGOLEM;
        EXPECT_EQ(found, golems) << depth;
        int crystals = 0;
        for (auto const& i : host.places.items) crystals += i.item == ItemKind::CRYSTAL_BLUE;
        // The five blue crystals do not depend on the golem and are there at both depths.
        EXPECT_EQ(crystals, 5);
    }
}

// The counters are moved by the reveal itself, not only by entering a room. Depth 17 instead of
// the usual 12 shows that the value written is the level's depth.
TEST_F(RoomLayout, StaffPiecesAndForcedKindsMoveTheDepthCounters) {
    for (int type = 0; type < RoomType::COUNT; ++type) {
        auto level = levelWithRoom(1, 17);
        // A fresh host for each kind, so that a counter set by an earlier kind cannot hide a
        // missing write or look like a wrong one.
        RecordingHost host;
        reveal(*level, RoomType::Enum(type), host);
        bool const forced = type == RoomType::MERCHANT || type == RoomType::MERCHANT_SHOP || type == RoomType::TRAINER;
        // For the other kinds the value must still be empty: moving a counter without cause would
        // put off the next room that depends on it.
        EXPECT_EQ(host.forcedDepth, forced ? std::optional<uint8_t>(17) : std::nullopt) << type;
        EXPECT_EQ(host.staffDepth, type == RoomType::STAFF_PIECE ? std::optional<uint8_t>(17) : std::nullopt) << type;
    }
}

TEST_F(RoomLayout, TrainersOfferOneOfTheirTwoLessons) {
    std::map<int, std::set<int>> offers;
    // One trainer per seed. The seeds are fixed, so the set of offers is the same on each run.
    for (uint64_t seed = 0; seed < 60; ++seed) {
        auto level = levelWithRoom(seed);
        RecordingHost host;
        reveal(*level, RoomType::TRAINER, host);
        Tile const& t = level->getTile(offset(4, 3));
        // The foreground tells which trainer stands there and the state which attribute is
        // offered.
        offers[t.foreground].insert(t.state);
        EXPECT_EQ(t.data1, 0);
    }
    using A = AttributeID;
    // The third trainer has one attribute, the others two. The table says what may be offered; the
    // test does not ask that both lessons of a trainer turn up.
    std::map<int, std::set<int>> const allowed{{fg::TRAINER_1, {A::MAX_ENERGY, A::DEXTERITY}},
                                               {fg::TRAINER_2, {A::MAX_HEALTH, A::STRENGTH}},
                                               {fg::TRAINER_3, {A::ATTACK}},
                                               {fg::TRAINER_4, {A::PERCEPTION, A::LUCK}},
                                               {fg::TRAINER_5, {A::MAX_MANA, A::SPELL_POWER}}};
    for (auto const& [kind, seen] : offers) {
        // Fatal, because at() in the next line would throw for a trainer that the table does not
        // hold.
        ASSERT_TRUE(allowed.contains(kind)) << kind;
        for (int offer : seen) EXPECT_TRUE(allowed.at(kind).contains(offer)) << kind << " " << offer;
    }
    // All five trainers must have appeared, or the checks above would have passed over some of
    // them in silence.
    EXPECT_EQ(offers.size(), 5u);
}

TEST_F(RoomLayout, AnUnknownKindIsClearedAndWarnedAbout) {
    vorrak::ScopedQuietPresentation shown;
    LogCapture log;
    auto level = levelWithRoom(2);
    RecordingHost host;
    // COUNT is one past the last kind, so it is the nearest value that no layout answers to.
    auto const stand = reveal(*level, RoomType::Enum(RoomType::COUNT), host, 3, 3);
    EXPECT_EQ(stand, offset(3, 3));
    EXPECT_TRUE(
        log.contains(LogLevel::WARNING, "Trying to reveal unknown room type: " + std::to_string(RoomType::COUNT)));
    EXPECT_TRUE(shown.messages.empty());
    for (int dx = 0; dx < 9; ++dx) {
        // The whole 9 by 9 block becomes bare floor of the level's own kind. Comparing complete
        // tiles also shows that the hidden room's id is gone from each of them.
        for (int dy = 0; dy < 9; ++dy) EXPECT_EQ(level->getTile(offset(dx, dy)), Tile(bg::FLOOR_DIRT, fg::EMPTY));
    }
}

// The room's id goes from its empty cells; a shop laid on one of them while
// the room was hidden (a genie's lamp used there) keeps its merchant.
TEST_F(RoomLayout, AThingLaidInTheHiddenRoomKeepsItsOwnRecord) {
    vorrak::ScopedQuietPresentation shown;
    LogCapture log;
    auto level = levelWithRoom(2);
    Tile& shop = level->getTile(offset(2, 2));
    // The or is zero only if all three values are. Without an id in the cell the test would prove
    // nothing, as there would be nothing to clear.
    ASSERT_NE(shop.state | shop.data1 | shop.data2, 0) << "the hidden room's id";
    shop.foreground = fg::MERCHANT_1;
    // These values replace the cell's share of the room's id by the shop's own record, which the
    // reveal must not wipe.
    shop.state = 3;
    shop.data1 = 1;
    shop.data2 = 0;
    RecordingHost host;
    reveal(*level, RoomType::Enum(RoomType::COUNT), host, 3, 3);
    // Only the background changes, from hidden to floor; state 3 and data 1 and 0 come through.
    EXPECT_EQ(level->getTile(offset(2, 2)), Tile(bg::FLOOR_DIRT, fg::MERCHANT_1, 3, 1, 0));
    // The neighbour carried the same sort of id but nothing stands on it, so there the values are
    // cleared.
    EXPECT_EQ(level->getTile(offset(2, 3)), Tile(bg::FLOOR_DIRT, fg::EMPTY));
}

TEST_F(RoomLayout, FreeTilesLeaveOutTheLastColumnAndRowAndTakenTiles) {
    auto level = levelWithRoom(2);
    level->getTile(offset(2, 2)).foreground = fg::BUSH;
    // Column 7 is left out for its place and not because something stands there, so this cell is
    // made empty on purpose.
    level->getTile(offset(7, 3)).foreground = fg::EMPTY;
    auto free = Rooms::getFreeRoomTiles(corner, *level);
    // Offsets 1 to 6 on both axes make 36 cells, and the bush takes one of them.
    EXPECT_EQ(free.size(), 35u);
    for (auto const& p : free.getCells()) {
        EXPECT_TRUE(p.x >= corner.x + 1 && p.x <= corner.x + 6 && p.y >= corner.y + 1 && p.y <= corner.y + 6);
        EXPECT_NE(p, offset(2, 2));
    }
    Rooms::drawRoomRing(*level, corner, bg::WALL_BRICK);
    int ring = 0;
    for (int dx = 0; dx < 9; ++dx) {
        for (int dy = 0; dy < 9; ++dy) ring += level->getTile(offset(dx, dy)).background == bg::WALL_BRICK;
    }
    // The ring is the border of the 7 by 7 interior, 4 x 6 = 24 cells; round the whole 9 by 9 room
    // it would be 32.
    EXPECT_EQ(ring, 24);
    Rooms::fillRoomInterior(*level, corner, bg::GRASS);
    // Offset (1, 1) was wall a moment ago: the fill covers the ring's cells too, so a layout that
    // wants both has to fill first and draw the ring afterwards.
    EXPECT_EQ(level->getTile(offset(1, 1)).background, bg::GRASS);
    // The outer edge belongs to neither helper and keeps its hidden background.
    EXPECT_EQ(level->getTile(offset(0, 0)).background, bg::UNKNOWN_ROOM);
}

TEST_F(RoomLayout, EnteringChoosesTheKindPlacesTheCreatureOrShowsVisions) {
    vorrak::ScopedQuietPresentation shown;
    // Depth 12, no forced kind for more than six levels: a merchant, shop or trainer.
    auto level = levelWithRoom(6);
    RecordingHost host;
    host.lastStaff = 12;  // no staff piece due
    vorrak::testing::TestCharacter hero;
    hero.place(offset(0, 4));
    // Without a given kind the entry chooses one from the depth and the host's counters. Here the
    // last forced depth is 0, so the gap is 12 levels.
    Rooms::enterRoom(hero, *level, offset(0, 4), std::nullopt, host);
    EXPECT_EQ(host.forcedDepth, std::optional<uint8_t>(12));
    // The three forced kinds have no place of their own for the creature, so the hero stays on the
    // entry tile.
    EXPECT_EQ(hero.getPosition(), offset(0, 4));
    EXPECT_NE(level->getTile(offset(4, 4)).background, bg::UNKNOWN_ROOM) << "revealed";

    // A given kind wins and leaves the generator where the draws would.
    auto given = levelWithRoom(6);
    RecordingHost givenHost;
    Rooms::enterRoom(hero, *given, offset(0, 4), RoomType::TRAPS, givenHost);
    // The hero still stood at (0, 4) from the first room, so the entry must have moved it to the
    // centre of the trap room.
    EXPECT_EQ(hero.getPosition(), offset(4, 4));
    EXPECT_EQ(givenHost.places.traps.size(), 48u);

    // VISIONS: two different kinds are offered and the room waits.
    auto seen = levelWithRoom(6);
    RecordingHost seer;
    // Rules out a forced kind, which would leave nothing to choose between. The staff counter
    // stays at 0, so a staff piece may come up, and the check below holds only the second offer to
    // be none.
    seer.lastForced = 12;
    // Set only now, because the hero is shared: with the trait on from the start, the first entry
    // would have offered visions instead of laying out the room.
    hero.setTrait(TraitID::VISIONS);
    Rooms::enterRoom(hero, *seen, offset(0, 4), std::nullopt, seer);
    ASSERT_EQ(seer.visions.size(), 1u);
    EXPECT_NE(seer.visions[0].first, seer.visions[0].second);
    EXPECT_NE(seer.visions[0].second, RoomType::STAFF_PIECE);
    EXPECT_EQ(seen->getTile(offset(4, 4)).background, bg::UNKNOWN_ROOM);
}

// The world's own rule for a room entered (the game's world keeps it): the
// room is chosen and laid out at once, as the room entry tells; with VISIONS
// too, as the world without a game has nobody to show the choice to.
TEST_F(RoomLayout, TheWorldsRoomEntryLaysTheRoomOut) {
    vorrak::ScopedQuietPresentation shown;
    vorrak::testing::loadGenerationTables();
    vorrak::testing::FakeMonsterGame seam;
    SaveGame::setCurrent(std::make_unique<SaveGame>());
    for (bool const visions : {false, true}) {
        SCOPED_TRACE(visions ? "with visions" : "without visions");
        auto level = levelWithRoom(6);
        vorrak::testing::TestCharacter hero;
        if (visions) hero.setTrait(TraitID::VISIONS);
        hero.place(offset(0, 4));
        // No host is passed in, unlike in the tests above. Both rounds use seed 6, so the trait is
        // the only difference between them.
        vorrak::level::TileWorld::current().enterRoom(hero, *level, offset(0, 4));
        EXPECT_NE(level->getTile(offset(4, 4)).background, bg::UNKNOWN_ROOM) << "revealed";
    }
    // Takes the game away again, so that no later test finds one as the current game.
    SaveGame::setCurrent(nullptr);
}

// A staff piece is due at 10 x (depth - the last staff piece's depth) - 70 per
// cent: never within seven levels of the last, 10 % at eight, 20 % at nine,
// 30 % at ten. A descent enters one room on every level from 1 to 150 through
// the running game's host, which reads and writes the depth counters of the
// current game. 40 descents (rooms placed from seeds
// s * 1000 + depth) give about 600 rooms at a gap of eight, 500 at nine and
// 400 at ten: enough to tell each share from its neighbours 10 points away.
TEST_F(RoomLayout, StaffPiecesOverADescentFollowTheGameCounters) {
    vorrak::ScopedQuietPresentation shown;
    vorrak::testing::loadGenerationTables();
    vorrak::testing::FakeMonsterGame seam;
    SaveGame::setCurrent(std::make_unique<SaveGame>());
    // The reference lives only as long as this game is the current one, so it must not be used
    // after setCurrent(nullptr) below.
    SaveGame& game = *SaveGame::getCurrent();
    vorrak::testing::TestCharacter hero;
    std::map<int, std::pair<int, int>> byGap;  // gap -> (staff pieces, rooms)
    for (int descent = 0; descent < 40; ++descent) {
        // Each descent starts as a new game would, so the gap on the first level is 1.
        game.setLastStaffPieceDepth(0);
        game.setLastMerchantRoomDepth(0);
        for (int depth = 1; depth <= 150; ++depth) {
            // Depths stay below 1000, so no two rooms share a seed: descent 3 at depth 8 uses
            // 3008. Depth 150 still fits the eight bits of the level's depth.
            auto level = levelWithRoom(static_cast<uint64_t>(descent) * 1000 + depth, static_cast<uint8_t>(depth));
            // Has to be read before the entry, which moves the counter to this depth when a staff
            // piece is laid and would make the gap 0.
            int const gap = depth - game.getLastStaffPieceDepth();
            Rooms::enterRoom(hero, *level, offset(0, 4), std::nullopt);
            // Any earlier staff piece lies at a smaller depth, so the counter equals this depth
            // only if this very room held one.
            bool const staff = game.getLastStaffPieceDepth() == depth;
            // At a gap of 17 the rule reaches 10 x 17 - 70 = 100 per cent, so any larger gap is
            // counted together with it.
            auto& [pieces, rooms] = byGap[std::min(gap, 17)];
            pieces += staff;
            ++rooms;
        }
    }
    SaveGame::setCurrent(nullptr);
    // A gap that never came up divides 0 by 0. The result compares false with everything, so the
    // checks below fail instead of passing on no data.
    auto const share = [&](int gap) { return double(byGap[gap].first) / byGap[gap].second; };
    // At seven the rule gives 10 x 7 - 70 = 0 per cent, so not a single piece is allowed up to
    // there.
    for (int gap = 1; gap <= 7; ++gap) EXPECT_EQ(byGap[gap].first, 0) << "gap " << gap;
    // Guards the shares below: with far fewer rooms they would say little.
    EXPECT_GT(byGap[8].second, 400);
    // The limits lie around the expected 10 per cent. With 600 rooms the share varies by about 1.2
    // points, so 4 points to each side leave room for chance and still keep out the 20 per cent of
    // the next gap.
    EXPECT_GT(share(8), 0.06) << byGap[8].first << " / " << byGap[8].second;
    EXPECT_LT(share(8), 0.14) << byGap[8].first << " / " << byGap[8].second;
    EXPECT_GT(share(9), 0.15) << byGap[9].first << " / " << byGap[9].second;
    EXPECT_LT(share(9), 0.25) << byGap[9].first << " / " << byGap[9].second;
    // The limits widen with the gap, 4, 5 and then 6 points, because fewer rooms get that far and
    // a share nearer one half varies more: about 2.3 points for 30 per cent of 400 rooms.
    EXPECT_GT(share(10), 0.24) << byGap[10].first << " / " << byGap[10].second;
    EXPECT_LT(share(10), 0.36) << byGap[10].first << " / " << byGap[10].second;
}
