// What level generation asks of the rest of the game: the running game's world
// state (floor and wall kinds, the dungeon order, hints, the heroes' traits) and
// the placing of monsters, items, chests, traps, bones, merchants and shrine
// sites. Generators call these and nothing else of those subsystems, so a
// generator runs headless in tests with a recording populator, and the one
// `standard` populator is the single place that routes the calls onward.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "creatures/monster.h"
#include "engine/position.h"
#include "items/item_definition.h"

class Level;

namespace vorrak {

// The merchant a generator adds: its 1-based id and the shop's foreground kind.
struct PlacedMerchant {
    uint16_t id = 0;
    uint8_t tileKind = 0;
};

class LevelPopulator {
public:
    // The populator of the running game.
    static LevelPopulator& standard();

    // The running game.
    // The world's (floor kind, wall kind) for ordinary levels.
    virtual std::pair<uint8_t, uint8_t> getTileKinds() = 0;
    // The dungeon kind the exit of a level at this depth leads to (advances the
    // order of special kinds).
    virtual uint8_t nextDungeonKind(uint8_t depth) = 0;
    virtual void triggerHint(uint8_t hint) = 0;
    // How many playable characters have the trait DANGEROUS_ROUTE above level 0.
    virtual int countDangerousRoutes() = 0;

    // Things on tiles; positions are inside and free, as the generators pass them.
    // A chest of the given kind (else drawn by depth), possibly a mimic, holding
    // `content` (an ItemID) or nothing.
    virtual void placeChest(Level& level, Position2D<short> const& p, std::optional<uint8_t> kind, bool allowMimic,
                            std::optional<ItemID> content) = 0;
    virtual void placeTrap(Level& level, Position2D<short> const& p, uint8_t kind) = 0;
    virtual void placeBones(Level& level, Position2D<short> const& p, uint8_t lurker) = 0;
    // One new item of the kind (count 1) lying on the cell.
    virtual void placeItem(Level& level, Position2D<short> const& p, ItemID item) = 0;
    // A random pile of coins lying on the cell.
    virtual void placeRandomCoins(Level& level, Position2D<short> const& p) = 0;
    virtual std::optional<ItemID> randomItemId(ItemRarity rarity, ItemType::Enum type) = 0;

    // A new merchant of the type at the depth, appended to the running game;
    // none when no merchant can be made.
    virtual std::optional<PlacedMerchant> addMerchant(int type, uint8_t depth) = 0;
    virtual std::optional<Creatures::MonsterID::Enum> randomMonsterId(uint8_t minLevel, uint8_t maxLevel, uint8_t list) = 0;
    // `count` monsters on free cells of the level (list 0: the kind's own pick).
    virtual void spawnRandomMonsters(Level& level, int count, bool atCreation, uint8_t list) = 0;
    // One monster of the kind on the cell, placed at once without the wake-up
    // and sleep rolls of spawnRandomMonsters; none places nothing (with a warning).
    virtual void spawnMonster(Level& level, Position2D<short> const& p,
                              std::optional<Creatures::MonsterID::Enum> id) = 0;
    // Reserves one shrine site somewhere on the level, if a place fits.
    virtual void reserveShrineSite(Level& level) = 0;

protected:
    LevelPopulator() = default;
    ~LevelPopulator() = default;
};

}  // namespace vorrak
