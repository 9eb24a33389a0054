// Feeds arbitrary bytes to the game file reader (header and body). Every input
// must load or be refused with a warning: no exception reaches the caller, no
// crash, no undefined behaviour, no huge allocation. A game that loads writes
// bytes that load and write the same again (the header's date aside).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ability/spell_profile.h"
#include "creatures/attribute_table.h"
#include "creatures/monster_profile.h"
#include "creatures/trait_table.h"
#include "game/save_game.h"
#include "game/serialization.h"
#include "items/item_kinds.h"
#include "world/tile_kind.h"

namespace {

// The folder the fuzzed games belong to; the seeds carry its identifier.
constexpr char folder[] = "saves/000102030405060708090a0b0c0d0e0f";

std::string withoutDate(std::string bytes) {
    auto u16 = [&](size_t at) { return size_t(uint8_t(bytes.at(at))) | size_t(uint8_t(bytes.at(at + 1))) << 8; };
    size_t const dateAt = 10 + u16(8) + 16;
    return bytes.erase(dateAt, 2 + u16(dateAt));
}

std::string record(SaveGame const& game) {
    vorrak::serialization::FileOutputStream stream("");
    game.writeTo(stream);
    stream.discard();
    return withoutDate(std::string(stream.bytes()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    static bool const tablesLoaded = [] {
        initializeAttributes();
        initializeTraits();
        TileKind::initializeTiles();
        vorrak::ability::SpellProfile::initializeSpells();
        initializeItems();
        vorrak::Creatures::initializeMonsters();
        return true;
    }();
    (void)tablesLoaded;
    auto stream = FileInputStream::fromBytes(std::string(reinterpret_cast<char const*>(data), size));
    auto const game = SaveGame::fromStream(folder, *stream);
    if (!game) return 0;
    vorrak::serialization::FileOutputStream out("");
    game->writeTo(out);
    out.discard();
    auto again = FileInputStream::fromBytes(std::string(out.bytes()));
    auto const reread = SaveGame::fromStream(folder, *again);
    if (!reread || record(*reread) != record(*game)) std::abort();
    return 0;
}
