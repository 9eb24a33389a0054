// Generating an ordinary maze level at the first depth (12 x 12) and at depth
// 150 (161 x 161), with the populator of the running game (items and chests
// made, monsters not yet placed), and the maze carving on its own.
#include <benchmark/benchmark.h>

#include "ability/spell_profile.h"
#include "creatures/monster_profile.h"
#include "engine/random.h"
#include "items/item_kinds.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/level_generator.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

namespace {

namespace bg = vorrak::level::tiles::bg;

void loadGenerationBenchTables() {
    static bool const tablesLoaded = [] {
        TileKind::initializeTiles();
        vorrak::ability::SpellProfile::initializeSpells();
        initializeItems();
        vorrak::Creatures::initializeMonsters();
        return true;
    }();
    (void)tablesLoaded;
}

void generateMazehold(benchmark::State& state) {
    loadGenerationBenchTables();
    auto const depth = static_cast<uint8_t>(state.range(0));
    uint64_t seed = 1;
    for (auto _ : state) {
        globalRandom.seed(seed++);
        Level level(1, vorrak::dungeon::MAZEHOLD, static_cast<int16_t>(depth + 9), depth);
        vorrak::LevelGenerator::getGenerator(vorrak::dungeon::MAZEHOLD).generate(level);
        benchmark::DoNotOptimize(level.getExit());
    }
}
BENCHMARK(generateMazehold)->Arg(1)->Arg(150)->Unit(benchmark::kMicrosecond);

// Every dungeon kind at depth 150, sized as the running game makes it (side
// depth + 9 before the kind resizes it), so each compares with Mazehold in the
// same run. Argument: the dungeon kind.
void generateKindAtDepth150(benchmark::State& state) {
    loadGenerationBenchTables();
    auto const kind = static_cast<uint8_t>(state.range(0));
    uint64_t seed = 1;
    for (auto _ : state) {
        globalRandom.seed(seed++);
        Level level(1, kind, 159, 150);
        vorrak::LevelGenerator::getGenerator(kind).generate(level);
        benchmark::DoNotOptimize(level.getExit());
    }
}
BENCHMARK(generateKindAtDepth150)->DenseRange(0, Level::dungeonKindCount - 1)->Unit(benchmark::kMicrosecond);

// The maze carving alone on a level of walls, from a random inside cell.
// Argument: the side (161 is Mazehold at depth 150; the wrapping variant
// carves across the edges).
void carveMaze(benchmark::State& state) {
    loadGenerationBenchTables();
    auto const side = static_cast<int16_t>(state.range(0));
    bool const wrapping = state.range(1) != 0;
    Level level(1, vorrak::dungeon::MAZEHOLD, side, 150);
    vorrak::LevelGenerator::setWallAndFloorKinds(level, bg::BRICKWALL, bg::FLOOR_CRYSTAL);
    vorrak::LevelGenerator::setWrapping(level, wrapping);
    uint64_t seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        vorrak::LevelGenerator::fillBackground(level, bg::BRICKWALL);
        globalRandom.seed(seed++);
        Position2D<short> const start = vorrak::LevelGenerator::getRandomPosition(level);
        state.ResumeTiming();
        benchmark::DoNotOptimize(vorrak::LevelGenerator::carveMaze(level, start));
    }
}
BENCHMARK(carveMaze)->Args({161, 0})->Args({161, 1})->Unit(benchmark::kMicrosecond);

}  // namespace
