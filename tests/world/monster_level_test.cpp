// Monsters on a level: who stands where, spawning, summoning, chests, traps and
// bones, and the level's monster pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>

#include "engine/random.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "graphics/particle.h"
#include "graphics/view_fakes.h"
#include "support/record_support.h"
#include "support/test_creature.h"
#include "support/test_support.h"
#include "world/dungeon_kind.h"
#include "world/generation_support.h"
#include "world/level_generator.h"
#include "world/monster_world.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

namespace bg = vorrak::level::tiles::bg;

using vorrak::Creatures::Monster;
using vorrak::Creatures::MonsterID;
using vorrak::Creatures::MonsterProfile;
using vorrak::testing::CurrentLevel;
using vorrak::testing::FakeMonsterGame;
using vorrak::testing::LogCapture;
using vorrak::testing::TestCreature;
namespace CreatureType = vorrak::Creatures::CreatureType;
namespace MonsterList = vorrak::Creatures::MonsterList;

// The fixture shares its name with the monsterLevel() helper the generation
// tests call: a namespace of its own keeps the two apart where several test
// files are compiled as one.
namespace monster_level_tests {

namespace {

class monsterLevel : public ::testing::Test {
protected:
    void SetUp() override { globalRandom.seed(7); }
    std::shared_ptr<TestCreature> hero(short x, short y) {
        auto h = std::make_shared<TestCreature>();
        h->setHealth(50);
        h->setPosition({x, y}, 1);
        game.characters.push_back(h);
        return h;
    }
    size_t monsterCount() {
        size_t n = 0;
        for (auto const& column : level->getMonsterGrid())
            for (auto const& m : column) n += m != nullptr;
        return n;
    }
    // The state of the generator, without disturbing it.
    static std::array<uint64_t, 4> peekRandom() { return globalRandom.state(); }
    // Calls for one to four monsters during play, each after its own seed,
    // take exactly the back of the free cells (in grid order) shuffled after
    // that seed; each call's monsters are taken away again.
    static void expectTheBackOfTheShuffle(Level& where, std::vector<Position2D<short>> const& freeCells,
                                          size_t resident, int rounds) {
        Level const& grid = where;
        for (int round = 0; round < rounds; ++round) {
            int const count = 1 + round % 4;
            globalRandom.seed(900 + uint64_t(round));
            std::vector<Position2D<short>> taken = freeCells;
            globalRandom.shuffle(taken);
            taken.erase(taken.begin(), taken.end() - count);
            globalRandom.seed(900 + uint64_t(round));
            where.spawnRandomMonsters(count, false, MonsterList::LAND);
            for (Position2D<short> const& p : taken) {
                Level::MonsterPtr const monster = grid.getMonsterGrid()[size_t(p.x)][size_t(p.y)];
                ASSERT_NE(monster, nullptr) << round << ": " << p.x << ", " << p.y;
                where.removeMonster(*monster);
            }
            size_t monsters = 0;
            for (auto const& column : grid.getMonsterGrid())
                for (auto const& m : column) monsters += m != nullptr;
            ASSERT_EQ(monsters, resident) << round;
        }
    }

    vorrak::ScopedQuietPresentation shown;
    FakeMonsterGame game;
    CurrentLevel level{20};
};

}  // namespace

TEST_F(monsterLevel, creaturesAtATileAcrossTheWrap) {
    CurrentLevel wrapped(20, 5, true);  // replaces the game's level
    auto dead = wrapped->spawnMonster(19, 3, MonsterID::KOBOLD, false);
    dead->setHitPoints(-1);
    auto first = hero(19, 3);
    auto second = hero(19, 3);
    second->hostile = 1;  // a charmed-like ally of the monsters would share their side
    auto found = wrapped->getCreaturesAt({-1, 3});
    ASSERT_EQ(found.size(), 2u) << "the dead monster is left out";
    EXPECT_EQ(found[0], second) << "later characters of the turn list first";
    EXPECT_EQ(found[1], first);
    EXPECT_EQ(wrapped->getEnemyAt({19, 23}, false), second);
    EXPECT_EQ(wrapped->getAllyAt({19, 3}, false), first);
    EXPECT_FALSE(wrapped->isUnoccupied(39, 3));

    first->setHitPoints(-5);
    second->setHitPoints(-5);
    EXPECT_TRUE(wrapped->isUnoccupied(19, 3));
    auto all = wrapped->getAllCreatures();
    EXPECT_EQ(all, (std::vector<std::shared_ptr<vorrak::Creatures::Creature>>{dead, first, second}))
        << "monsters in grid order, then the characters in turn order, alive or not";
}

TEST_F(monsterLevel, spawnRefusalsWarn) {
    LogCapture log;
    EXPECT_EQ(level->spawnMonster(3, 3, std::nullopt, false), nullptr);
    game.extinct.insert(MonsterID::KOBOLD);
    EXPECT_EQ(level->spawnMonster(3, 3, MonsterID::KOBOLD, false), nullptr);
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Failed to spawn monster with invalid profile"));
    EXPECT_TRUE(log.contains(LogLevel::WARNING,
                             "Tried to spawn extinct monster: " + MonsterProfile::get(MonsterID::KOBOLD).getName()));
    EXPECT_EQ(monsterCount(), 0u);

    auto faded = level->spawnMonsterAt({4, 4}, MonsterID::GOBLINPEON, true);
    ASSERT_NE(faded, nullptr);
    EXPECT_EQ(faded->getAppearProgress(), 0.0f);
    EXPECT_EQ(level->getMonsterGrid()[4][4], faded);
    EXPECT_EQ(faded->getLevelId(), 1);
}

TEST_F(monsterLevel, randomMonstersOnlyWhereTheyFit) {
    // Lava, walls and a hero's tile are never chosen; the entrance only after creation.
    for (int x = 1; x < 19; ++x) level->getTileXY(x, 5).background = bg::LAVA_1;
    level->getEntrance() = {2, 2};
    hero(3, 3);
    level->spawnRandomMonsters(1000, true, MonsterList::LAND);
    EXPECT_EQ(monsterCount(), 18u * 18u - 18u - 2u);
    EXPECT_TRUE(level->isMonsterCellEmpty(2, 2));
    EXPECT_TRUE(level->isMonsterCellEmpty(3, 3));
    for (int x = 0; x < 20; ++x) EXPECT_TRUE(level->isMonsterCellEmpty(x, 5));
    for (auto const& column : level->getMonsterGrid())
        for (auto const& m : column) {
            if (m) {
                EXPECT_LE(m->getLevel(), 5);
            }
        }

    // During play only unlit tiles take newcomers: lit by the level's own
    // light as it is now, however dark the last picture drawn was.
    level->getMonsterGrid().assign(20, std::vector<Level::MonsterPtr>(20));
    vorrak::testing::FakeGame view;
    level->getAmbientLight() = {255, 255, 255};
    level->spawnRandomMonsters(10, false, MonsterList::LAND);
    EXPECT_EQ(monsterCount(), 0u);
    level->spawnRandomMonsters(10, true, MonsterList::LAND);
    EXPECT_EQ(monsterCount(), 10u);
    // The light changes with the level, with nothing drawn in between.
    level->getMonsterGrid().assign(20, std::vector<Level::MonsterPtr>(20));
    level->getAmbientLight() = {0, 0, 0};
    level->spawnRandomMonsters(10, false, MonsterList::LAND);
    EXPECT_EQ(monsterCount(), 10u);
}

TEST_F(monsterLevel, randomMonstersDuringPlayFollowTheLevelsLightsAsTheyChange) {
    // A wisp lights the cells around it: no newcomer appears there. Once it is
    // gone those cells take newcomers, with no picture drawn in between.
    // Read through the constant level, so that only the wisp's cell is looked
    // at again, as after a turn of play.
    Level const& grid = *level;
    auto const empty = [&grid](size_t x, size_t y) { return grid.getMonsterGrid()[x][y] == nullptr; };
    level->getTile({10, 10}).foreground = fg::WISP_LIGHT_BLUE;
    level->spawnRandomMonsters(1000, false, MonsterList::LAND);
    EXPECT_FALSE(empty(1, 1));
    EXPECT_TRUE(empty(11, 10));
    EXPECT_TRUE(empty(10, 13));
    level->getTile({10, 10}).foreground = fg::EMPTY;
    level->spawnRandomMonsters(1000, false, MonsterList::LAND);
    EXPECT_FALSE(empty(11, 10));
    EXPECT_FALSE(empty(10, 13));
    // The same when the wisp comes back through the whole grid, which has
    // every cell looked at again: the light it finds changed counts as well.
    level->getMonsterGrid().assign(20, std::vector<Level::MonsterPtr>(20));
    level->getTiles()[10][10].foreground = fg::WISP_LIGHT_BLUE;
    level->spawnRandomMonsters(1000, false, MonsterList::LAND);
    EXPECT_FALSE(empty(1, 1));
    EXPECT_TRUE(empty(11, 10));
    EXPECT_TRUE(empty(10, 13));
}

TEST_F(monsterLevel, randomMonstersSkipHiddenDoorsShopsAndTheLiving) {
    // A concealed door blocks like a wall until it is found; a merchant's tile
    // takes no monster; a living monster keeps its cell, a dead one's is free.
    level->getTileXY(4, 4) = Tile(bg::FLOOR_DIRT, fg::SECRET_DOOR, TileState::CONCEALED);
    level->getTileXY(4, 6) = Tile(bg::FLOOR_DIRT, fg::SECRET_DOOR, 0);
    level->getTileXY(6, 4).foreground = fg::MERCHANT_1;
    level->getEntrance() = {12, 7};
    auto const living = level->spawnMonster(8, 8, MonsterID::KOBOLD, false);
    auto const dead = level->spawnMonster(8, 10, MonsterID::KOBOLD, false);
    dead->setHitPoints(-1);
    level->spawnRandomMonsters(1000, true, MonsterList::LAND);

    for (auto const& [x, y] : {std::pair{4, 4}, std::pair{6, 4}, std::pair{12, 7}}) {
        EXPECT_TRUE(level->isMonsterCellEmpty(x, y)) << x << ", " << y;
    }
    EXPECT_FALSE(level->isMonsterCellEmpty(4, 6)) << "a found secret door is an open door";
    EXPECT_EQ(level->getMonsterGrid()[8][8], living);
    EXPECT_NE(level->getMonsterGrid()[8][10], dead);
    EXPECT_NE(level->getMonsterGrid()[8][10], nullptr);
    EXPECT_EQ(monsterCount(), 18u * 18u - 3u);
}

TEST_F(monsterLevel, randomMonstersFollowWhatChangedSinceTheLastCall) {
    // The free cells are kept between calls: every change of a tile or a
    // monster cell after one call must count in the next.
    level->getTileXY(5, 5).background = bg::BRICKWALL;
    auto const staying = level->spawnMonster(7, 7, MonsterID::KOBOLD, false);
    auto const moving = level->spawnMonster(9, 9, MonsterID::KOBOLD, false);
    auto const removed = level->spawnMonster(11, 11, MonsterID::KOBOLD, false);
    auto const dying = level->spawnMonster(13, 13, MonsterID::KOBOLD, false);
    auto const reviving = level->spawnMonster(15, 15, MonsterID::KOBOLD, false);
    reviving->setHitPoints(-1);
    level->spawnRandomMonsters(0, false, MonsterList::LAND);

    level->getTileXY(5, 5).background = bg::FLOOR_DIRT;
    level->getTile({6, 6}).background = bg::BRICKWALL;
    level->getTileXY(6, 8).background = bg::LAVA_1;
    moving->setPosition({9, 10}, 1);
    level->removeMonster(*removed);
    dying->setHitPoints(-1);
    reviving->setHitPoints(5);
    hero(3, 3);
    level->spawnRandomMonsters(1000, false, MonsterList::LAND);

    struct Cell {
        short x, y;
        bool filled;
        Level::MonsterPtr holder;  // when the cell keeps the monster it had
    };
    Cell const cells[] = {
        {5, 5, true, nullptr},     {6, 6, false, nullptr},   {6, 8, false, nullptr},
        {7, 7, true, staying},     {9, 9, true, nullptr},    {9, 10, true, moving},
        {11, 11, true, nullptr},   {13, 13, true, nullptr},  {15, 15, true, reviving},
        {3, 3, false, nullptr},    {4, 4, false, nullptr},
    };
    // Read through the constant level: a changeable grid would have every
    // cell looked at again.
    Level const& grid = *level;
    auto const filled = [&grid] {
        size_t n = 0;
        for (auto const& column : grid.getMonsterGrid())
            for (auto const& m : column) n += m != nullptr;
        return n;
    };
    for (Cell const& cell : cells) {
        Level::MonsterPtr const& here = grid.getMonsterGrid()[size_t(cell.x)][size_t(cell.y)];
        SCOPED_TRACE(::testing::Message() << cell.x << ", " << cell.y);
        EXPECT_EQ(here != nullptr, cell.filled);
        if (cell.holder) {
            EXPECT_EQ(here, cell.holder);
        }
        for (auto const& gone : {removed, dying}) EXPECT_NE(here, gone);
    }
    // The hero's cell and the eight its own light reaches stay empty.
    EXPECT_EQ(filled(), 18u * 18u - 3u - 8u);

    // Cells looked at again by that call count when they change once more.
    level->getTileXY(6, 6).background = bg::FLOOR_DIRT;
    level->removeMonster(*moving);
    level->spawnRandomMonsters(1000, false, MonsterList::LAND);
    EXPECT_NE(grid.getMonsterGrid()[6][6], nullptr);
    EXPECT_NE(grid.getMonsterGrid()[9][10], nullptr);
    EXPECT_NE(grid.getMonsterGrid()[9][10], moving);
    EXPECT_EQ(filled(), 18u * 18u - 2u - 8u);
}

TEST_F(monsterLevel, aFewRandomMonstersTakeTheBackOfTheShuffledFreeCells) {
    // During play a call for a few monsters works out only the cells it takes:
    // they must be the last ones of every free cell in grid order, shuffled,
    // or the same seed would make another level.
    for (int x = 1; x < 19; ++x) level->getTileXY(x, 7).background = bg::BRICKWALL;
    level->getTileXY(3, 12).background = bg::LAVA_1;
    level->spawnMonster(4, 4, MonsterID::KOBOLD, false);
    hero(9, 9);
    Level const& grid = *level;
    std::vector<Position2D<short>> freeCells;
    for (short x = 0; x < 20; ++x) {
        for (short y = 0; y < 20; ++y) {
            Tile const& tile = grid.getTileXY(x, y);
            uint32_t const unfit = TileFlag::BLOCKS_MOVEMENT | TileFlag::LAVA | TileFlag::NO_MONSTER_SPAWN;
            if (tile.hasFlag(unfit) || !grid.isMonsterCellEmpty(x, y)) continue;
            // The hero's own light reaches the cells around it.
            if (std::abs(x - 9) > 1 || std::abs(y - 9) > 1) freeCells.push_back({x, y});
        }
    }
    for (int const count : {1, 2, 4}) {
        globalRandom.seed(100 + count);
        std::vector<Position2D<short>> taken = freeCells;
        globalRandom.shuffle(taken);
        taken.erase(taken.begin(), taken.end() - count);
        globalRandom.seed(100 + count);
        level->spawnRandomMonsters(count, false, MonsterList::LAND);
        EXPECT_EQ(monsterCount(), 1u + size_t(count)) << count;
        for (Position2D<short> const& p : taken) {
            Level::MonsterPtr const monster = grid.getMonsterGrid()[size_t(p.x)][size_t(p.y)];
            ASSERT_NE(monster, nullptr) << count << ": " << p.x << ", " << p.y;
            level->removeMonster(*monster);
        }
    }

    // Where everything is lit, nobody appears.
    level->getAmbientLight() = {255, 255, 255};
    level->spawnRandomMonsters(2, false, MonsterList::LAND);
    EXPECT_EQ(monsterCount(), 1u);
}

TEST_F(monsterLevel, aFewRandomMonstersInTheDarkOfALargeLevel) {
    // A level wider than a word of kept cells, partly lit: calls for one to
    // four monsters still take the back of all unlit free cells, shuffled,
    // whichever of the shuffle's steps put them there.
    CurrentLevel wide(70);  // replaces the game's level
    for (int y = 1; y < 69; ++y) wide->getTileXY(33, y).background = bg::BRICKWALL;
    wide->getTileXY(20, 64).background = bg::LAVA_1;
    wide->spawnMonster(40, 63, MonsterID::KOBOLD, false);
    // Lit by a wisp and a campfire, and by the hero's own light: the dark the
    // rule finds is the dark the hero's picture shows.
    wide->getTileXY(60, 10).foreground = fg::WISP_LIGHT_BLUE;
    wide->getTileXY(6, 64).foreground = fg::CAMPFIRE;
    auto const seeing = hero(50, 65);
    Level const& grid = *wide;
    vorrak::testing::FakeGame view;
    view.characters = {seeing};
    view.lightMap.recalculate(grid.getAmbientLight(), *seeing, grid.getTiles(), false, grid.getExit());

    std::vector<Position2D<short>> freeCells;
    size_t lit = 0;
    for (short x = 0; x < 70; ++x) {
        for (short y = 0; y < 70; ++y) {
            Tile const& tile = grid.getTileXY(x, y);
            uint32_t const unfit = TileFlag::BLOCKS_MOVEMENT | TileFlag::LAVA | TileFlag::NO_MONSTER_SPAWN;
            if (tile.hasFlag(unfit) || !grid.isMonsterCellEmpty(x, y)) continue;
            if (Position2D<short>{x, y} == Position2D<short>{50, 65}) continue;
            if (view.lightMap.getLight({x, y}) != vorrak::graphics::Colour()) {
                ++lit;
                continue;
            }
            freeCells.push_back({x, y});
        }
    }
    ASSERT_GT(lit, 100u);
    expectTheBackOfTheShuffle(*wide, freeCells, 1, 16);
}

TEST_F(monsterLevel, aFewRandomMonstersAmongHardlyMoreFreeCells) {
    // Among a handful of free cells the shuffle's last steps often swap into
    // the very places a call takes.
    for (int x = 1; x < 19; ++x)
        for (int y = 1; y < 19; ++y) level->getTileXY(x, y).background = bg::BRICKWALL;
    std::vector<Position2D<short>> const freeCells{{2, 3}, {5, 9}, {5, 10}, {11, 4}, {17, 17}, {18, 1}};
    for (Position2D<short> const& p : freeCells) level->getTileXY(p.x, p.y).background = bg::FLOOR_DIRT;
    expectTheBackOfTheShuffle(*level, freeCells, 0, 40);
}

TEST_F(monsterLevel, randomMonstersOnWaterComeFromTheWaterList) {
    for (int x = 1; x < 19; ++x)
        for (int y = 1; y < 19; ++y) level->getTileXY(x, y).background = bg::SEA;
    level->addModifier(LevelModifier::ALERTED_MONSTERS);
    level->spawnRandomMonsters(30, true, CreatureType::ANIMAL);
    EXPECT_EQ(monsterCount(), 30u);
    auto const& water = vorrak::Creatures::RandomMonsterLists[CreatureType::WATER];
    for (auto const& column : level->getMonsterGrid()) {
        for (auto const& m : column) {
            if (!m) continue;
            EXPECT_NE(std::find(water.begin(), water.end(), m->getMonsterID()), water.end());
            EXPECT_FALSE(m->hasSpellEffect(vorrak::ability::SpellID::SLEEP)) << "alerted monsters never sleep";
        }
    }
}

TEST_F(monsterLevel, noMonstersStillShuffles) {
    auto const before = peekRandom();
    level->spawnRandomMonsters(0, true, MonsterList::LAND);
    EXPECT_NE(peekRandom(), before);
    EXPECT_EQ(monsterCount(), 0u);
}

TEST_F(monsterLevel, summoningAroundACentre) {
    // Walls all round: nothing, and nothing heard.
    for (auto [x, y] : {std::pair{4, 5}, {6, 5}, {5, 4}, {5, 6}}) level->getTileXY(x, y).background = bg::BRICKWALL;
    EXPECT_FALSE(level->summonMonstersAround({5, 5}, MonsterID::KOBOLD, true));
    EXPECT_TRUE(shown.sounds.empty());

    // Water beside the centre gets a water monster whatever was asked for.
    level->getTileXY(11, 10).background = bg::SEA;
    hero(10, 11);  // one neighbour taken
    game.faster = true;
    EXPECT_TRUE(level->summonMonstersAround({10, 10}, MonsterID::KOBOLD, true));
    EXPECT_TRUE(level->isMonsterCellEmpty(10, 11));
    auto const& water = vorrak::Creatures::RandomMonsterLists[CreatureType::WATER];
    auto swimmer = level->getMonsterGrid()[11][10];
    ASSERT_NE(swimmer, nullptr);
    EXPECT_NE(std::find(water.begin(), water.end(), swimmer->getMonsterID()), water.end());
    auto const kobold = level->getMonsterGrid()[9][10];
    ASSERT_NE(kobold, nullptr);
    EXPECT_EQ(kobold->getMonsterID(), MonsterID::KOBOLD);
    EXPECT_EQ(kobold->getAppearProgress(), 1.0f);
    EXPECT_TRUE(kobold->canCallBackup);
    // p summed in single precision passes 1 just after its 25th step.
    EXPECT_EQ(shown.pauses.size(), 25u) << "the faster fade-in";
    EXPECT_EQ(shown.pauses.front(), std::chrono::milliseconds(5));
    ASSERT_EQ(shown.sounds.size(), 1u);

    shown.clear();
    game.faster = false;
    EXPECT_TRUE(level->summonMonstersAround({15, 15}, MonsterID::KOBOLD, false));
    EXPECT_EQ(shown.pauses.size(), 101u);
    EXPECT_EQ(shown.pauses.front(), std::chrono::milliseconds(10));
    EXPECT_FALSE(level->getMonsterGrid()[14][15]->canCallBackup);
}

TEST_F(monsterLevel, chestsTrapsAndBones) {
    level->placeChest({3, 3}, fg::BLUE_CHEST_LOCKED, false, uint16_t(0x0123));
    Tile const& chest = level->getTileXY(3, 3);
    EXPECT_EQ(chest.foreground, fg::BLUE_CHEST_LOCKED);
    EXPECT_EQ(chest.state, 0);
    EXPECT_EQ(chest.data1, 0x23);
    EXPECT_EQ(chest.data2, 0x01);

    LogCapture log;
    level->placeTrap({6, 6}, fg::TRAP_DART);
    EXPECT_EQ(level->getTileXY(6, 6).foreground, fg::TRAP_DART);
    level->placeTrap({7, 7}, fg::CHEST);
    level->placeTrap({7, 7}, 250);
    EXPECT_EQ(level->getTileXY(7, 7).foreground, fg::EMPTY);
    auto const warnings = log.texts(LogLevel::WARNING);
    EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                            [](std::string const& w) {
                                return w.starts_with("Tried to place a trap which is not a trap type tile: ");
                            }),
              2);

    level->placeBones({8, 8}, 1);
    Tile const& bones = level->getTileXY(8, 8);
    EXPECT_TRUE(bones.getForegroundKind().getFlags() & TileFlag::BONES);
    EXPECT_EQ(bones.state, 1);

    // At depth 1 no mimic stronger than level 1 is ever armed.
    CurrentLevel shallow(20, 1);
    bool mimicAllowed = MonsterProfile::get(MonsterID::MIMIC).getLevel() <= 1;
    for (int i = 0; i < 200; ++i) {
        shallow->placeChest({4, 4}, std::nullopt, true, std::nullopt);
        Tile const& t = shallow->getTileXY(4, 4);
        EXPECT_GE(t.foreground, fg::CHEST);
        EXPECT_LE(t.foreground, fg::GREEN_CHEST_OPEN);
        EXPECT_EQ(t.data1, 0);
        EXPECT_EQ(t.data2, 0);
        if (!mimicAllowed) {
            EXPECT_EQ(t.state, 0);
        }
    }
}

// A chest may hide a mimic only from the mimic's own level on: each colour at
// one level below its mimic and at it, with a given kind and a free mimic roll.
TEST_F(monsterLevel, chestsArmTheirMimicFromTheMimicsLevelOn) {
    struct Case {
        uint8_t chest;
        MonsterID::Enum mimic;
    };
    Case const cases[] = {{fg::CHEST, MonsterID::MIMIC},
                          {fg::BLUE_CHEST_LOCKED, MonsterID::MIMIC_ELDER},
                          {fg::BLUE_CHEST_OPEN, MonsterID::MIMIC_ELDER},
                          {fg::GREEN_CHEST_LOCKED, MonsterID::MIMIC_ANCIENT},
                          {fg::GREEN_CHEST_OPEN, MonsterID::MIMIC_ANCIENT}};
    for (Case const& c : cases) {
        int const mimicLevel = MonsterProfile::get(c.mimic).getLevel();
        for (int depth : {mimicLevel - 1, mimicLevel}) {
            if (depth < 0) continue;
            SCOPED_TRACE(::testing::Message() << "chest " << int(c.chest) << " at depth " << depth);
            CurrentLevel at(12, uint8_t(depth));
            globalRandom.seed(40 + uint64_t(depth));
            int armed = 0;
            for (int i = 0; i < 300; ++i) {
                at->placeChest({4, 4}, c.chest, true, std::nullopt);
                EXPECT_EQ(at->getTileXY(4, 4).foreground, c.chest);
                armed += at->getTileXY(4, 4).state != 0;
            }
            if (depth < mimicLevel) {
                EXPECT_EQ(armed, 0);
            } else {
                // About 30 in 100 rolls arm it.
                EXPECT_GT(armed, 60);
                EXPECT_LT(armed, 120);
            }
        }
    }
}

// A chest of no given kind: green with a chance of depth x 0.33 in a hundred
// (one in ten of them open), else blue one time in ten (half of them open),
// else plain. 2000 chests at each depth; each kind's count lies within 3.5
// standard deviations of its share.
TEST_F(monsterLevel, chestsWithoutAKindAreGreenByDepthAndBlueOneTimeInTen) {
    struct Case {
        uint8_t depth;
        double green;  // the share of green chests
    };
    for (Case const c : {Case{0, 0.0}, Case{100, 0.33}, Case{200, 0.66}}) {
        SCOPED_TRACE(::testing::Message() << "depth " << int(c.depth));
        CurrentLevel at(12, c.depth);
        globalRandom.seed(60 + c.depth);
        std::map<uint8_t, int> kinds;
        constexpr int n = 2000;
        for (int i = 0; i < n; ++i) {
            at->placeChest({4, 4}, std::nullopt, false, std::nullopt);
            ++kinds[at->getTileXY(4, 4).foreground];
        }
        double const blue = (1.0 - c.green) * 0.1;
        std::pair<uint8_t, double> const shares[] = {{fg::GREEN_CHEST_LOCKED, c.green * 0.9},
                                                      {fg::GREEN_CHEST_OPEN, c.green * 0.1},
                                                      {fg::BLUE_CHEST_LOCKED, blue * 0.5},
                                                      {fg::BLUE_CHEST_OPEN, blue * 0.5},
                                                      {fg::CHEST, 1.0 - c.green - blue}};
        int counted = 0;
        for (auto const& [kind, share] : shares) {
            double const expected = n * share;
            EXPECT_NEAR(kinds[kind], expected, 3.5 * std::sqrt(expected * (1.0 - share)) + 1.0) << "kind " << int(kind);
            counted += kinds[kind];
        }
        EXPECT_EQ(counted, n) << "no other kind";
    }
}

// A monster made with the level is woken or put to sleep one time in ten,
// each half of those: about 5 in 100 are alert and 5 in 100 of those that
// can sleep are asleep, on a level of 3364 free cells.
TEST_F(monsterLevel, newMonstersWakeOrFallAsleepOneTimeInTen) {
    CurrentLevel wide(60);
    globalRandom.seed(61);
    wide->spawnRandomMonsters(100000, true, MonsterList::LAND);
    int made = 0, sleepers = 0, alert = 0, asleep = 0;
    for (auto const& column : wide->getMonsterGrid()) {
        for (auto const& m : column) {
            if (!m) continue;
            ++made;
            alert += m->hasSpellEffect(vorrak::ability::SpellID::STATUS_ALERT);
            asleep += m->hasSpellEffect(vorrak::ability::SpellID::SLEEP);
            Monster probe(m->getMonsterID());
            sleepers += probe.fallAsleep(true);
        }
    }
    ASSERT_GT(made, 3000);
    ASSERT_GT(sleepers, 1000);
    auto const near = [](int count, int of) {
        double const expected = of * 0.05;
        return std::abs(count - expected) <= 3.5 * std::sqrt(expected * 0.95) + 1.0;
    };
    EXPECT_TRUE(near(alert, made)) << alert << " alert of " << made;
    EXPECT_TRUE(near(asleep, sleepers)) << asleep << " asleep of " << sleepers << " that can sleep";
}

namespace {
// A monster that steps one cell along x each turn and counts its turns.
struct Walker : Monster {
    Walker(int step, int& turns) : Monster(MonsterID::KOBOLD), step(step), turns(turns) {}
    void takeTurn() override {
        ++turns;
        setPosition({short(getX() + step), getY()}, getLevelId());
        step = 0;
    }
    int step;
    int& turns;
};
}  // namespace

TEST_F(monsterLevel, thePassMeetsAMonsterAgainFurtherOn) {
    int forward = 0;
    int back = 0;
    auto ahead = std::make_shared<Walker>(1, forward);
    ahead->setPosition({3, 4}, 1);
    auto behind = std::make_shared<Walker>(-1, back);
    behind->setPosition({6, 4}, 1);
    level->processMonsterTurns();
    EXPECT_EQ(forward, 2) << "stepped from (3, 4) to (4, 4) and is met again";
    EXPECT_EQ(back, 1) << "stepped from (6, 4) to (5, 4), already passed";
}

TEST_F(monsterLevel, thePassClearsAwayTheDead) {
    auto dead = level->spawnMonster(5, 5, MonsterID::KINGRAT, false);
    dead->setHitPoints(-3);
    LogCapture log;
    level->processMonsterTurns();
    EXPECT_TRUE(level->isMonsterCellEmpty(5, 5));
    EXPECT_TRUE(log.contains(LogLevel::WARNING,
                             "Cleared away monster that was no longer alive and not removed from the level"));
}

// A wandering monster comes in a pass with the chance depth / 7 + 1 per cent,
// doubled in a swarm: about 1.14 in a hundred passes at depth 1, 2 at depth 7
// and 4 at depth 7 in a swarm. Each one that came is taken away again.
TEST_F(monsterLevel, wanderingMonstersComeMoreOftenTheDeeperTheLevel) {
    struct Case {
        uint8_t depth;
        bool swarm;
        int least, most;  // in 6000 passes
    };
    Case const cases[] = {{1, false, 45, 95}, {7, false, 90, 150}, {7, true, 195, 285}};
    for (Case const& c : cases) {
        SCOPED_TRACE(::testing::Message() << "depth " << int(c.depth) << (c.swarm ? " swarm" : ""));
        CurrentLevel deep(12, c.depth);
        if (c.swarm) deep->addModifier(LevelModifier::MONSTER_SWARM);
        globalRandom.seed(11);
        int came = 0;
        for (int pass = 0; pass < 6000; ++pass) {
            deep->processMonsterTurns();
            for (auto& column : deep->getMonsterGrid())
                for (auto& cell : column)
                    if (cell) {
                        ++came;
                        cell.reset();
                    }
        }
        EXPECT_GE(came, c.least);
        EXPECT_LE(came, c.most);
    }
}

TEST_F(monsterLevel, hazardsTakeTheFreePositionsInOrder) {
    // Exactly one free floor tile: a successful roll places only the ice block.
    for (int x = 1; x < 19; ++x)
        for (int y = 1; y < 19; ++y) level->getTileXY(x, y).foreground = fg::WEB;  // a web everywhere
    level->getTileXY(9, 9).foreground = fg::EMPTY;
    level->addModifier(LevelModifier::POISONOUS_FOG);
    level->addModifier(LevelModifier::EXTREME_COLD);
    for (int pass = 0; pass < 300 && level->getTileXY(9, 9).foreground == fg::EMPTY; ++pass) level->processMonsterTurns();
    EXPECT_EQ(level->getTileXY(9, 9).foreground, fg::ICE_BLOCK);
}

// A hazard tile comes on a roll of 1 to 9 of 100: about 1,800 of 20,000 passes
// of a foggy level (10 in 100 would give about 2,000).
TEST_F(monsterLevel, aHazardComesOnNineRollsInAHundred) {
    CurrentLevel foggy(12, 1);
    foggy->addModifier(LevelModifier::POISONOUS_FOG);
    globalRandom.seed(13);
    int placed = 0;
    for (int pass = 0; pass < 20000; ++pass) {
        foggy->processMonsterTurns();
        for (short x = 0; x < 12; ++x)
            for (short y = 0; y < 12; ++y)
                if (Tile& tile = foggy->getTileXY(x, y); tile.foreground == fg::POISON) {
                    ++placed;
                    tile.foreground = fg::EMPTY;
                }
        for (auto& column : foggy->getMonsterGrid())
            for (auto& cell : column) cell.reset();
    }
    EXPECT_GE(placed, 1720);
    EXPECT_LE(placed, 1880);
}

// Each monster in the rift adds one in a hundred to the chance of a return:
// with ten inside, about 300 returns in 3,000 tries (two in a hundred would give 600).
TEST_F(monsterLevel, theRiftReturnsOneInAHundredForEachMonsterInIt) {
    CurrentLevel deep(20);
    auto h = hero(10, 10);
    auto banished = std::make_shared<Monster>(MonsterID::KOBOLD);
    globalRandom.seed(17);
    int returned = 0;
    for (int i = 0; i < 3000; ++i) {
        game.rift = std::vector<std::shared_ptr<Monster>>(10, banished);
        deep->returnFromTemporalRift();
        if (game.rift.size() == 10) continue;
        ++returned;
        deep->removeMonster(*banished);
    }
    EXPECT_GE(returned, 250);
    EXPECT_LE(returned, 350);
}

// Room is made next to an occupied cell up to four tiles away and no further.
TEST_F(monsterLevel, theNearestFreeCellIsLookedForUpToFourTilesAway) {
    CurrentLevel deep(20);
    for (auto const& [distance, found] : {std::pair{4, true}, std::pair{5, false}}) {
        SCOPED_TRACE(distance);
        for (short x = 0; x < 20; ++x)
            for (short y = 0; y < 20; ++y) deep->getTileXY(x, y).background = bg::BRICKWALL;
        deep->getTileXY(10, 10).background = bg::FLOOR_DIRT;
        deep->getTileXY(10 + distance, 10).background = bg::FLOOR_DIRT;
        auto const aside = deep->nearestFreeCell({10, 10});
        std::optional<Position2D<short>> const expected =
            found ? std::optional(Position2D<short>(short(10 + distance), 10)) : std::nullopt;
        EXPECT_EQ(aside, expected);
    }
}

TEST_F(monsterLevel, theRiftGivesBackItsMonsters) {
    // An empty rift draws nothing.
    CurrentLevel deep(20);
    auto h = hero(10, 10);
    auto const before = peekRandom();
    deep->returnFromTemporalRift();
    EXPECT_EQ(peekRandom(), before);

    // Walls and monsters all round: the monster stays banished.
    auto banished = std::make_shared<Monster>(MonsterID::KOBOLD);
    game.rift = std::vector<std::shared_ptr<Monster>>(100, banished);  // a certain return
    for (auto [x, y] : {std::pair{9, 10}, {11, 10}, {10, 9}}) deep->getTileXY(x, y).background = bg::BRICKWALL;
    deep->spawnMonster(10, 11, MonsterID::GIANT_RAT, false);
    deep->returnFromTemporalRift();
    EXPECT_EQ(game.rift.size(), 100u);

    deep->getTileXY(9, 10).background = bg::FLOOR_DIRT;
    // What is shown, each particle with the picture it was spawned with.
    struct Pictures : vorrak::ScopedQuietPresentation {
        std::shared_ptr<Particle> spawnParticle(vorrak::graphics::ParticleProperties const& properties) override {
            sprites.push_back(properties.sprite);
            return ScopedQuietPresentation::spawnParticle(properties);
        }
        std::vector<Texture const*> sprites;
    } seen;
    deep->returnFromTemporalRift();
    EXPECT_EQ(game.rift.size(), 99u) << "one entry leaves the rift";
    EXPECT_EQ(deep->getMonsterGrid()[9][10], banished);
    EXPECT_EQ(banished->getLevelId(), 1);
    ASSERT_FALSE(seen.messages.empty());
    EXPECT_EQ(seen.messages.back().colour, vorrak::graphics::Colour(255, 20, 147));
    EXPECT_EQ(seen.sounds.back(), SOUND_TELEPORT);
    EXPECT_EQ(seen.particles.size(), 17u) << "sixteen sparkles and the rift";
    EXPECT_EQ(seen.particleWaits, 1u) << "only the rift is waited for";
    ASSERT_EQ(seen.sprites.size(), 17u);
    EXPECT_NE(seen.sprites.back(), nullptr) << "the rift shows its picture";
}

// Another hero of the party beside the current player is no free cell: the
// monster comes back on the free neighbour, or with none stays in the rift.
TEST_F(monsterLevel, theRiftNeverOpensOnAHero) {
    CurrentLevel deep(20);
    auto h = hero(10, 10);
    auto friendBeside = hero(9, 10);
    for (auto [x, y] : {std::pair{11, 10}, {10, 9}}) deep->getTileXY(x, y).background = bg::BRICKWALL;
    auto banished = std::make_shared<Monster>(MonsterID::KOBOLD);
    for (bool const room : {true, false}) {
        SCOPED_TRACE(room ? "a free neighbour too" : "only the hero's neighbour");
        deep->getTileXY(10, 11).background = room ? bg::FLOOR_DIRT : bg::BRICKWALL;
        // Each seed shuffles the four neighbours anew.
        for (uint64_t seed = 0; seed < 12; ++seed) {
            globalRandom.seed(seed);
            game.rift = std::vector<std::shared_ptr<Monster>>(100, banished);  // a certain return
            deep->returnFromTemporalRift();
            EXPECT_EQ(deep->getMonsterGrid()[9][10], nullptr) << "seed " << seed;
            if (room) {
                EXPECT_EQ(game.rift.size(), 99u) << "seed " << seed;
                EXPECT_EQ(deep->getMonsterGrid()[10][11], banished) << "seed " << seed;
                deep->removeMonster(*banished);
            } else {
                EXPECT_EQ(game.rift.size(), 100u) << "seed " << seed;
                if (deep->getMonsterGrid()[9][10]) deep->removeMonster(*banished);
            }
        }
    }
    EXPECT_EQ(friendBeside->getPosition(), (Position2D<short>{9, 10}));
}

TEST(monstersAtGeneration, aGeneratedLevelHoldsItsMonstersBeforeTheGameHasIt) {
    // The level is not in any running game yet: its monsters still land in its grid.
    vorrak::testing::loadGenerationTables();
    vorrak::testing::loadMonsters();
    vorrak::ScopedQuietPresentation quiet;
    globalRandom.seed(3);
    Level level(1, vorrak::dungeon::MAZEHOLD, 30, 6);
    vorrak::LevelGenerator::getGenerator(vorrak::dungeon::MAZEHOLD).generate(level);
    int count = 0;
    for (short x = 0; x < level.getSize(); ++x) {
        for (short y = 0; y < level.getSize(); ++y) {
            auto const& m = level.getMonsterGrid()[x][y];
            if (!m) continue;
            ++count;
            EXPECT_EQ(m->getPosition(), (Position2D<short>{x, y}));
            EXPECT_EQ(m->getLevelId(), 1);
            EXPECT_FALSE(level.getTileXY(x, y).isBlocking());
            EXPECT_NE(m->getPosition(), level.getEntrance());
        }
    }
    EXPECT_GT(count, 0);
}

namespace {

// A crowded level: rooms of floor, water and lava, three hundred monsters of
// every kind, two heroes; then `passes` monster passes from one seed.
std::string playPasses(uint64_t seed, int passes) {
    globalRandom.seed(seed);
    vorrak::ScopedQuietPresentation quiet;
    FakeMonsterGame game;
    CurrentLevel level(40, 12);
    for (int x = 1; x < 39; ++x) {
        for (int y = 1; y < 39; ++y) {
            if (x % 9 == 0 && y % 4 != 0) level->getTileXY(x, y).background = bg::BRICKWALL;
            if (x > 30 && y > 30) level->getTileXY(x, y).background = bg::SEA;
        }
    }
    level->addModifier(LevelModifier::EXTREME_HEAT);
    level->addModifier(LevelModifier::POISONOUS_FOG);
    for (int i = 0; i < 2; ++i) {
        auto h = std::make_shared<TestCreature>();
        h->setHealth(30000);
        h->attributes[AttributeID::DODGE_CHANCE] = 50;
        h->setPosition({short(5 + 20 * i), 20}, 1);
        game.characters.push_back(h);
    }
    level->spawnRandomMonsters(300, true, MonsterList::LAND);
    for (int pass = 0; pass < passes; ++pass) level->processMonsterTurns();

    // The run did play: the heroes were fought and the crowd changed.
    if (passes >= 1000) {
        EXPECT_LT(game.characters[0]->getHitPoints() + game.characters[1]->getHitPoints(), 60000);
        size_t count = 0;
        for (auto const& column : level->getMonsterGrid())
            for (auto const& m : column) count += m != nullptr;
        EXPECT_GT(count, 300u) << "wandering monsters and clones joined";
    }
    std::string state = vorrak::testing::recordBytes([&](auto& s) { level->serialize(s); });
    for (auto const& c : game.characters) state += vorrak::testing::recordBytes([&](auto& s) { c->serialize(s); });
    state += std::to_string(globalRandom());
    return state;
}

}  // namespace

TEST(monsterPass, aThousandPassesFromOneSeedEndAlike) {
    std::string const first = playPasses(2024, 1000);
    std::string const second = playPasses(2024, 1000);
    EXPECT_EQ(first.size(), second.size());
    EXPECT_TRUE(first == second);
    EXPECT_NE(first, playPasses(2025, 100)) << "the seed matters";
}

}  // namespace monster_level_tests
