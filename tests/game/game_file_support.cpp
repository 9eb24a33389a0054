/*
 * Writes levels, items and lists field by field, so that a loader test decides their bytes, while
 * the header and the hero go through their own serializers. gameFileBytes writes the header and
 * the fixed fields and calls the callbacks of GameFileLists in file order; the default ones come
 * back to writeOneCellLevel and writeCharacters. The fields written here carry no tags, so the
 * order and width of the writes are the format.
 */
#include "game_file_support.h"

#include <memory>

#include "ability/spell_profile.h"
#include "creatures/attribute_table.h"
#include "creatures/monster_profile.h"
#include "creatures/player.h"
#include "creatures/trait_table.h"
#include "game/save_game_header.h"
#include "items/item_ids.h"
#include "items/item_kinds.h"
#include "support/record_support.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

namespace vorrak::testing {

using serialization::FileOutputStream;
namespace bg = vorrak::level::tiles::bg;
namespace fg = vorrak::level::tiles::fg;

void loadGameTables() {
    // A static local is initialised once per process, so each test can call this without loading
    // the tables again.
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

void writeCandleRecord(FileOutputStream& s, uint16_t level) {
    s.writeU16(level);
    s.writeI16(0);
    s.writeI16(0);
    s.writeU16(ItemKind::CANDLE);
    s.writeU8(1);   // count
    s.writeI16(0);  // durability
    s.writeU16(0);  // no bonuses
    s.writeU16(0);  // no properties
}

void writeOneCellLevel(FileOutputStream& s, uint16_t id, size_t candles) {
    s.writeU8(vorrak::dungeon::MAZEHOLD);
    s.writeU16(id);
    s.writeU8(1);   // depth
    s.writeI16(1);  // size
    for (int i = 0; i < 4; ++i) s.writeI16(0);  // exit, entrance
    s.writeU8(0);                               // not wrapping
    s.writeU32(0);                              // no modifiers
    s.writeU8(bg::FLOOR_DIRT);                  // floor kind
    s.writeU8(bg::BRICKWALL);                   // wall kind
    s.writeColour({10, 10, 10});
    for (size_t i = 0; i < Level::leaderTypeCount; ++i) s.writeU8(0);
    uint8_t const tile[6] = {bg::FLOOR_DIRT, fg::EMPTY, 0, 0, 0, 1};
    s.writeBytes(tile, 6);
    s.writeU8(0);  // no monsters
    // The candles have no count in front: a 1 announces each record and the 0 after the loop ends
    // the list. Each candle so adds 1 + 15 = 16 bytes to the level.
    for (size_t i = 0; i < candles; ++i) {
        s.writeU8(1);
        writeCandleRecord(s, id);
    }
    s.writeU8(0);
}

void GameFileLists::writeCharacters(FileOutputStream& s, Creatures::Player const& hero, size_t count) {
    // The count is a single byte, so it must not exceed 255 to match the records that follow.
    s.writeU8(uint8_t(count));
    for (size_t i = 0; i < count; ++i) {
        s.writeU8(GameObject::PLAYER);
        s.writeSerializable(hero);
    }
}

std::string gameFileBytes(std::filesystem::path const& folder, UUID const& uuid, GameFileLists const& lists) {
    auto hero = std::make_shared<vorrak::Creatures::Player>(1);
    // Level 1 is the id that the default level list writes; a test with other levels has to keep
    // the two in step.
    hero->setPosition({0, 0}, 1);
    return recordBytes([&](FileOutputStream& s) {
        // The header gets the quest log of this one hero, however many characters the callback
        // writes below.
        s.writeSerializable(vorrak::savegame::SaveGameHeader(folder, uuid, {&hero->getQuestLog()}));
        for (int i = 0; i < 8; ++i) s.writeU8(uint8_t(i));  // seed
        s.writeU8(bg::FLOOR_DIRT);  // floor and wall kind
        s.writeU8(bg::BRICKWALL);
        lists.specialKinds(s);
        s.writeU8(4);
        s.writeU8(0);
        s.writeU8(0);
        lists.merchants(s);
        lists.levels(s);
        lists.characters(s, *hero);
        lists.riftMonsters(s);
        s.writeU16(0);  // no spellsong
        lists.extinctMonsters(s);
        lists.hints(s);
    });
}

}  // namespace vorrak::testing
