// Levels and monsters for the world tests.
#pragma once

#include <memory>
#include <string>

#include "ability/spell_profile.h"
#include "creatures/monster.h"
#include "creatures/monster_profile.h"
#include "items/item.h"
#include "items/item_kinds.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

namespace vorrak::testing {

// Tile kinds are needed by every flag test; loading them twice is harmless.
inline void loadTileKinds() {
    static bool loaded = false;
    if (!loaded) TileKind::initializeTiles();
    loaded = true;
}

// The monster table and the spell registry (monsters' abilities), loaded once.
inline void loadMonsters() {
    static bool loaded = false;
    if (!loaded) {
        ability::SpellProfile::initializeSpells();
        Creatures::initializeMonsters();
    }
    loaded = true;
}

// A new item of a kind, the kind table loaded on first use.
inline std::shared_ptr<Item> itemOfKind(ItemID id) {
    static bool loaded = false;
    if (!loaded) initializeItems();
    loaded = true;
    return std::make_shared<Item>(getItemDefinition(id));
}

// A level of the given side, walls on the outer ring and floor inside.
inline std::unique_ptr<Level> ringedLevel(int16_t size, bool wrapping = false) {
    namespace bg = level::tiles::bg;
    auto level = std::make_unique<Level>(1, dungeon::MAZEHOLD, size, 1);
    level->setWrapping(wrapping);
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) {
            bool const edge = x == 0 || y == 0 || x == size - 1 || y == size - 1;
            level->getTileXY(x, y).background = edge ? bg::BRICKWALL : bg::FLOOR_DIRT;
        }
    }
    return level;
}

}  // namespace vorrak::testing
