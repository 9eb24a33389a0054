// Saving and loading a running game as it grows: four heroes and 1, 10 or 40
// generated levels of 161 x 161 (a party deep in the dungeon that has kept
// every level it saw), and the 150 levels of a run from the top to the
// bottom (each level of side depth + 9, as the dungeon makes them).
//
// The save after a hand-over runs on the game thread under the frame lock and
// hands the file to the record writer, whose pool puts it on disk. Its CPU
// time (the benchmark's CPU column) is the game thread's; the counters give
// the writer's CPU and the bytes it writes per save (counted by the writer as
// it puts each file in place, so a save that writes more or less than its
// file's size shows).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "ability/spell_profile.h"
#include "creatures/attribute_table.h"
#include "creatures/monster_profile.h"
#include "creatures/player.h"
#include "creatures/trait_table.h"
#include "engine/random.h"
#include "engine/thread_pool.h"
#include "game/presentation.h"
#include "game/record_writer.h"
#include "game/save_game.h"
#include "game/serialization.h"
#include "items/item_kinds.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/tile_kind.h"

namespace {

// The run from the top: depths 1 to 150.
constexpr int RUN_TO_THE_BOTTOM = 150;

void loadTables() {
    static bool const loaded = [] {
        initializeAttributes();
        initializeTraits();
        TileKind::initializeTiles();
        vorrak::ability::SpellProfile::initializeSpells();
        initializeItems();
        vorrak::Creatures::initializeMonsters();
        return true;
    }();
    (void)loaded;
}

// A seeded game of four heroes with `levels` levels, the heroes on the last
// one: levels of 161 x 161 from depth 152 on, or, for RUN_TO_THE_BOTTOM, the
// levels of depths 1 to 150. The game becomes the current one.
SaveGame& gameWithLevels(int levels) {
    loadTables();
    bool const wholeRun = levels == RUN_TO_THE_BOTTOM;
    uint8_t const firstDepth = wholeRun ? 1 : 152;
    globalRandom.seed(150);
    std::vector<SaveGame::CharacterPtr> party;
    for (int n = 0; n < 4; ++n) party.push_back(std::make_shared<vorrak::Creatures::Player>(n));
    SaveGame::startNewGame(party, firstDepth, 150);
    SaveGame& game = *SaveGame::getCurrent();
    for (int i = 1; i < levels; ++i) game.createLevel(vorrak::dungeon::MAZEHOLD, uint8_t(firstDepth + i));
    Level& last = *game.getLevel(game.getLevelCount());
    for (auto const& hero : party) hero->setPosition(last.getEntrance(), last.getLevelId());
    return game;
}

// The bytes of one save of that game, and the game's folder name.
struct SavedGame {
    std::string bytes;
    std::string folderName;
};
SavedGame const& savedGame(int levels) {
    static std::map<int, SavedGame> made;
    auto found = made.find(levels);
    if (found != made.end()) return found->second;
    vorrak::ScopedQuietPresentation quiet;
    SaveGame& game = gameWithLevels(levels);
    vorrak::serialization::FileOutputStream stream("");
    game.writeTo(stream);
    stream.discard();
    SavedGame saved{std::string(stream.bytes()), game.getSaveFolder()};
    SaveGame::setCurrent(nullptr);
    return made.emplace(levels, std::move(saved)).first->second;
}

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}
double processSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// One save per hand-over as the game thread runs it (SaveGame::toFile), the
// writer finishing each file before the next turn (untimed, as between two
// turns). Argument 0: levels; argument 1: levels changed between two saves
// besides the heroes' own (their tiles handed out for change, as a spell or
// a monster pass there would).
void BM_SaveTurn(benchmark::State& state) {
    vorrak::ScopedQuietPresentation quiet;
    vorrak::ThreadPool pool;
    vorrak::serialization::RecordWriter writer(pool);
    vorrak::serialization::RecordWriter::setActive(&writer);
    SaveGame& game = gameWithLevels(int(state.range(0)));
    int const changed = int(state.range(1));

    auto const previous = std::filesystem::current_path();
    auto const here = std::filesystem::temp_directory_path() / ("vorrak_save_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(here);
    std::filesystem::current_path(here);
    game.toFile();  // the first save of the game: the folder, and every level
    writer.waitUntilIdle();

    double gameThread = 0;
    double allThreads = 0;
    uint64_t const writtenBefore = writer.getWrittenBytes();
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 1; i <= changed; ++i) (void)game.getLevel(uint16_t(i))->getTiles();
        state.ResumeTiming();
        double const threadStart = threadSeconds();
        double const processStart = processSeconds();
        game.toFile();
        gameThread += threadSeconds() - threadStart;
        state.PauseTiming();
        writer.waitUntilIdle();
        allThreads += processSeconds() - processStart;
        state.ResumeTiming();
    }

    std::error_code error;
    double const fileBytes = double(std::filesystem::file_size(here / game.getSaveFolder() / "vorrak.sav", error));
    state.counters["file_bytes"] = fileBytes;
    state.counters["written_bytes_per_save"] =
        benchmark::Counter(double(writer.getWrittenBytes() - writtenBefore), benchmark::Counter::kAvgIterations);
    state.counters["writer_cpu_ms_per_save"] =
        benchmark::Counter(1e3 * (allThreads - gameThread), benchmark::Counter::kAvgIterations);
    state.counters["levels"] = double(game.getLevelCount());
    SaveGame::setCurrent(nullptr);
    vorrak::serialization::RecordWriter::setActive(nullptr);
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(here, error);
}
BENCHMARK(BM_SaveTurn)
    ->Args({1, 0})
    ->Args({10, 0})
    ->Args({40, 0})
    ->Args({RUN_TO_THE_BOTTOM, 0})
    ->Args({40, 10})
    ->Args({40, 40})
    ->Unit(benchmark::kMillisecond);

// The whole record made anew into a fresh stream, every level serialized.
void BM_SaveGameRecord(benchmark::State& state) {
    vorrak::ScopedQuietPresentation quiet;
    SaveGame& game = gameWithLevels(int(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        vorrak::serialization::FileOutputStream stream("");
        game.writeTo(stream);
        bytes = stream.bytes().size();
        stream.discard();
    }
    state.counters["file_bytes"] = double(bytes);
    SaveGame::setCurrent(nullptr);
}
BENCHMARK(BM_SaveGameRecord)->Arg(1)->Arg(10)->Arg(40)->Arg(RUN_TO_THE_BOTTOM)->Unit(benchmark::kMillisecond);

// Loading the game back from its bytes in memory, and from its file (what
// Continue and the load screen do).
void BM_LoadGameFromMemory(benchmark::State& state) {
    SavedGame const& saved = savedGame(int(state.range(0)));
    vorrak::ScopedQuietPresentation quiet;
    std::filesystem::path const folder = std::filesystem::temp_directory_path() / saved.folderName;
    for (auto _ : state) {
        auto stream = FileInputStream::fromBytes(saved.bytes, folder / "vorrak.sav");
        auto game = SaveGame::fromStream(folder, *stream);
        if (!game) state.SkipWithError("the game did not load");
        benchmark::DoNotOptimize(game.get());
        // Letting the game go is not part of loading it.
        state.PauseTiming();
        game.reset();
        state.ResumeTiming();
    }
    state.counters["file_bytes"] = double(saved.bytes.size());
}
BENCHMARK(BM_LoadGameFromMemory)->Arg(1)->Arg(10)->Arg(40)->Arg(RUN_TO_THE_BOTTOM)->Unit(benchmark::kMillisecond);

void BM_LoadGameFromDisk(benchmark::State& state) {
    SavedGame const& saved = savedGame(int(state.range(0)));
    vorrak::ScopedQuietPresentation quiet;
    auto const here = std::filesystem::temp_directory_path() / ("vorrak_load_bench_" + std::to_string(::getpid()));
    std::filesystem::path const folder = here / saved.folderName;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "vorrak.sav", std::ios::binary)
        .write(saved.bytes.data(), std::streamsize(saved.bytes.size()));
    for (auto _ : state) {
        auto game = SaveGame::fromFile(folder);
        if (!game) state.SkipWithError("the game did not load");
        benchmark::DoNotOptimize(game.get());
        state.PauseTiming();
        game.reset();
        state.ResumeTiming();
    }
    state.counters["file_bytes"] = double(saved.bytes.size());
    std::error_code error;
    std::filesystem::remove_all(here, error);
}
BENCHMARK(BM_LoadGameFromDisk)->Arg(1)->Arg(10)->Arg(40)->Arg(RUN_TO_THE_BOTTOM)->Unit(benchmark::kMillisecond);

}  // namespace
