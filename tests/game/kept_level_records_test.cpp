// The save writes only what changed: a level untouched since the last save
// goes into the file as the bytes kept from then. Whatever changes a level
// must mark it, or the file would hold the level of an earlier turn; the file
// must always equal the game written anew, byte for byte.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <utility>

#include <unistd.h>

#include "game_file_support.h"
#include "creatures/monster.h"
#include "creatures/monster_id.h"
#include "creatures/player.h"
#include "engine/random.h"
#include "engine/thread_pool.h"
#include "game/presentation.h"
#include "game/record_writer.h"
#include "game/save_game.h"
#include "game/serialization.h"
#include "items/item.h"
#include "items/item_creation.h"
#include "items/item_ids.h"
#include "support/test_support.h"
#include "world/dungeon_kind.h"
#include "world/level.h"

namespace fs = std::filesystem;
using vorrak::Creatures::MonsterID;
using vorrak::serialization::FileOutputStream;
using vorrak::serialization::RecordWriter;

namespace {

// The header's date is the time of saving: two records of one game differ only there.
std::string keptTestWithoutDate(std::string bytes) {
    auto u16 = [&](size_t at) { return size_t(uint8_t(bytes.at(at))) | size_t(uint8_t(bytes.at(at + 1))) << 8; };
    size_t const dateAt = 10 + u16(8) + 16;
    return bytes.erase(dateAt, 2 + u16(dateAt));
}

std::string freshRecordOf(SaveGame const& game) {
    FileOutputStream stream(FileOutputStream::inMemory);
    game.writeTo(stream);
    return stream.takeBytes();
}

std::string freshLevelRecord(Level const& level) {
    FileOutputStream stream(FileOutputStream::inMemory);
    level.serialize(stream);
    return stream.takeBytes();
}

// A free floor cell of the level, away from its entrance.
Position2D<short> freeCell(Level& level) {
    for (short x = 1; x < level.getSize() - 1; ++x)
        for (short y = 1; y < level.getSize() - 1; ++y) {
            Position2D<short> const p{x, y};
            if (p != level.getEntrance() && level.isUnoccupied(x, y) &&
                !std::as_const(level).getTileConst(p).hasFlag(TileFlag::BLOCKS_MOVEMENT | TileFlag::LAVA))
                return p;
        }
    return {1, 1};
}

// One hero on the first of three levels; every save goes through a record
// writer whose pool a test may hold.
class KeptLevelRecords : public ::testing::Test {
protected:
    void SetUp() override {
        vorrak::testing::loadGameTables();
        previous = fs::current_path();
        fs::current_path(here.path());
        globalRandom.seed(11);
        RecordWriter::setActive(&writer);
        hero = std::make_shared<vorrak::Creatures::Player>(0);
        SaveGame::startNewGame({hero}, 1);
        game = SaveGame::getCurrent();
        game->createLevel(vorrak::dungeon::MAZEHOLD, 2);
        game->createLevel(vorrak::dungeon::MAZEHOLD, 3);
        // Free cells looked up before any save: looking marks a level (the
        // creature queries hand out what stands there for change).
        for (uint16_t id : {1, 2, 3}) cell[id] = freeCell(*game->getLevel(id));
        Level& far = *game->getLevel(2);
        spare = cell[2];
        spare.y = short(spare.y + 1);
        // A monster on the far level, for the changes that act on one.
        farMonster = far.spawnMonsterAt(cell[2], MonsterID::KOBOLD, false);
        ASSERT_TRUE(farMonster);
    }
    void TearDown() override {
        writer.waitUntilIdle();
        RecordWriter::setActive(nullptr);
        SaveGame::setCurrent(nullptr);
        fs::current_path(previous);
    }

    fs::path file() const { return here.path() / game->getSaveFolder() / "vorrak.sav"; }

    // Saves as a hand-over does and waits for the file; true when the file is
    // the game written anew (the time of saving aside).
    ::testing::AssertionResult savesAsWrittenAnew() {
        game->toFile();
        writer.waitUntilIdle();
        std::string const saved = keptTestWithoutDate(vorrak::testing::readFile(file()));
        std::string const fresh = keptTestWithoutDate(freshRecordOf(*game));
        if (saved == fresh) return ::testing::AssertionSuccess();
        size_t at = 0;
        while (at < saved.size() && at < fresh.size() && saved[at] == fresh[at]) ++at;
        return ::testing::AssertionFailure() << "the file (" << saved.size() << " bytes) differs from the game written "
                                             << "anew (" << fresh.size() << " bytes) from byte " << at;
    }

    vorrak::testing::TempDir here;
    fs::path previous;
    vorrak::ScopedQuietPresentation quiet;
    vorrak::ThreadPool pool{1};
    RecordWriter writer{pool};
    std::shared_ptr<vorrak::Creatures::Player> hero;
    SaveGame* game = nullptr;
    std::shared_ptr<vorrak::Creatures::Monster> farMonster;
    Position2D<short> cell[4];  // a free cell of each level (1-3), found before the first save
    Position2D<short> spare;    // a cell of the far level beside its monster's
};

// Each change made to the far level (2) while the hero stands on level 1: the
// next save writes it anew, and level 3, untouched, from its kept bytes.
TEST_F(KeptLevelRecords, EveryKindOfChangeMarksTheLevelItChanges) {
    struct Change {
        char const* what;
        std::function<void(SaveGame&, Level&, vorrak::Creatures::Monster&, vorrak::Creatures::Player&)> make;
        bool thirdLevelKept = true;
    };
    using Monster = vorrak::Creatures::Monster;
    using Player = vorrak::Creatures::Player;
    Position2D<short> const at = cell[2];
    Position2D<short> const beside = spare;
    Change const changes[] = {
        {"a tile", [at](SaveGame&, Level& far, Monster&, Player&) { far.getTile(at).data2 ^= 1; }},
        {"the explored map",
         [at](SaveGame&, Level& far, Monster&, Player&) {
             Position2D<short> p = at;
             while (far.getExplored(p) == 255) ++p.y;
             far.markExplored(p, true);
         }},
        {"the tile grid handed out",
         [](SaveGame&, Level& far, Monster&, Player&) { far.getTiles()[2][2].data2 ^= 1; }},
        {"an item dropped",
         [at](SaveGame&, Level& far, Monster&, Player&) { far.addItem(at, createItem(ItemKind::WEAPON_FLAME_BLADE, 1)); }},
        {"an item taken to another level",
         [at](SaveGame& game, Level& far, Monster&, Player&) {
             auto item = createItem(ItemKind::WEAPON_FLAME_BLADE, 1);
             far.addItem(at, item);
             game.toFile();  // kept with the item on it
             Level& near = *game.getLevel(1);
             item->setPosition(near.getEntrance(), 1);
         }},
        {"a monster moved", [beside](SaveGame&, Level& far, Monster& monster, Player&) {
             far.removeMonster(monster);
             monster.setPosition(beside, far.getLevelId());
         }},
        {"a monster spawned",
         [](SaveGame&, Level& far, Monster&, Player&) {
             // A new monster never takes a cell the level's own monster holds.
             if (auto const there = std::as_const(far).getMonsterGrid()[1][1]) far.removeMonster(*there);
             ASSERT_TRUE(far.spawnMonsterAt({1, 1}, MonsterID::KOBOLD, false));
         }},
        {"a monster pass", [](SaveGame&, Level& far, Monster&, Player&) { far.processMonsterTurns(); }},
        {"the ambient light", [](SaveGame&, Level& far, Monster&, Player&) { far.getAmbientLight() = {9, 8, 7}; }},
        {"a modifier", [](SaveGame&, Level& far, Monster&, Player&) { far.addModifier(LevelModifier::AMBUSHES); }},
        {"the exit", [](SaveGame&, Level& far, Monster&, Player&) { far.getExit() = far.getEntrance(); }},
        {"a kind made extinct everywhere",
         [](SaveGame& game, Level&, Monster& monster, Player&) { game.makeExtinct(uint16_t(monster.getMonsterID())); },
         false},
        {"a visit of the hero, back before the save",
         [](SaveGame&, Level& far, Monster&, Player& hero) {
             Position2D<short> const home = hero.getPosition();
             hero.setPosition(far.getEntrance(), far.getLevelId());
             hero.setPosition(home, 1);
         }},
    };
    ASSERT_TRUE(savesAsWrittenAnew());
    for (Change const& change : changes) {
        SCOPED_TRACE(change.what);
        ASSERT_TRUE(game->keepsLevelRecord(2));
        ASSERT_TRUE(game->keepsLevelRecord(3));
        change.make(*game, *game->getLevel(2), *farMonster, *hero);
        EXPECT_FALSE(game->keepsLevelRecord(2));
        EXPECT_EQ(game->keepsLevelRecord(3), change.thirdLevelKept);
        EXPECT_TRUE(savesAsWrittenAnew());
        // Saved again unchanged, the far levels come from their kept bytes.
        EXPECT_TRUE(game->keepsLevelRecord(2));
        EXPECT_TRUE(game->keepsLevelRecord(3));
        EXPECT_TRUE(savesAsWrittenAnew());
    }
}

// What the party does where it stands changes records the level cannot watch
// (here a monster's hit points): the level the hero stood on at the last save
// is written anew, and the one it entered since marked itself.
TEST_F(KeptLevelRecords, TheLevelsThePartyStandsOnAreWrittenAnew) {
    Level& near = *game->getLevel(1);
    auto const monster = near.spawnMonsterAt(cell[1], MonsterID::KOBOLD, false);
    ASSERT_TRUE(monster);
    ASSERT_TRUE(savesAsWrittenAnew());
    EXPECT_FALSE(game->keepsLevelRecord(1));
    monster->setHitPoints(monster->getHitPoints() - 1);
    EXPECT_TRUE(savesAsWrittenAnew());

    // The hero moves on to level 2 and strikes its monster before the save,
    // and again after it: level 2 is the party's now, level 1 is kept.
    hero->setPosition(game->getLevel(2)->getEntrance(), 2);
    farMonster->setHitPoints(farMonster->getHitPoints() - 1);
    EXPECT_TRUE(savesAsWrittenAnew());
    farMonster->setHitPoints(farMonster->getHitPoints() - 1);
    EXPECT_TRUE(savesAsWrittenAnew());
    EXPECT_TRUE(game->keepsLevelRecord(1));
    EXPECT_FALSE(game->keepsLevelRecord(2));
}

// The memory of a level's record is reused from save to save, but never while
// a write still reads it: a queued file keeps the bytes it was given.
TEST_F(KeptLevelRecords, ARecordIsRewrittenInPlaceOnlyOnceNoWriteHoldsIt) {
    Level& near = *game->getLevel(1);
    ASSERT_TRUE(savesAsWrittenAnew());
    char const* const memory = near.keptRecord()->bytes.data();
    ASSERT_TRUE(savesAsWrittenAnew());
    EXPECT_EQ(near.keptRecord()->bytes.data(), memory);

    // Two files of a level queued behind a held worker, the level changed
    // between them: each file holds the level as it was when it was queued.
    std::promise<void> gate;
    pool.enqueue([held = gate.get_future().share()] { held.wait(); });
    fs::path const before = here.path() / "before.rec";
    fs::path const after = here.path() / "after.rec";
    std::string const expectedBefore = freshLevelRecord(near);
    {
        auto stream = FileOutputStream::create(before);
        stream->keepPieces();
        stream->writeU8(1);
        stream->writeKept(near.keptRecord());
        stream->writeU8(2);
    }
    near.getTile(cell[1]).data2 ^= 1;
    std::string const expectedAfter = freshLevelRecord(near);
    ASSERT_NE(expectedAfter, expectedBefore);
    {
        auto stream = FileOutputStream::create(after);
        stream->keepPieces();
        stream->writeKept(near.keptRecord());
    }
    gate.set_value();
    writer.waitUntilIdle();
    EXPECT_EQ(vorrak::testing::readFile(before), "\x01" + expectedBefore + "\x02");
    EXPECT_EQ(vorrak::testing::readFile(after), expectedAfter);
}

}  // namespace
