// One monster pass of a 161 x 161 level with 300 monsters of the level's depth
// and four heroes among them, headless (the quiet presentation: no pauses,
// nothing in view): wandering monsters, every monster's turn with its target
// scan and attacks, the rift and the hazard roll. The level is rebuilt every
// 500 passes so the crowd stays near 300.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <vector>

#include "ability/spell_profile.h"
#include "creatures/creature.h"
#include "creatures/monster.h"
#include "creatures/monster_profile.h"
#include "creatures/running_game_seam.h"
#include "engine/random.h"
#include "items/item_kinds.h"
#include "monster_pass_heroes.h"
#include "game/presentation.h"
#include "game/save_game.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/level_generator.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

namespace {

namespace bg = vorrak::level::tiles::bg;

using Hero = vorrak::bench::MonsterPassHero;
using Heroes = vorrak::bench::MonsterPassHeroes;

constexpr int16_t SIZE = 161;

// A level of rooms: walls on the ring and on a grid of partitions with gaps.
Level* buildLevel(Heroes& heroes) {
    auto game = std::make_unique<SaveGame>();
    auto made = std::make_unique<Level>(1, vorrak::dungeon::ARCHPIELGO, SIZE, 8);
    for (int x = 0; x < SIZE; ++x) {
        for (int y = 0; y < SIZE; ++y) {
            bool const edge = x == 0 || y == 0 || x == SIZE - 1 || y == SIZE - 1;
            bool const partition = (x % 16 == 0 && y % 8 != 4) || (y % 16 == 0 && x % 8 != 4);
            made->getTileXY(x, y).background = edge || partition ? bg::BRICKWALL : bg::FLOOR_DIRT;
        }
    }
    Level* level = made.get();
    game->addLevel(std::move(made));
    SaveGame::setCurrent(std::move(game));
    heroes.list.clear();
    for (int i = 0; i < 4; ++i) {
        auto hero = std::make_shared<Hero>();
        hero->setHitPoints(30000);
        hero->setPosition({short(20 + 40 * i), short(20 + 30 * i)}, 1);
        heroes.list.push_back(hero);
    }
    level->spawnRandomMonsters(300, true, 0);
    return level;
}

void BM_MonsterPass(benchmark::State& state) {
    TileKind::initializeTiles();
    vorrak::ability::SpellProfile::initializeSpells();
    vorrak::Creatures::initializeMonsters();
    vorrak::ScopedQuietPresentation quiet;
    Heroes heroes;
    vorrak::Creatures::RunningGameSeam::setCurrent(&heroes);
    globalRandom.seed(11);
    Level* level = buildLevel(heroes);
    int passes = 0;
    for (auto _ : state) {
        if (++passes % 500 == 0) {
            state.PauseTiming();
            quiet.clear();
            level = buildLevel(heroes);
            state.ResumeTiming();
        }
        level->processMonsterTurns();
    }
    vorrak::Creatures::RunningGameSeam::setCurrent(nullptr);
    SaveGame::setCurrent(nullptr);
}
BENCHMARK(BM_MonsterPass)->Unit(benchmark::kMicrosecond);

// One monster pass of a generated depth-150 level (161 x 161, the thousands of
// monsters the generator places), the four heroes near the entrance. A fresh
// level every 20 passes keeps the crowd at what the generator makes; argument:
// the seed the levels start from.
Level* buildGeneratedLevel(Heroes& heroes, uint64_t seed) {
    SaveGame::setCurrent(std::make_unique<SaveGame>());
    globalRandom.seed(seed);
    auto made = std::make_unique<Level>(1, vorrak::dungeon::MAZEHOLD, 159, 150);
    vorrak::LevelGenerator::getGenerator(vorrak::dungeon::MAZEHOLD).generate(*made);
    Level* level = made.get();
    SaveGame::getCurrent()->addLevel(std::move(made));
    heroes.list.clear();
    Position2D<short> const entrance = level->getEntrance();
    for (int i = 0; i < 4; ++i) {
        auto hero = std::make_shared<Hero>();
        hero->setHitPoints(30000);
        hero->setPosition(entrance, 1);
        heroes.list.push_back(hero);
    }
    return level;
}

void BM_MonsterPassGeneratedDepth150(benchmark::State& state) {
    TileKind::initializeTiles();
    vorrak::ability::SpellProfile::initializeSpells();
    initializeItems();
    vorrak::Creatures::initializeMonsters();
    vorrak::ScopedQuietPresentation quiet;
    Heroes heroes;
    vorrak::Creatures::RunningGameSeam::setCurrent(&heroes);
    uint64_t seed = uint64_t(state.range(0));
    Level* level = buildGeneratedLevel(heroes, seed);
    int passes = 0;
    double creatures = 0.0;
    int levels = 0;
    for (auto _ : state) {
        if (++passes % 20 == 0) {
            state.PauseTiming();
            creatures += double(level->getAllCreatures().size());
            ++levels;
            quiet.clear();
            level = buildGeneratedLevel(heroes, ++seed);
            state.ResumeTiming();
        }
        level->processMonsterTurns();
    }
    // How many creatures a level held after its passes.
    if (levels > 0) state.counters["creatures"] = creatures / levels;
    vorrak::Creatures::RunningGameSeam::setCurrent(nullptr);
    SaveGame::setCurrent(nullptr);
}
BENCHMARK(BM_MonsterPassGeneratedDepth150)->Arg(150)->Unit(benchmark::kMicrosecond);

// One generated depth-150 level kept for 200 passes, as a level is played for
// a while: its leaders call for more monsters and its clones copy themselves,
// so the crowd grows to several times what the generator placed. Each
// iteration is one pass; the 200 iterations are one level's whole life.
void BM_MonsterPassKeptLevelDepth150(benchmark::State& state) {
    TileKind::initializeTiles();
    vorrak::ability::SpellProfile::initializeSpells();
    initializeItems();
    vorrak::Creatures::initializeMonsters();
    vorrak::ScopedQuietPresentation quiet;
    Heroes heroes;
    vorrak::Creatures::RunningGameSeam::setCurrent(&heroes);
    Level* level = buildGeneratedLevel(heroes, uint64_t(state.range(0)));
    for (auto _ : state) {
        level->processMonsterTurns();
        quiet.clear();
    }
    // How many creatures the level held at the end.
    state.counters["creatures"] = double(level->getAllCreatures().size());
    vorrak::Creatures::RunningGameSeam::setCurrent(nullptr);
    SaveGame::setCurrent(nullptr);
}
BENCHMARK(BM_MonsterPassKeptLevelDepth150)->Arg(150)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
