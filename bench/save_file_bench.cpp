// Writing a running game into its record, the part of a save that runs on the
// game thread (the disk write runs on the record writer): four heroes deep in
// the dungeon, ten generated levels of 161 x 161 with their monsters and items.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "ability/spell_profile.h"
#include "creatures/attribute_table.h"
#include "creatures/monster_profile.h"
#include "creatures/player.h"
#include "creatures/trait_table.h"
#include "engine/random.h"
#include "game/presentation.h"
#include "game/save_game.h"
#include "game/serialization.h"
#include "items/item_kinds.h"
#include "world/tile_kind.h"

namespace {

void BM_SaveGameRecord(benchmark::State& state) {
    initializeAttributes();
    initializeTraits();
    TileKind::initializeTiles();
    vorrak::ability::SpellProfile::initializeSpells();
    initializeItems();
    vorrak::Creatures::initializeMonsters();
    vorrak::ScopedQuietPresentation quiet;
    globalRandom.seed(150);

    std::vector<SaveGame::CharacterPtr> party;
    for (int n = 0; n < 4; ++n) party.push_back(std::make_shared<vorrak::Creatures::Player>(n));
    SaveGame::startNewGame(party, 150);
    SaveGame& game = *SaveGame::getCurrent();
    for (uint8_t depth = 151; depth < 160; ++depth) game.createLevel(0, depth);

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

}  // namespace
