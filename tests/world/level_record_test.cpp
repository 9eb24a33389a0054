// The level record byte for byte, the GameObject part of object records, and
// hostile level records that must end as corrupt files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "creatures/monster.h"
#include "engine/thread_pool.h"
#include "game/record_writer.h"
#include "game/save_game.h"
#include "items/item.h"
#include "items/item_ids.h"
#include "items/item_kinds.h"
#include "level_support.h"
#include "support/record_support.h"
#include "support/test_support.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

using vorrak::serialization::CorruptFileError;
using vorrak::testing::bytes;
using vorrak::testing::hex;
using vorrak::testing::recordBytes;

namespace {

// A 3 x 3 level, hand-written: every field, one stairs tile, one monster, one item.
std::vector<int> const fixture = {
    0x02,                    // dungeon kind
    0x01, 0x00,              // level id 1
    0x04,                    // depth
    0x03, 0x00,              // size 3
    0x01, 0x00, 0x02, 0x00,  // exit (1, 2)
    0x02, 0x00, 0x01, 0x00,  // entrance (2, 1)
    0x01,                    // wrapping
    0x05, 0x00, 0x00, 0x00,  // modifiers: darkness, swarm
    0x10, 0x45,              // floor 16, wall 69
    0x10, 0x20, 0x30,        // ambient light
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // leader counters
    // column 0: three walls, fully known
    0x45, 0, 0, 0, 0, 0x45, 0, 0, 0, 0, 0x45, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF,
    // column 1: wall, stairs down to level 0 (not made) arriving at (2, 1), wall
    0x45, 0, 0, 0, 0, 0x10, 0x17, 0x00, 0x02, 0x01, 0x45, 0, 0, 0, 0, 0xFF, 0x80, 0xFF,
    // column 2: three walls, never seen
    0x45, 0, 0, 0, 0, 0x45, 0, 0, 0, 0, 0x45, 0, 0, 0, 0, 0x00, 0x00, 0x00,
    // monsters: one at (1, 1), hostile, 10 hit points, 2 armour, no effects,
    // MonsterID 5 (the hellspawn), not stolen from, may call backup
    0x01, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x0A, 0x00, 0x02, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x01, 0x00,
    // items: one at (1, 1), ItemID 298 (the hand of death), a single thing without durability, bonuses or properties
    0x01, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x2A, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};
constexpr size_t tilesAt = 43;
constexpr size_t monstersAt = tilesAt + 3 * 18;
constexpr size_t itemsAt = monstersAt + 19;

std::unique_ptr<Level> read(std::string const& record) {
    auto stream = FileInputStream::fromBytes(record);
    return std::make_unique<Level>(*stream);
}

}  // namespace

class LevelRecord : public ::testing::Test {
protected:
    void SetUp() override { vorrak::testing::loadTileKinds(); }
};

TEST_F(LevelRecord, FixtureReadsIntoTheLevelAndWritesBackToTheSameBytes) {
    std::string const record = bytes(fixture);
    auto level = read(record);
    EXPECT_EQ(level->getDungeonKind(), vorrak::dungeon::DESERT);
    EXPECT_EQ(level->getLevelId(), 1);
    EXPECT_EQ(level->getDepth(), 4);
    EXPECT_EQ(level->getSize(), 3);
    EXPECT_EQ(level->getExit(), Position2D<short>(1, 2));
    EXPECT_EQ(level->getEntrance(), Position2D<short>(2, 1));
    EXPECT_TRUE(level->isWrapping());
    EXPECT_TRUE(level->hasModifier(LevelModifier::MAGICAL_DARKNESS));
    EXPECT_TRUE(level->hasModifier(LevelModifier::MONSTER_SWARM));
    EXPECT_EQ(level->getModifiers(), 5u);
    EXPECT_EQ(level->getFloorKind(), bg::FLOOR_DIRT);
    EXPECT_EQ(level->getWallKind(), bg::BRICKWALL);
    EXPECT_EQ(level->getAmbientLight(), vorrak::graphics::Colour(0x10, 0x20, 0x30));
    EXPECT_EQ(level->getTileXY(1, 1), Tile(bg::FLOOR_DIRT, fg::STAIRS_DOWN, 0, 2, 1));
    EXPECT_EQ(level->getTileXY(2, 2), Tile(bg::BRICKWALL, fg::EMPTY));
    EXPECT_EQ(level->getExplored({1, 1}), 0x80);
    EXPECT_EQ(level->getExplored({0, 2}), 0xFF);
    EXPECT_EQ(level->getExplored({2, 0}), 0x00);
    auto const& monster = level->getMonsterGrid()[1][1];
    ASSERT_NE(monster, nullptr);
    EXPECT_EQ(monster->getMonsterID(), vorrak::Creatures::MonsterID::HELLSPAWN);
    EXPECT_EQ(monster->getPosition(), Position2D<short>(1, 1));
    EXPECT_TRUE(monster->canCallBackup);
    EXPECT_EQ(monster->getHitPoints(), 10) << "hit points and armour come from the record";
    EXPECT_EQ(monster->getArmour(), 2);
    auto items = level->getItemsAt({1, 1});
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->getId(), ItemKind::MAGIC_HAND_OF_DEATH);
    EXPECT_EQ(items[0]->getLevelId(), 1);

    std::string const written = recordBytes([&](auto& s) { s.writeSerializable(*level); });
    EXPECT_EQ(hex(written), hex(record));
}

TEST_F(LevelRecord, WrappingModifiersAndLeaderCountersAreReadLeniently) {
    auto record = bytes(fixture);
    record[14] = 2;                                              // any non-zero wrapping byte is true
    record[15] = '\x01', record[16] = '\xF0', record[17] = '\x00';  // bits above 11 are dropped
    for (size_t i = 24; i < 43; ++i) record[i] = 9;             // stored leader counters are not trusted
    auto level = read(record);
    EXPECT_TRUE(level->isWrapping());
    EXPECT_EQ(level->getModifiers(), 0x001u);
    for (uint8_t type = 0; type < Level::leaderTypeCount; ++type) {
        EXPECT_EQ(level->getLeaderCount(static_cast<vorrak::Creatures::CreatureType::Enum>(type)), 0);
    }
}

TEST_F(LevelRecord, HostileRecordsEndAsCorrupt) {
    // The first ids past the kind, monster and item tables, as a record stores them.
    int const pastDungeons = Level::dungeonKindCount;
    int const pastBackgrounds = int(TileKind::backgroundCount);
    int const pastForegrounds = int(TileKind::foregroundCount);
    int const pastMonsters = vorrak::Creatures::MonsterID::COUNT;
    int const pastItems = NUMBER_OF_ITEM_KINDS + 1;
    auto lowByte = [](int id) { return id & 0xFF; };
    auto highByte = [](int id) { return id >> 8; };
    struct Case {
        char const* name;
        size_t offset;
        std::vector<int> replacement;
    };
    Case const cases[] = {
        {"dungeon kind past the table", 0, {pastDungeons}},
        {"level id 0", 1, {0, 0}},
        {"size 0", 4, {0, 0}},
        {"negative size", 4, {0xFF, 0xFF}},
        {"size 2048", 4, {0x00, 0x08}},
        {"size larger than the record", 4, {0x00, 0x02}},
        {"exit outside", 6, {0x03, 0x00}},
        {"entrance negative", 12, {0xFF, 0xFF}},
        {"floor kind past the table", 19, {pastBackgrounds}},
        {"wall kind 255", 20, {255}},
        {"background past the table", tilesAt, {pastBackgrounds}},
        {"foreground past the table", tilesAt + 1, {pastForegrounds}},
        {"teleporter target outside", tilesAt + 5, {bg::FLOOR_DIRT, fg::TELEPORTER, 3, 0}},
        {"water lurker of a monster past the table", tilesAt + 5,
         {bg::FLOOR_DIRT, fg::WATER_LURKER, lowByte(pastMonsters), highByte(pastMonsters)}},
        {"chest holding an item past the table", tilesAt + 5,
         {bg::FLOOR_DIRT, fg::CHEST, 0, lowByte(pastItems), highByte(pastItems)}},
        {"monster of another level", monstersAt + 1, {2, 0}},
        {"monster outside", monstersAt + 3, {3, 0}},
        {"item outside", itemsAt + 5, {0, 1}},
        {"item on no level", itemsAt + 1, {0, 0}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = bytes(fixture);
        for (size_t i = 0; i < c.replacement.size(); ++i) record[c.offset + i] = static_cast<char>(c.replacement[i]);
        EXPECT_THROW(read(record), CorruptFileError);
    }
}

namespace {
// A record of an empty level of the given side (every tile byte 0), followed by
// `objects` records of monsters (at distinct cells) or items, and the end markers.
std::string recordWithObjects(int16_t side, size_t monsters, size_t items) {
    std::string record = bytes(fixture).substr(0, tilesAt);
    record[4] = static_cast<char>(side & 0xFF);
    record[5] = static_cast<char>(side >> 8);
    record.append(size_t(side) * size_t(side) * 6, '\0');
    for (size_t i = 0; i < monsters; ++i) {
        auto const x = static_cast<uint16_t>(i / size_t(side));
        auto const y = static_cast<uint16_t>(i % size_t(side));
        record += bytes({1, 1, 0, x & 0xFF, x >> 8, y & 0xFF, y >> 8, 1, 10, 0, 2, 0, 0, 0, 5, 0, 0, 0});
    }
    record += '\0';
    for (size_t i = 0; i < items; ++i) record += bytes({1, 1, 0, 1, 0, 1, 0, 0x2A, 0x01, 1, 0, 0, 0, 0, 0, 0});
    record += '\0';
    return record;
}
}  // namespace

// Every count a record holds is bounded by what a level can have, so a hostile
// record of a few megabytes cannot make millions of objects.
TEST_F(LevelRecord, ObjectCountsAreBoundedByWhatALevelCanHold) {
    EXPECT_EQ(read(recordWithObjects(3, 0, Level::maxItems))->getItems().size(), Level::maxItems);
    EXPECT_THROW(read(recordWithObjects(3, 0, Level::maxItems + 1)), CorruptFileError);
    EXPECT_NO_THROW(read(recordWithObjects(257, Level::maxMonsters, 0)));
    EXPECT_THROW(read(recordWithObjects(257, Level::maxMonsters + 1, 0)), CorruptFileError);
}

// The writer keeps to the same limit: a level holding more items or monsters
// stores the first maxItems and maxMonsters with a warning, and its record
// reads back.
TEST_F(LevelRecord, TheWriterStoresNoMoreThanTheReaderAccepts) {
    initializeItems();
    auto level = vorrak::testing::ringedLevel(8, false);
    for (size_t i = 0; i < Level::maxItems + 2; ++i) level->addItem({2, 2}, std::make_shared<Item>(ItemID(ItemKind::MAGIC_HAND_OF_DEATH)));
    vorrak::testing::LogCapture log;
    std::string const record = recordBytes([&](auto& stream) { stream.writeSerializable(*level); });
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Level 1 holds more than it can store: 0 monsters and 2 items not saved"));
    EXPECT_EQ(read(record)->getItems().size(), Level::maxItems);

    // A monster in every cell of a level of 257 x 257: two more than it can store.
    auto crowded = vorrak::testing::ringedLevel(257, false);
    size_t placed = 0;
    for (short x = 0; x < 257 && placed < Level::maxMonsters + 2; ++x) {
        for (short y = 0; y < 257 && placed < Level::maxMonsters + 2; ++y, ++placed) {
            auto monster = std::make_shared<vorrak::Creatures::Monster>(vorrak::Creatures::MonsterID::GHOST);
            monster->GameObject::setPosition({x, y}, 1);
            crowded->placeMonster({x, y}, monster);
        }
    }
    std::string const crowdedRecord = recordBytes([&](auto& stream) { stream.writeSerializable(*crowded); });
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Level 1 holds more than it can store: 2 monsters and 0 items not saved"));
    auto const back = read(crowdedRecord);
    size_t stored = 0;
    for (auto const& column : back->getMonsterGrid()) {
        stored += size_t(std::count_if(column.begin(), column.end(), [](auto const& m) { return m != nullptr; }));
    }
    EXPECT_EQ(stored, Level::maxMonsters);
}

// The largest level the reader accepts can be saved: its whole record fits in
// one record file, and one cell more per side would not.
TEST_F(LevelRecord, TheLargestAcceptedLevelCanBeSaved) {
    Level largest(1, vorrak::dungeon::MAZEHOLD, Level::maxSize, 1);
    ASSERT_EQ(largest.getSize(), Level::maxSize);
    vorrak::serialization::FileOutputStream stream("");
    stream.writeSerializable(largest);
    stream.discard();
    EXPECT_FALSE(stream.hasOverflowed());
    EXPECT_EQ(stream.bytes().size(), Level::emptyRecordBytes(Level::maxSize));
    EXPECT_EQ(read(std::string(stream.bytes()))->getSize(), Level::maxSize);
    EXPECT_GT(Level::emptyRecordBytes(Level::maxSize + 1), vorrak::serialization::maxRecordSize);
}

TEST_F(LevelRecord, TwoMonstersInOneCellAreCorrupt) {
    auto record = bytes(fixture);
    std::string const monster = record.substr(monstersAt, 18);
    record.insert(monstersAt, monster);
    EXPECT_THROW(read(record), CorruptFileError);
}

TEST_F(LevelRecord, ARecordCutShortAnywhereIsCorrupt) {
    std::string const record = bytes(fixture);
    for (size_t length = 0; length < record.size(); ++length) {
        EXPECT_THROW(read(record.substr(0, length)), CorruptFileError) << "cut at " << length;
    }
}

TEST_F(LevelRecord, InputsFoundByTheFuzzerLoadOrEndAsCorrupt) {
    // Inputs the level-record fuzz target found: each must end as a corrupt
    // file or load and write back stably.
    auto const folder = std::filesystem::path(VORRAK_SOURCE_DIR) / "tests/fuzz/regressions";
    size_t seen = 0;
    size_t loaded = 0;
    for (auto const& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        std::string record((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        try {
            auto level = read(record);
            // A record that does load must write back to a record that loads the same.
            std::string again = recordBytes([&](auto& s) { s.writeSerializable(*level); });
            EXPECT_EQ(hex(recordBytes([&](auto& s) { s.writeSerializable(*read(again)); })), hex(again));
            ++loaded;
        } catch (CorruptFileError const&) {
        }
        ++seen;
    }
    EXPECT_GT(seen, 0u);
    EXPECT_GT(loaded, 0u);  // the set also covers records that load
}

TEST_F(LevelRecord, AWrittenLevelReadsBackTheSame) {
    auto level = vorrak::testing::ringedLevel(40, true);
    level->getEntrance() = {3, 4};
    level->getExit() = {35, 36};
    level->addModifier(LevelModifier::POISONOUS_FOG);
    level->getAmbientLight() = {1, 2, 3};
    level->setTileKinds(bg::FLOOR_CRYSTAL, bg::BRICKWALL_2);
    level->getTileXY(5, 6) = Tile(bg::FLOOR_DIRT, fg::SECRET_DOOR, 1, bg::BRICKWALL, 0);  // drawn as a brick wall
    level->getTileXY(7, 7) = Tile(bg::LAVA_1, fg::FLAMES_SMALL, 0, 0, 0);
    for (short i = 1; i < 39; i += 3) {
        level->markExplored({i, short(39 - i)}, i % 2);
        auto monster = std::make_shared<vorrak::Creatures::Monster>(static_cast<vorrak::Creatures::MonsterID::Enum>(i));
        monster->GameObject::setPosition({i, i}, 1);
        level->placeMonster({i, i}, monster);
        // A second one in the column: a column's monsters are written together.
        auto below = std::make_shared<vorrak::Creatures::Monster>(static_cast<vorrak::Creatures::MonsterID::Enum>(i + 1));
        below->GameObject::setPosition({i, short(i + 1)}, 1);
        level->placeMonster({i, short(i + 1)}, below);
        level->addItem({short(40 - i - 1), i}, vorrak::testing::itemOfKind(ItemID(i + 1)));
    }
    std::string const record = recordBytes([&](auto& s) { s.writeSerializable(*level); });
    auto back = read(record);
    EXPECT_EQ(back->getTiles(), level->getTiles());
    for (short x = 0; x < 40; ++x) {
        for (short y = 0; y < 40; ++y) {
            EXPECT_EQ(back->getExplored({x, y}), level->getExplored({x, y}));
            auto const& a = level->getMonsterGrid()[x][y];
            auto const& b = back->getMonsterGrid()[x][y];
            ASSERT_EQ(a == nullptr, b == nullptr);
            if (a) {
                EXPECT_EQ(a->getMonsterID(), b->getMonsterID());
            }
        }
    }
    auto itemsBefore = level->getItems();
    auto itemsAfter = back->getItems();
    ASSERT_EQ(itemsAfter.size(), itemsBefore.size());
    for (size_t i = 0; i < itemsBefore.size(); ++i) {
        EXPECT_EQ(itemsAfter[i]->getId(), itemsBefore[i]->getId());
        EXPECT_EQ(itemsAfter[i]->getPosition(), itemsBefore[i]->getPosition());
    }
    EXPECT_EQ(recordBytes([&](auto& s) { s.writeSerializable(*back); }), record);
}

TEST_F(LevelRecord, ReferencesToOtherLevelsAndMerchantsAreChecked) {
    auto sizeOf = [](uint16_t) { return 3; };
    struct Case {
        char const* name;
        Tile tile;
        bool corrupt;
    };
    Case const cases[] = {
        {"link not made", Tile(bg::FLOOR_DIRT, fg::STAIRS_DOWN, 0, 9, 9), false},
        {"link nowhere", Tile(bg::FLOOR_DIRT, fg::STAIRS_UP, 255, 9, 9), false},
        {"link to level 2", Tile(bg::FLOOR_DIRT, fg::PORTAL_MAZEHOLD, 2, 2, 2), false},
        {"link to level 3", Tile(bg::FLOOR_DIRT, fg::PORTAL_MAZEHOLD, 3, 1, 1), true},
        {"link arriving outside", Tile(bg::FLOOR_DIRT, fg::PORTAL_MAZEHOLD, 1, 3, 1), true},
        {"merchant 2", Tile(bg::FLOOR_DIRT, fg::MERCHANT_1, 2, 0), false},
        {"merchant 0", Tile(bg::FLOOR_DIRT, fg::MERCHANT_1, 0, 0), true},
        {"merchant 257", Tile(bg::FLOOR_DIRT, fg::MERCHANT_4, 1, 1), true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Level level(1, vorrak::dungeon::MAZEHOLD, 3, 1);
        level.getTileXY(1, 1) = c.tile;
        auto stream = FileInputStream::fromBytes("");
        if (c.corrupt) {
            EXPECT_THROW(level.checkReferences(*stream, 2, 2, sizeOf), CorruptFileError);
        } else {
            EXPECT_NO_THROW(level.checkReferences(*stream, 2, 2, sizeOf));
        }
    }
}

// The game's loader runs the checks that need every level at once: level ids in
// their slots, links and merchants, and objects read outside the levels.
TEST_F(LevelRecord, TheLoadedGameChecksItsLevelsTogether) {
    auto stream = FileInputStream::fromBytes("");
    auto gameOf = [](std::vector<int16_t> sizes) {
        auto game = std::make_unique<SaveGame>();
        for (size_t i = 0; i < sizes.size(); ++i) {
            game->addLevel(std::make_unique<Level>(uint16_t(i + 1), vorrak::dungeon::MAZEHOLD, sizes[i], 1));
        }
        return game;
    };
    auto game = gameOf({10, 4});
    // A portal to level 2, arriving at (3, 3).
    game->getLevel(1)->getTileXY(5, 5) = Tile(bg::FLOOR_DIRT, fg::PORTAL_MAZEHOLD, 2, 3, 3);
    game->getLevel(2)->getTileXY(1, 1) = Tile(bg::FLOOR_DIRT, fg::MERCHANT_1, 1, 0);  // merchant 1
    EXPECT_NO_THROW(game->checkLoadedLevels(*stream, 1));
    EXPECT_THROW(game->checkLoadedLevels(*stream, 0), CorruptFileError) << "no merchant 1";
    // Arriving outside the small level.
    game->getLevel(1)->getTileXY(5, 5) = Tile(bg::FLOOR_DIRT, fg::PORTAL_MAZEHOLD, 2, 4, 3);
    EXPECT_THROW(game->checkLoadedLevels(*stream, 1), CorruptFileError);
    // A level the game does not hold.
    game->getLevel(1)->getTileXY(5, 5) = Tile(bg::FLOOR_DIRT, fg::PORTAL_MAZEHOLD, 3, 1, 1);
    EXPECT_THROW(game->checkLoadedLevels(*stream, 1), CorruptFileError);

    auto swapped = std::make_unique<SaveGame>();
    swapped->addLevel(std::make_unique<Level>(2, vorrak::dungeon::MAZEHOLD, 5, 1));
    swapped->addLevel(std::make_unique<Level>(1, vorrak::dungeon::MAZEHOLD, 5, 1));
    EXPECT_THROW(swapped->checkLoadedLevels(*stream, 0), CorruptFileError);

    Item carried(ItemKind::CANDLE);
    EXPECT_NO_THROW(game->checkPlacement(*stream, carried));  // on no level
    carried.setPosition({9, 9}, 1);
    EXPECT_NO_THROW(game->checkPlacement(*stream, carried));
    carried.setPosition({9, 9}, 2);
    EXPECT_THROW(game->checkPlacement(*stream, carried), CorruptFileError);
    carried.setPosition({1, 1}, 3);
    EXPECT_THROW(game->checkPlacement(*stream, carried), CorruptFileError);
}

TEST(GameObjectRecord, PositionPartIsSixBytesAndFindsItsLevel) {
    Item item(*vorrak::testing::itemOfKind(ItemKind::CANDLE));
    EXPECT_EQ(item.getLevelId(), 0);
    EXPECT_EQ(item.getLevel(), nullptr);  // no game needed for an object on no level

    item.setPosition({12, 7}, 3);
    std::string record = recordBytes([&](auto& s) { s.writeSerializable(static_cast<GameObject const&>(item)); });
    EXPECT_EQ(record.substr(0, 6), bytes({0x03, 0x00, 0x0C, 0x00, 0x07, 0x00}));

    auto game = std::make_unique<SaveGame>();
    for (uint16_t id = 1; id <= 3; ++id) game->addLevel(std::make_unique<Level>(id, vorrak::dungeon::MAZEHOLD, 20, 1));
    Level* third = game->getLevel(3);
    SaveGame::setCurrent(std::move(game));

    Item back(*FileInputStream::fromBytes(record));
    EXPECT_EQ(back.getPosition(), Position2D<short>(12, 7));
    EXPECT_EQ(back.getLevel(), third);
    // Each id the game holds finds its own level, the first one too.
    for (uint16_t id = 1; id <= 3; ++id) {
        back.setPosition({1, 1}, id);
        EXPECT_EQ(back.getLevel(), SaveGame::getCurrent()->getLevel(id)) << id;
        EXPECT_NE(back.getLevel(), nullptr) << id;
    }
    back.setPosition({1, 1}, 4);  // an id the game does not hold
    EXPECT_EQ(back.getLevel(), nullptr);

    struct Case {
        uint16_t levelId;
        short x, y;
        bool corrupt;
    };
    auto stream = FileInputStream::fromBytes("");
    for (Case c : {Case{0, -9, -9, false}, Case{3, 19, 0, false}, Case{4, 1, 1, true}, Case{1, 20, 1, true},
                   Case{2, 0, -1, true}}) {
        back.setPosition({c.x, c.y}, c.levelId);
        auto check = [&] { back.checkPlacement(*stream, 3, [](uint16_t) { return 20; }); };
        if (c.corrupt) {
            EXPECT_THROW(check(), CorruptFileError);
        } else {
            EXPECT_NO_THROW(check());
        }
    }
    SaveGame::setCurrent(nullptr);
}

TEST_F(LevelRecord, LevelsSavedThroughTheWriterLoadFromTheFile) {
    vorrak::testing::TempDir dir;
    vorrak::ThreadPool pool(2);
    vorrak::serialization::RecordWriter writer(pool);
    vorrak::serialization::RecordWriter::setActive(&writer);
    std::vector<std::unique_ptr<Level>> levels;
    for (uint16_t id = 1; id <= 3; ++id) {
        levels.push_back(vorrak::testing::ringedLevel(static_cast<int16_t>(30 + id * 10), id == 2));
        levels.back()->getTileXY(5, 5) = Tile(bg::FLOOR_DIRT, fg::STAIRS_DOWN, static_cast<uint8_t>(id % 3 + 1), 4, 4);
    }
    {
        auto stream = vorrak::serialization::FileOutputStream::create(dir / "vorrak.sav");
        for (auto const& level : levels) stream->writeSerializable(*level);
    }
    // The read waits for the queued write of the same path.
    auto stream = FileInputStream::open(dir / "vorrak.sav");
    vorrak::serialization::RecordWriter::setActive(nullptr);
    ASSERT_NE(stream, nullptr);
    std::vector<std::unique_ptr<Level>> loaded;
    for (int i = 0; i < 3; ++i) loaded.push_back(std::make_unique<Level>(*stream));
    for (auto const& level : loaded) {
        EXPECT_NO_THROW(level->checkReferences(*stream, 3, 0, [&](uint16_t id) { return loaded[id - 1]->getSize(); }));
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(loaded[i]->getSize(), levels[i]->getSize());
        EXPECT_EQ(loaded[i]->isWrapping(), levels[i]->isWrapping());
        EXPECT_EQ(loaded[i]->getTiles(), levels[i]->getTiles());
    }
    EXPECT_EQ(stream->bytesLeft(), 0u);
}
