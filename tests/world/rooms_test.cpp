// Reserving special rooms and their doors.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "engine/random.h"
#include "engine/resource_manager.h"
#include "level_support.h"
#include "support/test_support.h"
#include "world/rooms.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

namespace bg = vorrak::level::tiles::bg;

namespace Rooms = vorrak::level::Rooms;
using vorrak::testing::LogCapture;

namespace {
// An open level of floor, walls on the ring.
std::unique_ptr<Level> openLevel(int16_t size = 30) {
    vorrak::testing::loadTileKinds();
    return vorrak::testing::ringedLevel(size);
}
}  // namespace

// The position given is the area's low corner. From {5, 5} a room covers 5 to 13 on both axes, 9
// by 9 tiles.
TEST(Rooms, ReservingMarksEightyOneTilesWithOneId) {
    auto level = openLevel();
    // A door inside the area neither blocks the room nor survives it, as the loop expects an EMPTY
    // foreground on each inside tile.
    level->getTileXY(6, 6).foreground = fg::CLOSED_DOOR;
    globalRandom.seed(77);
    ASSERT_TRUE(Rooms::placeRoom(*level, {5, 5}));
    // Seeding again replays the draw made by placeRoom, so the id must be the first number it
    // takes. The mask keeps 24 bits, which fit the three bytes a tile offers.
    globalRandom.seed(77);
    uint32_t const id = globalRandom.uniformInt<uint32_t>(0, 0xFFFFFFFFu) & 0xFFFFFF;
    // The scan runs one tile past the room on each side, 4 and 14, to catch marks that spill over.
    for (short x = 4; x <= 14; ++x) {
        for (short y = 4; y <= 14; ++y) {
            bool const inside = x >= 5 && x <= 13 && y >= 5 && y <= 13;
            Tile const& t = level->getTileXY(x, y);
            if (inside) {
                // The id is stored lowest byte first: 0x332211 would become 0x11, 0x22, 0x33.
                EXPECT_EQ(t, Tile(bg::UNKNOWN_ROOM, fg::EMPTY, id & 0xFF, id >> 8 & 0xFF, id >> 16));
                EXPECT_EQ(Rooms::roomIdAt(*level, {x, y}), id);
            } else {
                EXPECT_EQ(t.background, bg::FLOOR_DIRT);
            }
        }
    }
}

TEST(Rooms, UnsuitableAreasAreRefused) {
    struct Case {
        char const* what;
        short x, y;
        uint8_t background, foreground;
    };
    // Each obstacle is a single tile, and three lie on the area's border, (13, 13) being its last
    // tile, so a check that stops one short fails here.
    for (Case c : {Case{"water", 13, 13, bg::WATER, fg::EMPTY}, Case{"lava", 5, 9, bg::LAVA_1, fg::EMPTY},
                   Case{"stairs", 9, 5, bg::FLOOR_DIRT, fg::STAIRS_UP},
                   Case{"another room", 8, 8, bg::UNKNOWN_ROOM, fg::EMPTY}}) {
        auto level = openLevel();
        level->getTileXY(c.x, c.y) = Tile(c.background, c.foreground);
        // Taken before the call, because a refused room must leave no tile half marked.
        auto const before = level->getTiles();
        EXPECT_FALSE(Rooms::placeRoom(*level, {5, 5})) << c.what;
        EXPECT_EQ(level->getTiles(), before) << c.what;
    }
    // Nothing walkable.
    auto walls = openLevel();
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 30; ++y) walls->getTileXY(x, y).background = bg::BRICKWALL;
    EXPECT_FALSE(Rooms::placeRoom(*walls, {5, 5}));
}

TEST(Rooms, RoomsKeepTheirDistance) {
    auto level = openLevel(40);
    ASSERT_TRUE(Rooms::placeRoom(*level, {5, 5}));
    // One column between two rooms is too little, two are enough.
    EXPECT_FALSE(Rooms::placeRoom(*level, {15, 5}));
    // The same holds for rows: the first room ends at 13, so starting at 15 leaves only row 14
    // between.
    EXPECT_FALSE(Rooms::placeRoom(*level, {5, 15}));
    // Columns 14 and 15 stay free here. Had the refused room at {15, 5} left marks, they would
    // overlap this one and refuse it too.
    EXPECT_TRUE(Rooms::placeRoom(*level, {16, 5}));
}

TEST(Rooms, DoorsOnWallsMakeAPassage) {
    auto level = openLevel();
    level->setTileKinds(bg::FLOOR_COBBLESTONE, bg::BRICKWALL);
    LogCapture log;
    level->getTileXY(3, 3).state = 0x81;
    Rooms::placeDoor(*level, {3, 3}, true, bg::BRICKWALL);
    // The wall asked for is replaced by the level's own floor kind. Of the old state 0x81 the high
    // bit survives, while the low bits change from 1 to 2.
    EXPECT_EQ(level->getTileXY(3, 3), Tile(bg::FLOOR_COBBLESTONE, fg::CLOSED_DOOR, 0x82));
    auto warnings = [&] {
        int count = 0;
        // The comparison adds 0 or 1. The count covers the whole capture, so a second result of 1
        // means the later door added no warning.
        for (auto const& text : log.texts(LogLevel::WARNING)) count += text.starts_with("Placing a door on a tile");
        return count;
    };
    EXPECT_EQ(warnings(), 1);
    Rooms::placeDoor(*level, {4, 4}, false, bg::FLOOR_CRYSTAL);
    EXPECT_EQ(level->getTileXY(4, 4), Tile(bg::FLOOR_CRYSTAL, fg::CLOSED_DOOR, 0));
    EXPECT_EQ(warnings(), 1);
}

TEST(Rooms, KindNamesFollowTheEnumeration) {
    EXPECT_EQ(Rooms::roomTypeNames[Rooms::RoomType::EMPTY], "EMPTY");
    EXPECT_EQ(Rooms::roomTypeNames[Rooms::RoomType::MERCHANT_SHOP], "MERCHANT_SHOP");
    // Pins the number itself: a kind inserted before this one would shift it.
    EXPECT_EQ(Rooms::RoomType::STAFF_PIECE, 38);
    EXPECT_EQ(Rooms::forcedRoomTypes[2], Rooms::RoomType::TRAINER);
}

TEST(Rooms, EnteringSeedsFromTheRoomAndTheDepth) {
    auto level = openLevel();
    level->getTileXY(5, 5) = Tile(bg::UNKNOWN_ROOM, fg::EMPTY, 0x11, 0x22, 0x33);
    Rooms::seedFromRoom(*level, {5, 5});
    auto const fromRoom = globalRandom.state();
    // The tile's bytes give id 0x332211, and the depth fills the low byte that the shift frees.
    globalRandom.seed(0x33221101);  // id << 8 | depth 1
    EXPECT_EQ(fromRoom, globalRandom.state());
}

TEST(Rooms, StaffPiecesAndForcedKindsFollowTheDepthCounters) {
    auto kindsOver = [](uint8_t depth, uint8_t lastStaff, uint8_t lastForced) {
        std::map<Rooms::RoomType::Enum, int> kinds;
        for (uint64_t seed = 0; seed < 2000; ++seed) {
            // A fresh seed for each draw makes the counts repeatable, so the bounds below cannot
            // fail by chance.
            globalRandom.seed(seed);
            ++kinds[Rooms::chooseRoomType(depth, lastStaff, lastForced)];
        }
        return kinds;
    };
    // Last staff piece at 3: none possible at 10, about 10 % at 11, always at 20.
    EXPECT_EQ(kindsOver(10, 3, 10)[Rooms::RoomType::STAFF_PIECE], 0);
    int const at11 = kindsOver(11, 3, 11)[Rooms::RoomType::STAFF_PIECE];
    // Ten percent of 2000 draws is 200, and the bounds leave room on both sides.
    EXPECT_GT(at11, 120);
    EXPECT_LT(at11, 290);
    EXPECT_EQ(kindsOver(20, 3, 20)[Rooms::RoomType::STAFF_PIECE], 2000);
    // Last forced kind at 5: 11 does not force, 12 does unless a staff piece wins.
    auto notForced = kindsOver(11, 11, 5);
    EXPECT_GT(notForced.size(), 30u);
    auto forced = kindsOver(12, 12, 5);
    // The size is read before the lookups below, since operator[] on a map inserts a missing kind
    // and would raise it.
    EXPECT_EQ(forced.size(), 3u);
    // An even split among three kinds gives about 667 each.
    EXPECT_GT(forced[Rooms::RoomType::MERCHANT], 500);
    EXPECT_GT(forced[Rooms::RoomType::TRAINER], 500);
}

TEST(Rooms, AGivenKindDrawsTheSame) {
    auto level = openLevel();
    level->getTileXY(5, 5) = Tile(bg::UNKNOWN_ROOM, fg::EMPTY, 1, 2, 3);
    Rooms::seedFromRoom(*level, {5, 5});
    auto const first = Rooms::chooseRoomType(15, 0, 0);
    auto const after = globalRandom.state();
    Rooms::seedFromRoom(*level, {5, 5});
    EXPECT_EQ(Rooms::chooseRoomType(15, 0, 0, Rooms::RoomType::WELL), Rooms::RoomType::WELL);
    // A given kind must use up the same draws as a chosen one, or whatever is drawn next from the
    // room's seed would differ.
    EXPECT_EQ(globalRandom.state(), after);
    Rooms::seedFromRoom(*level, {5, 5});
    EXPECT_EQ(Rooms::chooseRoomType(15, 0, 0), first);
}

TEST(Rooms, EveryKindHasItsEnglishTitleAndDescription) {
    LogCapture log;
    ResourceManager::loadLanguageFile(std::filesystem::path(VORRAK_SOURCE_DIR) / "data/languages/english/rooms.txt");
    for (size_t kind = 0; kind < Rooms::RoomType::COUNT; ++kind) {
        std::string const name(Rooms::roomTypeNames[kind]);
        for (std::string const& key : {"[ROOM_" + name + "]", "[ROOM_" + name + "_DESCRIPTION]"}) {
            std::string const& text = ResourceManager::getString(StringID(key));
            EXPECT_NE(text, key);
            EXPECT_FALSE(text.empty()) << key;
        }
    }
    // Checked after the lookups, so it covers warnings from both loading and reading.
    EXPECT_TRUE(log.texts(LogLevel::WARNING).empty());
    // The strings are reached through static calls, so they are dropped here rather than left for
    // later tests.
    ResourceManager::cleanUp();
}
