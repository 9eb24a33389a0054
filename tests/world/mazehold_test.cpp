// The ordinary maze levels: the same seed gives the same level, every level
// passes the invariant checks and the counts of each step, and the edge cases
// of lighting, modifiers, exits, rooms and merchants.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <map>
#include <set>
#include <optional>
#include <sstream>
#include <string>

#include "engine/random.h"
#include "game/hint_id.h"
#include "game/save_game.h"
#include "generation_support.h"
#include "items/item.h"
#include "items/item_definition.h"
#include "items/item_ids.h"
#include "level_support.h"
#include "special_generation.h"
#include "support/record_support.h"
#include "support/test_hero.h"
#include "world/dungeon_kind.h"
#include "world/generator_mazehold.h"
#include "world/rooms.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

namespace bg = vorrak::level::tiles::bg;

using vorrak::LevelGenerator;
using vorrak::Mazehold;
using vorrak::testing::RecordingPopulator;

namespace {

using P = Position2D<short>;

constexpr uint8_t depths[] = {1, 5, 10, 150};
// Random coins, as the recording populator notes them (no item kind of its own).
constexpr ItemID recordedCoins = 0;

std::unique_ptr<Level> generate(uint64_t seed, uint8_t depth, RecordingPopulator& populator) {
    vorrak::testing::loadTileKinds();
    globalRandom.seed(seed);
    auto level = std::make_unique<Level>(1, vorrak::dungeon::MAZEHOLD, static_cast<int16_t>(depth + 9), depth);
    LevelGenerator::getGenerator(vorrak::dungeon::MAZEHOLD).generate(*level, populator);
    return level;
}

// The level's saved record: every tile, the entrance and exit, the kinds, the
// light and the modifiers, as the save file holds them.
std::string bytesOf(Level const& level) {
    return vorrak::testing::recordBytes([&](vorrak::serialization::FileOutputStream& stream) { level.serialize(stream); });
}

bool isFlames(uint8_t kind) { return kind >= fg::FLAMES_SMALL && kind <= fg::FLAMES_LARGE; }
bool isPit(uint8_t kind) { return kind >= fg::PIT_HOLE && kind <= fg::PIT_POISON_POOL_HIDDEN; }

// The counts of every step after the free list was made. Exact while the free
// list lasted (some free cell is left at the end), bounded otherwise.
::testing::AssertionResult checkMazeholdSteps(Level const& level, RecordingPopulator const& placed) {
    std::ostringstream faults;
    int const d = level.getDepth();
    int const size = level.getSize();
    if (size != d + 11) faults << "size " << size << "; ";
    P const entrance = level.getEntrance();
    if (entrance.x != 1 && entrance.y != 1 && entrance.x != size - 2 && entrance.y != size - 2) faults << "entrance off the border; ";
    if (level.getTileConst(entrance).foreground != fg::STAIRS_UP) faults << "no stairs up; ";
    uint8_t const exitKind = level.getTileConst(level.getExit()).foreground;
    uint8_t const wantExit = d > 149 ? fg::FINAL_EXIT : LevelGenerator::getGenerator(placed.nextKind).portalTileKind();
    if (exitKind != wantExit) faults << "exit kind " << int(exitKind) << "; ";
    if (placed.depthsAsked != std::vector<uint8_t>{uint8_t(d)}) faults << "dungeon order not asked once; ";

    auto const light = level.getAmbientLight();
    uint8_t const grey = d <= 4 ? uint8_t(120 / d) : 0;
    if (!(light == vorrak::graphics::Colour(grey, grey, grey))) faults << "light; ";
    if ((d > 4) != (std::count(placed.hints.begin(), placed.hints.end(), vorrak::HintID::DARKNESS) == 1))
        faults << "darkness hint; ";
    int const danger = d + 25 * placed.dangerousRoutes;
    if (danger <= 24 && level.hasModifiers()) faults << "modifiers on a safe level; ";
    if (std::popcount(level.getModifiers()) > 3) faults << "more than three modifiers; ";

    std::map<uint8_t, int> kinds;
    std::map<uint32_t, int> rooms;
    int water = 0;
    for (short x = 0; x < size; ++x) {
        for (short y = 0; y < size; ++y) {
            Tile const& t = level.getTileXY(x, y);
            ++kinds[t.foreground];
            if (t.background == bg::WATER) ++water;
            if (t.background == bg::UNKNOWN_ROOM) ++rooms[vorrak::level::Rooms::roomIdAt(level, {x, y})];
            if (t.foreground == fg::TELEPORTER) {
                Tile const& other = level.getTileXY(t.state, t.data1);
                if (other.foreground != fg::TELEPORTER || other.state != x || other.data1 != y) faults << "unpaired teleporter; ";
            }
        }
    }
    if (water > 0 && (d <= 9 || !rooms.empty() || placed.shrineSites > 0)) faults << "lake with rooms or too shallow; ";
    if (water > 0 && water != (size - 2) * (size / 3)) faults << "lake of " << water << " cells; ";
    if (size <= 15 && (!rooms.empty() || placed.shrineSites > 0)) faults << "rooms on a small level; ";
    if (static_cast<int>(rooms.size()) > size / 50 + 1) faults << rooms.size() << " rooms; ";
    for (auto const& [id, cells] : rooms) {
        if (cells != 81) faults << "room of " << cells << " cells; ";
    }
    if (placed.shrineSites > size / 30 + 1) faults << "shrine sites " << placed.shrineSites << "; ";

    // The first four levels hold one chest of mundane loot of their kind.
    int forced = 0;
    for (auto const& chest : placed.chests) forced += chest.kind == fg::CHEST && !chest.allowMimic;
    if (forced > (d <= 4 ? 1 : 0)) faults << "forced chests " << forced << "; ";

    int const items = static_cast<int>(std::count_if(placed.items.begin(), placed.items.end(),
                                                     [](auto const& i) { return i.item == ItemKind::SPELL_SCROLL; }));
    int const merchants = static_cast<int>(placed.merchants.size());
    if (d >= 144 && merchants > 0) faults << "merchant below depth 143; ";
    if (merchants > 1) faults << "two merchants; ";

    int const sanctum = kinds[fg::SANCTUM], pentagram = kinds[fg::PENTAGRAM], poison = kinds[fg::POISON],
              ice = kinds[fg::ICE_BLOCK], shafts = kinds[fg::SHAFT], portcullis = kinds[fg::PORTCULLIS_OPEN],
              drops = kinds[fg::WATERDROPS], teleporters = kinds[fg::TELEPORTER];
    int flames = 0, pits = 0;
    for (auto const& [kind, count] : kinds) {
        if (isFlames(kind)) flames += count;
        if (isPit(kind)) pits += count;
    }
    int const traps = static_cast<int>(placed.traps.size());
    int const bones = static_cast<int>(placed.bones.size());

    // Cells still free at the end (scrolls lie on free cells without changing them).
    std::set<std::pair<short, short>> scrollCells;
    for (auto const& i : placed.items)
        if (i.item == ItemKind::SPELL_SCROLL) scrollCells.insert({i.position.x, i.position.y});
    int freeLeft = 0;
    PositionStack const stillFree = LevelGenerator::getFreePositions(level);
    for (auto const& p : stillFree.getCells()) freeLeft += !scrollCells.contains({p.x, p.y});
    bool const lasted = freeLeft > 0;

    if (shafts > 2 || (shafts > 0 && (d <= 3 || exitKind != fg::STAIRS_DOWN))) faults << "shafts " << shafts << "; ";
    if (teleporters % 2 != 0 || teleporters > 6 || (d <= 3 && teleporters > 0)) faults << "teleporters " << teleporters << "; ";
    if (d <= 6 && pits > 0) faults << "pits above depth 7; ";
    if (d <= 2 && traps > 0) faults << "traps on depth " << d << "; ";
    if (sanctum > (level.hasModifier(LevelModifier::NO_SANCTUM) ? 0 : 1)) faults << "sanctums " << sanctum << "; ";
    if (pentagram > (level.hasModifier(LevelModifier::NO_NEXUS) ? 0 : 1)) faults << "pentagrams " << pentagram << "; ";
    if (!lasted) {
        if (bones > d || portcullis > (d > 5 ? size / 10 + 1 : 0) || drops > (size > 9 ? size / 10 : 0))
            faults << "counts past their step; ";
    } else {
        if (sanctum != (level.hasModifier(LevelModifier::NO_SANCTUM) ? 0 : 1)) faults << "no sanctum; ";
        if (pentagram != (level.hasModifier(LevelModifier::NO_NEXUS) ? 0 : 1)) faults << "no pentagram; ";
        int const beforePits = freeLeft + pits + merchants;
        int const afterTraps = beforePits + poison + ice + flames + shafts + bones + portcullis + items + drops + teleporters;
        int const afterAltars = afterTraps + traps;
        int wantTraps = d <= 2 ? 0 : afterAltars / 30;
        if (level.hasModifier(LevelModifier::FIERCE_TRAPS) && d > 2) wantTraps *= 3;
        if (traps != wantTraps) faults << "traps " << traps << " of " << wantTraps << "; ";
        float const quotient = static_cast<float>(afterTraps) / (5.0f - static_cast<float>(d) * (7.0f / 300.0f));
        int const hazards = quotient > 0 ? static_cast<int>(quotient) : 0;
        if (poison != (level.hasModifier(LevelModifier::POISONOUS_FOG) ? hazards : 0)) faults << "poison " << poison << "; ";
        if (ice != (level.hasModifier(LevelModifier::EXTREME_COLD) ? hazards : 0)) faults << "ice " << ice << "; ";
        if (flames != (level.hasModifier(LevelModifier::EXTREME_HEAT) ? hazards : 0)) faults << "flames " << flames << "; ";
        if (bones != d) faults << "bones " << bones << "; ";
        if (portcullis != (d > 5 ? size / 10 + 1 : 0)) faults << "portcullis " << portcullis << "; ";
        if (items != (d > 4 ? d / 5 : 0)) faults << "scrolls " << items << "; ";
        if (drops != (size > 9 ? size / 10 : 0)) faults << "waterdrops " << drops << "; ";
        if (d > 6 && (pits < 1 || pits > beforePits / 20 + 1)) faults << "pits " << pits << "; ";
    }

    int want = size * size / 12;
    if (level.hasModifier(LevelModifier::MONSTER_SWARM)) want *= 2;
    if (placed.monstersAsked != want) faults << "monsters asked " << placed.monstersAsked << " of " << want << "; ";
    for (auto const& m : placed.monsters) {
        if (level.getTileConst(m).hasFlag(TileFlag::BLOCKS_MOVEMENT | TileFlag::LAVA | TileFlag::NO_MONSTER_SPAWN))
            faults << "monster on a closed cell; ";
    }
    if (faults.str().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "depth " << d << ": " << faults.str();
}

// Seeds per depth (about 6 s for all four depths under the sanitizers).
constexpr int seedCount = 200;

}  // namespace

TEST(Mazehold, TheSameSeedGivesTheSameLevel) {
    for (uint8_t depth : depths) {
        RecordingPopulator first, second;
        auto a = generate(1234 + depth, depth, first);
        auto b = generate(1234 + depth, depth, second);
        EXPECT_EQ(bytesOf(*a), bytesOf(*b)) << "depth " << int(depth);
        EXPECT_EQ(first.monsters, second.monsters);
        EXPECT_EQ(globalRandom.state(), (generate(1234 + depth, depth, second), globalRandom.state()));
        RecordingPopulator other;
        EXPECT_NE(bytesOf(*a), bytesOf(*generate(99 + depth, depth, other))) << "depth " << int(depth);
    }
}

TEST(Mazehold, EveryLevelPassesTheChecks) {
    int const seeds = seedCount;
    for (uint8_t depth : depths) {
        int chests = 0;
        for (int seed = 0; seed < seeds; ++seed) {
            RecordingPopulator placed;
            placed.nextKind = static_cast<uint8_t>(seed % Level::dungeonKindCount);
            placed.dangerousRoutes = seed % 5 == 0 ? 1 : 0;
            auto level = generate(static_cast<uint64_t>(seed) * 7919 + depth, depth, placed);
            ASSERT_TRUE(vorrak::testing::checkLevelInvariants(*level, placed)) << "seed " << seed;
            ASSERT_TRUE(checkMazeholdSteps(*level, placed)) << "seed " << seed;
            chests += !placed.chests.empty() && placed.chests.front().kind == fg::CHEST;
        }
        if (depth <= 4) { EXPECT_GT(chests, seeds * 9 / 10) << "the first levels keep their chest"; }
    }
}

TEST(Mazehold, ShallowLevelsAreLitAndSafe) {
    RecordingPopulator placed;
    auto level = generate(7, 1, placed);
    EXPECT_EQ(level->getSize(), 12);
    EXPECT_EQ(level->getAmbientLight(), vorrak::graphics::Colour(120, 120, 120));
    EXPECT_FALSE(level->hasModifiers());
    EXPECT_TRUE(placed.traps.empty());
    EXPECT_EQ(placed.shrineSites, 0);
    ASSERT_EQ(placed.itemTypesAsked.size(), 1u);
    EXPECT_EQ(placed.itemTypesAsked[0], ItemType::TOOL);
    EXPECT_TRUE(placed.hints.empty());

    RecordingPopulator deeper;
    auto five = generate(7, 5, deeper);
    EXPECT_EQ(five->getSize(), 16);
    EXPECT_EQ(five->getAmbientLight(), vorrak::graphics::Colour(0, 0, 0));
    EXPECT_EQ(deeper.hints, std::vector<uint8_t>{vorrak::HintID::DARKNESS});
}

// The running game's populator counts the game's heroes on the dangerous
// route, one by one; without a game, none. (The heroes join the turn list the
// way the game lets a summoned creature join it.)
TEST(Mazehold, TheRunningGamesPopulatorCountsTheHeroesOnTheDangerousRoute) {
    struct Traveller : vorrak::testing::TestHero {
        explicit Traveller(bool dangerous) { traitLevels[TraitID::DANGEROUS_ROUTE] = dangerous ? 1 : 0; }
    };
    auto& populator = vorrak::LevelPopulator::standard();
    SaveGame::setCurrent(nullptr);
    EXPECT_EQ(populator.countDangerousRoutes(), 0);
    SaveGame::setCurrent(std::make_unique<SaveGame>());
    int expected = 0;
    for (bool const dangerous : {false, true, true}) {
        auto hero = std::make_shared<Traveller>(dangerous);
        SaveGame::getCurrent()->addSummonedCreature(*hero, hero);
        expected += dangerous ? 1 : 0;
        EXPECT_EQ(populator.countDangerousRoutes(), expected);
    }
    SaveGame::setCurrent(nullptr);
}

TEST(Mazehold, DangerousRoutesBringModifiers) {
    // One hero on the dangerous route at depth 1: L = 26, a modifier on a d100 of 1 or 2.
    int withModifiers = 0;
    int twoHeroes = 0;
    for (int seed = 0; seed < 400; ++seed) {
        RecordingPopulator one;
        one.dangerousRoutes = 1;
        withModifiers += generate(seed, 1, one)->hasModifiers();
        RecordingPopulator two;
        two.dangerousRoutes = 2;
        twoHeroes += generate(seed, 1, two)->hasModifiers();
    }
    EXPECT_GT(withModifiers, 0);
    EXPECT_LT(withModifiers, 30);   // about 2 %
    EXPECT_GT(twoHeroes, 80);       // about 27 %
    EXPECT_LT(twoHeroes, 150);
}

TEST(Mazehold, TheFirstModifierRollsBelowTheDanger) {
    // The level's first draw is the modifier roll: a first modifier comes
    // when it is below L - 23 (L = depth + 25 per hero on the route).
    struct Case {
        int routes;
        int roll;
        bool modifier;
    };
    for (Case c : {Case{1, 2, true}, Case{1, 3, false}, Case{2, 27, true}, Case{2, 28, false}}) {
        std::optional<uint64_t> seed;
        for (uint64_t s = 1; s < 20000 && !seed; ++s) {
            globalRandom.seed(s);
            if (LevelGenerator::d100() == c.roll) seed = s;
        }
        ASSERT_TRUE(seed) << "no seed rolls " << c.roll;
        RecordingPopulator placed;
        placed.dangerousRoutes = c.routes;
        EXPECT_EQ(generate(*seed, 1, placed)->hasModifiers(), c.modifier) << c.routes << " routes, roll " << c.roll;
    }
}

TEST(Mazehold, TheDeepestLevelsEndTheGame) {
    for (uint8_t next : {vorrak::dungeon::MAZEHOLD, vorrak::dungeon::THIEVES_DEN}) {
        RecordingPopulator placed;
        placed.nextKind = next;
        auto level = generate(3, 150, placed);
        EXPECT_EQ(level->getTileConst(level->getExit()).foreground, fg::FINAL_EXIT);
        EXPECT_EQ(placed.depthsAsked, std::vector<uint8_t>{150});
        EXPECT_TRUE(placed.merchants.empty());
    }
    RecordingPopulator portal;
    portal.nextKind = vorrak::dungeon::DRAGON_CAVES;  // the dragon caves answer the thieves' den portal
    auto level = generate(3, 20, portal);
    EXPECT_EQ(level->getTileConst(level->getExit()).foreground, fg::PORTAL_THIEVES_DEN);
}

TEST(Mazehold, WorldKindsAndRooms) {
    RecordingPopulator placed;
    placed.floorKind = bg::FLOOR_SANDSTONE;
    placed.wallKind = bg::MAZEHOLD_WALL_1;
    auto level = generate(11, 40, placed);
    EXPECT_EQ(level->getFloorKind(), bg::FLOOR_SANDSTONE);
    EXPECT_EQ(level->getWallKind(), bg::MAZEHOLD_WALL_1);
    EXPECT_EQ(level->getTileConst({0, 0}).background, bg::MAZEHOLD_WALL_1);
    EXPECT_EQ(level->getTileConst(level->getEntrance()).background, bg::FLOOR_SANDSTONE);

    // Over many seeds, deep levels get rooms or a lake.
    int rooms = 0, lakes = 0;
    for (int seed = 0; seed < 40; ++seed) {
        RecordingPopulator p;
        auto l = generate(seed, 40, p);
        bool room = false, lake = false;
        for (auto const& column : l->getTiles()) {
            for (Tile const& t : column) {
                room = room || t.background == bg::UNKNOWN_ROOM;
                lake = lake || t.background == bg::WATER;
            }
        }
        rooms += room;
        lakes += lake;
        EXPECT_FALSE(room && lake);
    }
    EXPECT_GT(rooms, 15);
    EXPECT_GT(lakes, 3);
}

TEST(Mazehold, KindPickers) {
    std::set<uint8_t> walls, floors;
    globalRandom.seed(2);
    for (int i = 0; i < 2000; ++i) {
        walls.insert(Mazehold::randomWallKind());
        floors.insert(Mazehold::randomFloorKind());
    }
    EXPECT_EQ(walls.size(), 19u);
    EXPECT_FALSE(walls.contains(bg::WALL_BRICK));
    EXPECT_EQ(*walls.begin(), bg::BRICKWALL);
    EXPECT_EQ(*walls.rbegin(), bg::MAZEHOLD_WALL_9);
    EXPECT_EQ(floors.size(), 20u);
    EXPECT_EQ(*floors.begin(), bg::FLOOR_GRAVEL);
    EXPECT_EQ(*floors.rbegin(), bg::MAZEHOLD_FLOOR_8);
}

TEST(Mazehold, DeadEndLoot) {
    // Each roll band of a dead end, found over seeds.
    std::set<int> outcomes;
    for (int seed = 0; seed < 300; ++seed) {
        vorrak::testing::loadTileKinds();
        auto level = std::make_unique<Level>(1, vorrak::dungeon::MAZEHOLD, 5, 3);
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 5; ++y) level->getTileXY(x, y).background = bg::BRICKWALL;
        level->getTileXY(2, 2).background = bg::FLOOR_DIRT;
        level->getTileXY(2, 1).background = bg::FLOOR_DIRT;
        RecordingPopulator placed;
        globalRandom.seed(seed);
        Mazehold::decorateDeadEnd(*level, {2, 2}, placed);
        Tile const& t = level->getTileXY(2, 2);
        if (!placed.items.empty()) outcomes.insert(placed.items[0].item);
        if (!placed.chests.empty()) outcomes.insert(-1);
        if (t.foreground == fg::HIDDEN_TREASURE || t.foreground == fg::WEB) outcomes.insert(1000 + t.foreground);
    }
    EXPECT_EQ(outcomes, (std::set<int>{-1, recordedCoins, ItemKind::CRYSTAL_BLUE, ItemKind::HERB, ItemKind::MUSHROOM,
                                        1000 + fg::HIDDEN_TREASURE, 1000 + fg::WEB}));

    // A dead end with a foreground is left alone.
    auto level = std::make_unique<Level>(1, vorrak::dungeon::MAZEHOLD, 5, 3);
    level->getTileXY(2, 2).foreground = fg::CHEST;
    RecordingPopulator placed;
    auto const before = globalRandom.state();
    Mazehold::decorateDeadEnd(*level, {2, 2}, placed);
    EXPECT_EQ(globalRandom.state(), before);
}

TEST(Mazehold, TheLakeSparesEntranceAndExitLines) {
    vorrak::testing::loadTileKinds();
    for (int seed = 0; seed < 60; ++seed) {
        auto level = std::make_unique<Level>(1, vorrak::dungeon::MAZEHOLD, 40, 30);
        level->getEntrance() = {1, static_cast<short>(5 + seed % 10)};
        level->getExit() = {38, static_cast<short>(30 - seed % 7)};
        RecordingPopulator placed;
        globalRandom.seed(seed);
        Mazehold::placeWaterBand(*level, placed);
        // A band of 40 / 3 = 13 full lines between the borders.
        std::set<int> columns, rows;
        int water = 0;
        for (short x = 0; x < 40; ++x) {
            for (short y = 0; y < 40; ++y) {
                if (level->getTileXY(x, y).background != bg::WATER) continue;
                ++water;
                columns.insert(x);
                rows.insert(y);
            }
        }
        EXPECT_EQ(water, 38 * 13);
        EXPECT_TRUE((columns.size() == 13 && rows.size() == 38) || (columns.size() == 38 && rows.size() == 13));
        bool const byColumns = columns.size() == 13;
        for (P p : {level->getEntrance(), level->getExit()}) {
            EXPECT_FALSE(byColumns ? columns.contains(p.x) : rows.contains(p.y)) << "seed " << seed;
        }
        EXPECT_EQ(placed.monsters.size(), 0u);
    }
}

TEST(Mazehold, TheRunningGamesPopulatorLaysRealThings) {
    vorrak::testing::loadGenerationTables();
    RecordingPopulator nothing;
    int chestsWithContent = 0;
    for (uint8_t depth : {uint8_t(2), uint8_t(8), uint8_t(30)}) {
        for (uint64_t seed = 0; seed < 20; ++seed) {
            globalRandom.seed(seed);
            Level level(1, vorrak::dungeon::MAZEHOLD, static_cast<int16_t>(depth + 9), depth);
            LevelGenerator::getGenerator(vorrak::dungeon::MAZEHOLD).generate(level);
            ASSERT_TRUE(vorrak::testing::checkLevelInvariants(level, nothing));
            int traps = 0, bones = 0;
            for (auto const& column : level.getTiles()) {
                for (Tile const& t : column) {
                    traps += t.isTrap();
                    bones += t.hasFlag(TileFlag::BONES);
                    if (t.foreground == fg::CHEST && (t.data1 | t.data2 << 8) != 0) {
                        ++chestsWithContent;
                        EXPECT_EQ(getItemDefinition(static_cast<ItemID>(t.data1 | t.data2 << 8)).getType(), ItemType::ARMOUR);
                    }
                }
            }
            EXPECT_EQ(traps > 0, depth > 2);
            EXPECT_GT(bones, 0);
            // The spell scrolls of the deeper levels lie on the level.
            int scrolls = 0;
            for (auto const& item : level.getItems()) scrolls += item->getId() == ItemKind::SPELL_SCROLL;
            EXPECT_EQ(scrolls, depth > 4 ? depth / 5 : 0);
        }
    }
    EXPECT_GT(chestsWithContent, 15) << "the guaranteed chest of depth 2 holds armour";
}

// The ordinary level's chances, counts and tables measured over seeded levels:
// depth 20 (side 31), 300 seeds (s * 7901 + 20), for about 6,000 dead ends,
// 6,000 bones and 20,000 lake cells, so a 5-10 % band lies well inside its
// bounds and a neighbour of half or twice its width falls outside; the
// chances of the lake (25 %) and a merchant (33 - 20 x 0.23 = 28.4 %) are one
// roll a level and must lie within 6 points; the counts are exact, at depths
// 20 and 15, below the depths of level modifiers.
TEST(Mazehold, RulesMeasuredOverSeededLevels) {
    using namespace vorrak::testing;
    loadGenerationTables();
    auto const items = [](ItemID id) -> LevelCount { return [=](Level&, RecordingPopulator& p) { return itemsPlaced(p, id); }; };
    auto const cells = [](uint8_t foreground) -> LevelCount { return [=](Level& l, RecordingPopulator&) { return foregroundCells(l, foreground); }; };
    LevelCount const chests = [](Level&, RecordingPopulator& p) { return long(p.chests.size()); };
    LevelCount const deadEnds = [=](Level& l, RecordingPopulator& p) {
        return items(recordedCoins)(l, p) + chests(l, p) + items(ItemKind::CRYSTAL_BLUE)(l, p) +
               items(ItemKind::HERB)(l, p) + items(ItemKind::MUSHROOM)(l, p) + cells(fg::HIDDEN_TREASURE)(l, p) +
               cells(fg::WEB)(l, p);
    };
    LevelCount const water = [](Level& l, RecordingPopulator&) { return backgroundCells(l, bg::WATER); };
    auto const counts = [](Level& l, RecordingPopulator& p) {
        long const d = l.getDepth(), side = l.getSize();
        return long(p.bones.size()) == d && itemsPlaced(p, ItemKind::SPELL_SCROLL) == d / 5 &&
               foregroundCells(l, fg::WATERDROPS) == side / 10 && long(p.randomSpawns.size()) == side * side / 12 &&
               foregroundCells(l, fg::SANCTUM) == 1 && foregroundCells(l, fg::PENTAGRAM) == 1;
    };
    std::vector<MeasuredRule> const rules{
        {"the first levels' chest lies in any dead end: in the western half about half the time", 2, 300,
         shareOf([](Level& l, RecordingPopulator& p) { return long(!p.chests.empty() && p.chests.front().position.x < l.getSize() / 2); },
                 [](Level&, RecordingPopulator& p) { return long(!p.chests.empty()); }),
         0.38, 0.6},
        {"dead end: coins 1-20", 20, 300, shareOf(items(recordedCoins), deadEnds), 0.18, 0.22},
        {"dead end: chest 21-30", 20, 300, shareOf(chests, deadEnds), 0.085, 0.115},
        {"dead end: crystal 31-40", 20, 300, shareOf(items(ItemKind::CRYSTAL_BLUE), deadEnds), 0.085, 0.115},
        {"dead end: herb 41-59", 20, 300, shareOf(items(ItemKind::HERB), deadEnds), 0.17, 0.21},
        {"dead end: mushroom 60-74", 20, 300, shareOf(items(ItemKind::MUSHROOM), deadEnds), 0.13, 0.17},
        {"dead end: hidden treasure 75-95", 20, 300, shareOf(cells(fg::HIDDEN_TREASURE), deadEnds), 0.19, 0.23},
        {"dead end: web 96-100", 20, 300, shareOf(cells(fg::WEB), deadEnds), 0.04, 0.06},
        {"a bone hides a lurker above 74", 20, 300,
         shareOf([](Level& l, RecordingPopulator& p) { return lurkingBones(l, p); }, [](Level&, RecordingPopulator& p) { return long(p.bones.size()); }),
         0.23, 0.29},
        // The lake takes the place of the rooms, which otherwise always fit on
        // a side of 31; the lake itself may find no line to lie on.
        {"the lake instead of rooms at 25 or less", 20, 300,
         breaches([](Level& l, RecordingPopulator&) { return backgroundCells(l, bg::UNKNOWN_ROOM) > 0; }), 0.19, 0.31},
        {"a lake cell hides a lurker at 10 or less", 20, 300, shareOf(cells(fg::WATER_LURKER), water), 0.09, 0.11},
        {"a merchant below 33 - depth x 0.23", 20, 300, breaches([](Level&, RecordingPopulator& p) { return p.merchants.empty(); }), 0.225, 0.345},
        {"bones, scrolls, drops, monsters and altars by depth and side", 20, 300, breaches(counts), 0, 0},
        {"bones, scrolls, drops, monsters and altars by depth and side", 15, 40, breaches(counts), 0, 0},
    };
    checkMeasuredRules(0, 7901, rules);
}

// The ordinary level's steps after the free list, measured over seeded
// levels: depth 20 (side 31), 600 seeds (s * 7919 + 20), for about 5,000
// traps, 600 rolls of teleporters and shafts and 8,000 pits; three heroes on
// the dangerous route (L = 95) in a second set of 600 levels for the level
// modifiers (about 640 drawn) and what they bring; depth 9, 60 seeds, below
// the rune traps; depth 60 (side 71), 300 seeds, where a merchant comes at
// 33 - 60 x 0.23 = 19.2 % (33 % and 5.4 % read far outside). Each band
// lies inside its bounds and a neighbour of half or twice it outside.
TEST(Mazehold, StepsMeasuredOverSeededLevels) {
    using namespace vorrak::testing;
    loadGenerationTables();
    using Placing = RecordingPopulator::Placing;
    // The free list as the traps found it (noted after the first trap, which
    // took one), and the cells left when the monsters came.
    auto const watchFreeCells = [](RecordingPopulator& placed) {
        placed.watch = [&placed](Level const& l, Placing what, P const&) {
            if (what == Placing::trap && !placed.notes.contains("free")) placed.notes["free"] = freeCellCount(l) + 1;
            if (what == Placing::randomMonsters) placed.notes["left"] = freeCellCount(l);
        };
    };
    auto const isRune = [](uint8_t kind) { return (TileKind::foregroundKinds[kind].getFlags() & TileFlag::RUNE_TRAP) != 0; };
    LevelCount const traps = [](Level&, RecordingPopulator& p) { return long(p.traps.size()); };
    LevelCount const runeTraps = [=](Level& l, RecordingPopulator& p) {
        return long(std::count_if(p.traps.begin(), p.traps.end(), [&](P const& t) { return isRune(l.getTile(t).foreground); }));
    };
    LevelCount const levels = [](Level&, RecordingPopulator&) { return 1L; };
    LevelCount const shafts = [](Level& l, RecordingPopulator&) { return foregroundCells(l, fg::SHAFT); };
    LevelCount const teleporterPairs = [](Level& l, RecordingPopulator&) {
        return foregroundCells(l, fg::TELEPORTER) / 2;
    };
    LevelCount const withTeleporters = [](Level& l, RecordingPopulator&) {
        return long(foregroundCells(l, fg::TELEPORTER) > 0);
    };
    // Pits, not traps of a pit kind: U(1, m / 20 + 1) of the m cells free
    // before them (those free when the monsters came, less the scrolls lying
    // on free cells, plus the pits and the merchant taken since), against
    // the mean of that draw.
    LevelCount const pits = [](Level& l, RecordingPopulator& p) {
        long n = 0;
        for (auto const& column : l.getTiles())
            for (Tile const& t : column) n += isPit(t.foreground);
        for (P const& t : p.traps) n -= isPit(l.getTile(t).foreground);
        return n;
    };
    // Twice the mean of the pit draw, against twice the pits.
    LevelCount const twicePits = [=](Level& l, RecordingPopulator& p) { return 2 * pits(l, p); };
    LevelCount const twiceMeanPits = [=](Level& l, RecordingPopulator& p) {
        long const before =
            p.notes.at("left") - itemsPlaced(p, ItemKind::SPELL_SCROLL) + pits(l, p) + long(p.merchants.size());
        long const q = before / 20;
        return q == 0 ? 2 : q + 2;
    };
    std::vector<MeasuredRule> const rules{
        {"a rune trap at 33 or less from depth 10", 20, 600, shareOf(runeTraps, traps), 0.27, 0.40},
        {"no rune trap above depth 10", 9, 60, shareOf(runeTraps, traps), 0, 0},
        {"U(0, 2) shafts", 20, 600, shareOf(shafts, levels), 0.9, 1.1},
        {"teleporters at 60 or less", 20, 600, shareOf(withTeleporters, levels), 0.55, 0.65},
        {"U(0, depth / 10 + 1) teleporter pairs, 1 to 3", 20, 600, shareOf(teleporterPairs, withTeleporters), 1.62, 1.88},
        {"U(1, m / 20 + 1) pits", 20, 600, shareOf(twicePits, twiceMeanPits), 0.94, 1.06},
        {"a merchant below 33 - depth x 0.23", 60, 300, breaches([](Level&, RecordingPopulator& p) { return p.merchants.empty(); }), 0.145, 0.24},
    };
    checkMeasuredRules(0, 7919, rules, watchFreeCells);

    // Level modifiers: L = 20 + 3 x 25 = 95; a first at d100 < 72, a second
    // after it at d100 < 46, a third after that at d100 < 21 (one drawn twice
    // counts once). The exit leads to a special dungeon: no shafts.
    auto const atLeast = [](int n) -> LevelCount {
        return [=](Level& l, RecordingPopulator&) { return long(std::popcount(l.getModifiers()) >= n); };
    };
    auto const has = [](LevelModifier::Enum m) -> LevelCount {
        return [=](Level& l, RecordingPopulator&) { return long(l.hasModifier(m)); };
    };
    LevelCount const modifiers = [](Level& l, RecordingPopulator&) { return long(std::popcount(l.getModifiers())); };
    // What the modifiers bring, against the free list the traps found: three
    // times the traps, K / (5 - d x 7/300) cells of each hazard, twice the
    // monsters, no altar.
    auto const brought = [=](Level& l, RecordingPopulator& p) {
        long const free = p.notes.at("free");
        long const side = l.getSize();
        long const wantTraps = free / 30 * (l.hasModifier(LevelModifier::FIERCE_TRAPS) ? 3 : 1);
        float const quotient = static_cast<float>(free - wantTraps) / (5.0f - 20.0f * (7.0f / 300.0f));
        long const hazard = static_cast<long>(quotient);
        long flames = 0;
        for (uint8_t k : {fg::FLAMES_SMALL, fg::FLAMES_NORMAL, fg::FLAMES_LARGE}) flames += foregroundCells(l, k);
        return traps(l, p) == wantTraps &&
               foregroundCells(l, fg::POISON) == (l.hasModifier(LevelModifier::POISONOUS_FOG) ? hazard : 0) &&
               foregroundCells(l, fg::ICE_BLOCK) == (l.hasModifier(LevelModifier::EXTREME_COLD) ? hazard : 0) &&
               flames == (l.hasModifier(LevelModifier::EXTREME_HEAT) ? hazard : 0) &&
               long(p.randomSpawns.size()) == side * side / 12 * (l.hasModifier(LevelModifier::MONSTER_SWARM) ? 2 : 1) &&
               foregroundCells(l, fg::SANCTUM) == !l.hasModifier(LevelModifier::NO_SANCTUM) &&
               foregroundCells(l, fg::PENTAGRAM) == !l.hasModifier(LevelModifier::NO_NEXUS) &&
               foregroundCells(l, fg::SHAFT) == 0;
    };
    std::vector<MeasuredRule> dangerous{
        {"a first modifier at d100 < L - 23", 20, 600, shareOf(atLeast(1), levels), 0.65, 0.77},
        {"a second at d100 < L - 49", 20, 600, shareOf(atLeast(2), atLeast(1)), 0.34, 0.50},
        {"a third at d100 < L - 74", 20, 600, shareOf(atLeast(3), atLeast(2)), 0.09, 0.25},
        {"traps, hazards, monsters and altars as the modifiers say", 20, 600, breaches(brought), 0, 0},
    };
    for (int m = 0; m < LevelModifier::COUNT; ++m) {
        dangerous.push_back({"modifier " + std::to_string(m) + " a twelfth of them", 20, 600,
                             shareOf(has(LevelModifier::Enum(m)), modifiers), 0.045, 0.125});
    }
    checkMeasuredRules(0, 7919, dangerous, [=](RecordingPopulator& placed) {
        watchFreeCells(placed);
        placed.dangerousRoutes = 3;
        placed.nextKind = vorrak::dungeon::THIEVES_DEN;
    });
}
