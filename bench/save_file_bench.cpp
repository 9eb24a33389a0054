// Writing a running game into its record, the part of a save that runs on the
// game thread under the frame lock (the disk write runs on the record writer):
// four heroes deep in the dungeon, ten generated levels of 161 x 161 with their
// monsters and items.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <unistd.h>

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
#include "world/tile_kind.h"

namespace {

// Four heroes at depth 150 and nine generated levels below them: ten levels
// of 161 x 161 in all.
SaveGame& deepGame() {
    initializeAttributes();
    initializeTraits();
    TileKind::initializeTiles();
    vorrak::ability::SpellProfile::initializeSpells();
    initializeItems();
    vorrak::Creatures::initializeMonsters();
    globalRandom.seed(150);
    std::vector<SaveGame::CharacterPtr> party;
    for (int n = 0; n < 4; ++n) party.push_back(std::make_shared<vorrak::Creatures::Player>(n));
    // Seeded, so that every run saves the same game.
    SaveGame::startNewGame(party, 150, 150);
    SaveGame& game = *SaveGame::getCurrent();
    for (uint8_t depth = 151; depth < 160; ++depth) game.createLevel(0, depth);
    return game;
}

// The record alone, built into a fresh stream every time (the first save of a
// session, with no memory to reuse).
void BM_SaveGameRecord(benchmark::State& state) {
    vorrak::ScopedQuietPresentation quiet;
    SaveGame& game = deepGame();

    size_t bytes = 0;
    for (auto _ : state) {
        vorrak::serialization::FileOutputStream stream("");
        game.writeTo(stream);
        bytes = stream.bytes().size();
        stream.discard();
    }
    state.counters["file_bytes"] = double(bytes);
    state.counters["levels"] = double(game.getLevelCount());
    SaveGame::setCurrent(nullptr);
}
BENCHMARK(BM_SaveGameRecord)->Unit(benchmark::kMillisecond)->UseRealTime();

// The save after a hand-over as the game thread runs it: the record built into
// the buffer the record writer hands back and queued, while the writer's pool
// puts the file on disk. The time is the game thread's only.
void BM_SaveGameToFile(benchmark::State& state) {
    vorrak::ScopedQuietPresentation quiet;
    vorrak::ThreadPool pool;
    vorrak::serialization::RecordWriter writer(pool);
    vorrak::serialization::RecordWriter::setActive(&writer);
    SaveGame& game = deepGame();

    // The save folder goes to a folder of its own.
    auto const previous = std::filesystem::current_path();
    auto const here = std::filesystem::temp_directory_path() / ("vorrak_save_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(here);
    std::filesystem::current_path(here);
    game.toFile();  // makes the folder, as the first save of a game does
    writer.waitUntilIdle();

    for (auto _ : state) game.toFile();

    writer.waitUntilIdle();
    std::error_code error;
    state.counters["file_bytes"] = double(std::filesystem::file_size(here / game.getSaveFolder() / "vorrak.sav", error));
    SaveGame::setCurrent(nullptr);
    vorrak::serialization::RecordWriter::setActive(nullptr);
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(here, error);
}
BENCHMARK(BM_SaveGameToFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// Loading the deep game back: from its file on disk (what Continue and the
// load screen do) and from the same bytes already in memory. The two should
// cost about the same: the file is read once, then parsed from memory.
// The game's bytes, written under `here` in the folder named after the game
// (a save in a folder of another name is refused), which is returned too.
std::pair<std::string, std::filesystem::path> deepGameBytes(std::filesystem::path const& here) {
    SaveGame& game = deepGame();
    vorrak::serialization::FileOutputStream stream("");
    game.writeTo(stream);
    stream.discard();
    std::string bytes(stream.bytes());
    std::filesystem::path const folder = here / game.getSaveFolder();
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "vorrak.sav", std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    SaveGame::setCurrent(nullptr);
    return {bytes, folder};
}

void BM_LoadGameFromDisk(benchmark::State& state) {
    vorrak::ScopedQuietPresentation quiet;
    auto const here = std::filesystem::temp_directory_path() / ("vorrak_load_bench_" + std::to_string(::getpid()));
    auto const [bytes, folder] = deepGameBytes(here);
    for (auto _ : state) {
        auto game = SaveGame::fromFile(folder);
        if (!game) state.SkipWithError("the game did not load");
        benchmark::DoNotOptimize(game.get());
    }
    state.counters["file_bytes"] = double(bytes.size());
    std::error_code error;
    std::filesystem::remove_all(here, error);
}
BENCHMARK(BM_LoadGameFromDisk)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadGameFromMemory(benchmark::State& state) {
    vorrak::ScopedQuietPresentation quiet;
    auto const here = std::filesystem::temp_directory_path() / ("vorrak_load_bench_" + std::to_string(::getpid()));
    auto const [bytes, folder] = deepGameBytes(here);
    for (auto _ : state) {
        auto stream = FileInputStream::fromBytes(bytes, folder / "vorrak.sav");
        auto game = SaveGame::fromStream(folder, *stream);
        if (!game) state.SkipWithError("the game did not load");
        benchmark::DoNotOptimize(game.get());
    }
    state.counters["file_bytes"] = double(bytes.size());
    std::error_code error;
    std::filesystem::remove_all(here, error);
}
BENCHMARK(BM_LoadGameFromMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
