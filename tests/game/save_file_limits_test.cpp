// The game file at the limits of its counts: every list read from a file may
// hold as many entries as its count's width allows, and such files (larger
// than the fuzz targets' inputs) load or are refused without a crash. Merchant
// stock is checked for its place as every other object is.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "ability/spell_profile.h"
#include "creatures/attribute_table.h"
#include "creatures/monster.h"
#include "creatures/monster_profile.h"
#include "creatures/player.h"
#include "creatures/trait_table.h"
#include "engine/random.h"
#include "game_file_support.h"
#include "game/hint_id.h"
#include "game/presentation.h"
#include "game/save_game.h"
#include "game/save_game_header.h"
#include "game/serialization.h"
#include "items/item.h"
#include "items/item_creation.h"
#include "items/item_ids.h"
#include "items/item_kinds.h"
#include "items/merchant.h"
#include "support/record_support.h"
#include "support/test_support.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/tile_kind.h"

namespace fs = std::filesystem;
using vorrak::serialization::FileOutputStream;
using vorrak::testing::recordBytes;

namespace {

// The counts of a game file, each as large as the test wants it.
struct Counts {
    // The defaults describe the plain file: one level, one character and every other list empty.
    // Each test changes only what it is about.
    size_t specialKinds = 0;
    size_t merchants = 0;
    size_t levels = 1;
    size_t characters = 1;
    size_t riftMonsters = 0;
    size_t extinct = 0;
    size_t hints = 0;
    // Ids written instead of the counted ones, where not empty.
    std::vector<uint8_t> kindIds;
    // Two bytes wide, unlike the ids of special kinds and hints, because gameFile writes monster
    // ids with writeU16.
    std::vector<uint16_t> extinctIds;
    std::vector<uint8_t> hintIds;
    // The record of a merchant's only stock item, or none.
    std::string stockItem;
};

// The plain counts with one of them changed.
Counts with(size_t Counts::*field, size_t value) {
    // The field is picked by a member pointer, so with(&Counts::levels, 65535) gives a file of
    // 65535 levels that still has one character and nothing else.
    Counts counts;
    counts.*field = value;
    return counts;
}

// Builds the bytes of a whole game file by giving gameFileBytes one callback per list. Each
// callback writes the count first and then that many entries, so the two agree. The callbacks hold
// references to counts and to the local monster, so they may only run before this function
// returns.
std::string gameFile(fs::path const& folder, vorrak::UUID const& uuid, Counts const& counts) {
    auto monster = std::make_shared<vorrak::Creatures::Monster>(vorrak::Creatures::MonsterID::HELLSPAWN);
    vorrak::testing::GameFileLists lists;
    lists.specialKinds = [&](FileOutputStream& s) {
        // Listed ids take the place of the counted ones; specialKinds is then ignored. The extinct
        // monsters and the hints follow the same rule.
        if (!counts.kindIds.empty()) {
            s.writeU16(uint16_t(counts.kindIds.size()));
            for (uint8_t id : counts.kindIds) s.writeU8(id);
            return;
        }
        s.writeU16(uint16_t(counts.specialKinds));
        // The ids run from 0 to 15 and start again, so a count above 16 repeats them. The test
        // still expects the full count back, which means the loaded list keeps duplicates.
        for (size_t i = 0; i < counts.specialKinds; ++i) s.writeU8(uint8_t(i % 16));
    };
    lists.merchants = [&](FileOutputStream& s) {
        // This count takes four bytes, while the stock count of each merchant below takes two.
        s.writeU32(uint32_t(counts.merchants));
        for (size_t i = 0; i < counts.merchants; ++i) {
            s.writeU8(vorrak::level::tiles::fg::MERCHANT_1);
            // Only the first merchant can carry the stock item; the others are written with a
            // stock count of 0.
            bool const stocked = i == 0 && !counts.stockItem.empty();
            s.writeU16(stocked ? 1 : 0);
            if (stocked) {
                s.writeU8(1);
                // The record goes in as raw bytes and not through an Item, so a test can hand the
                // loader a place that it has patched in by hand.
                s.writeBytes(counts.stockItem.data(), counts.stockItem.size());
            }
        }
    };
    lists.levels = [&](FileOutputStream& s) {
        s.writeU16(uint16_t(counts.levels));
        // Levels are numbered from 1. With 65535 of them the last number is 65535, which still
        // fits the two bytes.
        for (size_t i = 0; i < counts.levels; ++i) vorrak::testing::writeOneCellLevel(s, uint16_t(i + 1));
    };
    lists.characters = [&](FileOutputStream& s, vorrak::Creatures::Player const& hero) {
        vorrak::testing::GameFileLists::writeCharacters(s, hero, counts.characters);
    };
    lists.riftMonsters = [&](FileOutputStream& s) {
        s.writeU16(uint16_t(counts.riftMonsters));
        // The same monster is written again for each entry, so a single object serves for 65535
        // records.
        for (size_t i = 0; i < counts.riftMonsters; ++i) s.writeSerializable(*monster);
    };
    lists.extinctMonsters = [&](FileOutputStream& s) {
        if (!counts.extinctIds.empty()) {
            s.writeU16(uint16_t(counts.extinctIds.size()));
            for (uint16_t id : counts.extinctIds) s.writeU16(id);
            return;
        }
        s.writeU16(uint16_t(counts.extinct));
        // Ids 0 to 299, repeated. As with the special kinds, the loaded list is expected to keep
        // the repeats.
        for (size_t i = 0; i < counts.extinct; ++i) s.writeU16(uint16_t(i % 300));
    };
    lists.hints = [&](FileOutputStream& s) {
        if (!counts.hintIds.empty()) {
            s.writeU16(uint16_t(counts.hintIds.size()));
            for (uint8_t id : counts.hintIds) s.writeU8(id);
            return;
        }
        s.writeU16(uint16_t(counts.hints));
        // Only the ids 0 to 9 occur, however large the count is. The test for the largest counts
        // relies on this 10.
        for (size_t i = 0; i < counts.hints; ++i) s.writeU8(uint8_t(i % 10));
    };
    return vorrak::testing::gameFileBytes(folder, uuid, lists);
}

class SaveFileLimits : public ::testing::Test {
protected:
    void SetUp() override {
        // The tables come first, since the tests create monsters and items and load files that
        // refer to them. The fixed seed makes whatever draws from globalRandom the same in each
        // run.
        vorrak::testing::loadGameTables();
        globalRandom.seed(7);
        std::array<uint8_t, 16> id{};
        for (uint8_t i = 0; i < 16; ++i) id[i] = uint8_t(0x30 + i);
        uuid = vorrak::UUID(id);
        // The folder is named after the same uuid that goes into the file, and the path is
        // relative, so a test can also put it under a temporary directory.
        folder = fs::path("saves") / uuid.toString();
    }
    // Loads a game from memory without touching the disk. The result is null when the file is
    // refused, so a test must check it before using the game.
    std::unique_ptr<SaveGame> read(std::string bytes) {
        auto stream = FileInputStream::fromBytes(std::move(bytes), folder / "vorrak.sav");
        return SaveGame::fromStream(folder, *stream);
    }

    vorrak::ScopedQuietPresentation shown;
    vorrak::UUID uuid;
    fs::path folder;
};

// Each count at the largest value its width holds. The level count of 65,535
// once wrapped the loop that checks the levels, which then read level 0.
TEST_F(SaveFileLimits, TheLargestCountsOfEveryListLoad) {
    ASSERT_TRUE(read(gameFile(folder, uuid, Counts{}))) << "the plain file must load for the cases to mean anything";
    struct Case {
        char const* name;
        Counts counts;
    } const cases[] = {
        {"65535 levels", with(&Counts::levels, 65535)},
        {"65535 special kinds", with(&Counts::specialKinds, 65535)},
        {"65535 merchants", with(&Counts::merchants, 65535)},
        {"255 characters", with(&Counts::characters, 255)},
        {"65535 rift monsters", with(&Counts::riftMonsters, 65535)},
        {"65535 extinct ids", with(&Counts::extinct, 65535)},
        {"65535 hints", with(&Counts::hints, 65535)},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const bytes = gameFile(folder, uuid, c.counts);
        // Keeps the file within the record size limit, so that a refusal would be due to the count
        // and not to the size.
        ASSERT_LE(bytes.size(), vorrak::serialization::maxRecordSize);
        auto const game = read(bytes);
        ASSERT_TRUE(game);
        EXPECT_EQ(game->getLevelCount(), c.counts.levels);
        EXPECT_EQ(game->getSpecialDungeonKinds().size(), c.counts.specialKinds);
        EXPECT_EQ(game->getMerchantCount(), c.counts.merchants);
        EXPECT_EQ(game->getPlayableCharacters().size(), c.counts.characters);
        EXPECT_EQ(game->getTemporalRiftMonsters().size(), c.counts.riftMonsters);
        EXPECT_EQ(game->getExtinctMonsters().size(), c.counts.extinct);
        // Hints are held without duplicates: 65535 entries made of ten ids leave 10, and an empty
        // list leaves 0.
        EXPECT_EQ(game->getTriggeredHints().size(), std::min<size_t>(c.counts.hints, 10));
    }
    // A deep file through the disk too: larger than any fuzz input.
    std::string const deep = gameFile(folder, uuid, with(&Counts::levels, 65535));
    // Two shifted by 20 is 2,097,152 bytes, so the 65535 levels must take a little over 32 bytes
    // each on average.
    EXPECT_GT(deep.size(), size_t(2) << 20);
    // The process id keeps test runs that happen at the same time out of each other's directory.
    fs::path const here = fs::temp_directory_path() / ("vorrak_limits_" + std::to_string(::getpid()));
    fs::create_directories(here / folder);
    vorrak::testing::writeFile(here / folder / "vorrak.sav", deep);
    auto const fromDisk = SaveGame::fromFile(here / folder);
    // Removed before the assertion, because a failed ASSERT_TRUE leaves the test at once and would
    // leave the directory behind.
    fs::remove_all(here);
    ASSERT_TRUE(fromDisk);
    EXPECT_EQ(fromDisk->getLevelCount(), 65535);
}

// The ids a file lists are checked against their tables: the last id of each
// table loads, the first past it makes the file corrupt.
TEST_F(SaveFileLimits, ListedIdsLoadUpToTheLastOfTheirTable) {
    using vorrak::Creatures::MonsterID;
    // Puts a single id into one of the id lists and leaves the rest plain, so a refusal can only
    // come from that id. The member pointer is generic because the lists differ in element type.
    auto withIds = [](auto Counts::*field, auto id) {
        Counts counts;
        (counts.*field).push_back(id);
        return counts;
    };
    uint8_t const lastHint = uint8_t(vorrak::HintID::COUNT - 1);
    uint16_t const lastMonster = uint16_t(MonsterID::COUNT - 1);
    struct Case {
        char const* name;
        Counts counts;
        bool loads;
    } const cases[] = {
        {"the last special kind", withIds(&Counts::kindIds, vorrak::dungeon::DEMI_PLANE), true},
        {"a special kind past the last", withIds(&Counts::kindIds, uint8_t(vorrak::dungeon::DEMI_PLANE + 1)), false},
        {"the last monster extinct", withIds(&Counts::extinctIds, lastMonster), true},
        {"a monster past the last extinct", withIds(&Counts::extinctIds, uint16_t(lastMonster + 1)), false},
        {"the last hint", withIds(&Counts::hintIds, lastHint), true},
        {"a hint past the last", withIds(&Counts::hintIds, uint8_t(lastHint + 1)), false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so a warning logged by an earlier case cannot satisfy a
        // later one.
        vorrak::testing::LogCapture log;
        auto const game = read(gameFile(folder, uuid, c.counts));
        ASSERT_EQ(bool(game), c.loads);
        if (!c.loads) {
            EXPECT_TRUE(log.contains(LogLevel::WARNING, "Save file is corrupt (exception)"));
            continue;
        }
        // These three checks run for every file that loads. A list the case did not fill must come
        // back empty, or without the last id, which the comparisons with the case's own lists
        // cover.
        EXPECT_EQ(game->getSpecialDungeonKinds(), c.counts.kindIds);
        EXPECT_EQ(game->isExtinct(lastMonster), !c.counts.extinctIds.empty());
        EXPECT_EQ(game->getTriggeredHints().count(lastHint), c.counts.hintIds.size());
    }
}

// A stock item lies on no level, or inside the level it names.
TEST_F(SaveFileLimits, MerchantStockOutsideItsLevelIsRefused) {
    auto const item = createItem(ItemKind::CANDLE, 1);
    std::string const record = recordBytes([&](FileOutputStream& s) { s.writeSerializable(*item); });
    // Overwrites the start of the item's record with a level, x and y of two bytes each. The new
    // bytes replace as many old ones, so the rest of the record keeps its position.
    auto placed = [&](uint16_t level, int16_t x, int16_t y) {
        std::string bytes = record;
        std::string const place = recordBytes([&](FileOutputStream& s) {
            s.writeU16(level);
            s.writeI16(x);
            s.writeI16(y);
        });
        return bytes.replace(0, place.size(), place);
    };
    // The file has the plain single level, written by writeOneCellLevel, so 0, 0 on level 1 is
    // inside while 5, 5 is not, and level 2 does not exist. Level 0 stands for no level.
    struct Case {
        char const* name;
        std::string stockItem;
        bool loads;
    } const cases[] = {
        {"on no level", placed(0, 0, 0), true},
        {"inside level 1", placed(1, 0, 0), true},
        {"outside level 1", placed(1, 5, 5), false},
        {"at a negative cell", placed(1, -1, 0), false},
        {"on level 2 of 1", placed(2, 0, 0), false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        vorrak::testing::LogCapture log;
        Counts counts = with(&Counts::merchants, 1);
        counts.stockItem = c.stockItem;
        auto const game = read(gameFile(folder, uuid, counts));
        EXPECT_EQ(bool(game), c.loads);
        if (!c.loads) {
            EXPECT_TRUE(log.contains(LogLevel::WARNING, "Save file is corrupt (exception)"));
        }
    }
}

}  // namespace
