// The level at its largest ordinary size (161 x 161): one path across a maze,
// and writing and reading the level record.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "creatures/monster.h"
#include "engine/random.h"
#include "engine/thread_pool.h"
#include "game/record_writer.h"
#include "game/serialization.h"
#include "items/item.h"
#include "items/item_kinds.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

namespace {

namespace bg = vorrak::level::tiles::bg;

// Times a path search and the saving and loading of a level, all on the same kind of maze. Each
// benchmark calls makeMaze before its loop; that loads the tile and item tables once, reseeds the
// shared random generator and carves the maze, so the setup stays untimed and every benchmark
// starts from the same walls. The four record benchmarks differ in what the loop holds: writing,
// reading, both, or writing while a record writer is active.
constexpr int16_t side = 161;

// A perfect maze (one route between any two cells) carved by a depth-first walk
// over the odd cells, from a fixed seed.
std::unique_ptr<Level> makeMaze() {
    // The comma expression runs both table loads, in this order, on the first call only; later
    // calls find the static already set.
    static bool const tilesLoaded = (TileKind::initializeTiles(), initializeItems(), true);
    (void)tilesLoaded;
    globalRandom.seed(161);
    auto level = std::make_unique<Level>(1, vorrak::dungeon::MAZEHOLD, side, 1);
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y) level->getTileXY(x, y).background = bg::BRICKWALL;
    std::vector<Position2D<short>> stack{{1, 1}};
    level->getTileXY(1, 1).background = bg::FLOOR_DIRT;
    while (!stack.empty()) {
        auto c = stack.back();
        std::vector<Position2D<short>> next;
        for (auto d : {Position2D<short>{2, 0}, {-2, 0}, {0, 2}, {0, -2}}) {
            Position2D<short> n = c + d;
            // Brick wall doubles as the mark of an unvisited cell, so no cell is entered twice and
            // no loop can form. The bounds keep the outermost ring as wall: from (1, 1) only (3,
            // 1) and (1, 3) qualify.
            if (n.x > 0 && n.y > 0 && n.x < side - 1 && n.y < side - 1 && level->getTile(n).background == bg::BRICKWALL) {
                next.push_back(n);
            }
        }
        // A dead end backs up one cell, where another branch may still start; the walk is over
        // once it has backed out of (1, 1).
        if (next.empty()) {
            stack.pop_back();
            continue;
        }
        auto n = next[globalRandom.uniformInt<size_t>(0, next.size() - 1)];
        // A step is two tiles long, so the wall between must be opened too: from (1, 1) to (3, 1)
        // that is (2, 1).
        level->getTileXY((c.x + n.x) / 2, (c.y + n.y) / 2).background = bg::FLOOR_DIRT;
        level->getTile(n).background = bg::FLOOR_DIRT;
        stack.push_back(n);
    }
    // Some of what a played level carries: explored tiles, monsters, items.
    for (short i = 1; i < side - 1; i += 2) {
        level->markExplored({i, i}, false);
        auto monster = std::make_shared<vorrak::Creatures::Monster>(
            static_cast<vorrak::Creatures::MonsterID::Enum>(i % vorrak::Creatures::MonsterID::COUNT));
        // 160 - i is odd whenever i is, so each monster stands on a carved cell: i = 1 gives (1,
        // 159).
        monster->GameObject::setPosition({i, short(side - 1 - i)}, 1);
        level->placeMonster(monster->getPosition(), monster);
        // Adding 1 after the remainder keeps the item id between 1 and NUMBER_OF_ITEM_KINDS, never
        // 0.
        level->addItem({i, 1}, std::make_shared<Item>(getItemDefinition(ItemID(1 + i % NUMBER_OF_ITEM_KINDS))));
    }
    return level;
}

void BM_PathAcrossMaze(benchmark::State& state) {
    auto level = makeMaze();
    std::vector<Position2D<short>> path;
    for (auto _ : state) {
        path.clear();
        // The far corner, (159, 159), is a carved cell only because side is odd.
        bool found = level->findPath({1, 1}, {side - 2, side - 2}, path);
        benchmark::DoNotOptimize(found);
    }
    state.counters["steps"] = static_cast<double>(path.size());
}
BENCHMARK(BM_PathAcrossMaze)->Unit(benchmark::kMillisecond);

void BM_WriteLevelRecord(benchmark::State& state) {
    auto level = makeMaze();
    size_t bytes = 0;
    for (auto _ : state) {
        vorrak::serialization::FileOutputStream stream("");
        stream.writeSerializable(*level);
        bytes = stream.size();
        stream.discard();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteLevelRecord)->Unit(benchmark::kMillisecond);

void BM_ReadLevelRecord(benchmark::State& state) {
    auto level = makeMaze();
    vorrak::serialization::FileOutputStream out("");
    out.writeSerializable(*level);
    out.discard();
    // The bytes are read after discard(), which must therefore leave them in place.
    std::string const record(out.bytes());
    for (auto _ : state) {
        auto in = FileInputStream::fromBytes(record);
        Level loaded(*in);
        benchmark::DoNotOptimize(loaded.getSize());
    }
}
BENCHMARK(BM_ReadLevelRecord)->Unit(benchmark::kMillisecond);

void BM_LevelRecordRoundTrip(benchmark::State& state) {
    auto level = makeMaze();
    for (auto _ : state) {
        vorrak::serialization::FileOutputStream out("");
        out.writeSerializable(*level);
        out.discard();
        // Copying the bytes into a string is timed here, along with the write and the read.
        auto in = FileInputStream::fromBytes(std::string(out.bytes()));
        Level loaded(*in);
        benchmark::DoNotOptimize(loaded.getSize());
    }
}
BENCHMARK(BM_LevelRecordRoundTrip)->Unit(benchmark::kMillisecond);

// What a save costs the game thread: serializing into a stream and committing
// it to the record writer; the disk is written on the pool meanwhile.
void BM_SaveLevelOnGameThread(benchmark::State& state) {
    auto level = makeMaze();
    vorrak::ThreadPool pool(1);
    vorrak::serialization::RecordWriter writer(pool);
    vorrak::serialization::RecordWriter::setActive(&writer);
    auto const path = std::filesystem::temp_directory_path() / "vorrak_bench_level.sav";
    for (auto _ : state) {
        vorrak::serialization::FileOutputStream stream(path);
        // The stream's scope ends inside the loop, so the work of its destructor is timed as well.
        stream.writeSerializable(*level);
    }
    vorrak::serialization::RecordWriter::setActive(nullptr);
    // Pending writes must finish before the file is removed, or a late one could put it back. The
    // wait is outside the timed loop.
    writer.waitUntilIdle();
    std::filesystem::remove(path);
}
BENCHMARK(BM_SaveLevelOnGameThread)->Unit(benchmark::kMillisecond);

}  // namespace
