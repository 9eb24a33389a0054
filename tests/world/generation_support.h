// Level generation under test: a populator that records what a generator
// places, and the checks every generated level must pass (any dungeon kind).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "world/level.h"
#include "world/level_populator.h"
#include "world/tile_rules.h"

namespace vorrak::testing {

// Writes tiles the way the game does (traps, bones, chests), keeps monsters,
// items and merchants as records, and answers the running game's questions
// with values a test sets.
class RecordingPopulator : public LevelPopulator {
public:
    struct Chest {
        Position2D<short> position;
        std::optional<uint8_t> kind;
        bool allowMimic = false;
        std::optional<ItemID> content;
    };
    struct PlacedItem {
        Position2D<short> position;
        ItemID item = 0;  // 0: a pile of coins
    };

    // Answers.
    uint8_t floorKind = level::tiles::bg::FLOOR_DIRT;
    uint8_t wallKind = level::tiles::bg::BRICKWALL;
    uint8_t nextKind = 0;
    int dangerousRoutes = 0;
    // The monster and item picks answer as asked (the game's own pick for the
    // levels, list, rarity and type asked) unless a test fixes an answer.
    bool answerAsAsked = true;
    std::optional<Creatures::MonsterID::Enum> monsterAnswer;
    std::optional<ItemID> itemAnswer;

    // Records.
    std::vector<uint8_t> hints;
    std::vector<uint8_t> depthsAsked;
    std::vector<Chest> chests;
    std::vector<Position2D<short>> traps;
    std::vector<Position2D<short>> bones;
    std::vector<PlacedItem> items;
    std::vector<std::pair<int, uint8_t>> merchants;  // type, depth
    std::vector<ItemType::Enum> itemTypesAsked;
    std::vector<Position2D<short>> monsters;
    std::vector<Creatures::MonsterID::Enum> monsterKinds;  // of the single spawns
    int monstersAsked = 0;
    std::vector<std::pair<Position2D<short>, Creatures::MonsterID::Enum>> spawned;  // by spawnMonster, with a kind
    struct SpawnedMonster {
        Position2D<short> position;
        std::optional<Creatures::MonsterID::Enum> id;
    };
    std::vector<SpawnedMonster> spawnCalls;  // every spawnMonster, none included
    int shrineSites = 0;

    // A look at the level in the middle of its making: `watch` is called after
    // each placement (the tile already written), and before the random
    // monsters are spread (at no cell, (-1, -1)), with the level as it then
    // is; what it finds it keeps in `notes`. A test reads there how many cells
    // a step started from, which the finished level no longer shows.
    enum class Placing { chest, trap, bones, item, coins, monster, randomMonsters };
    std::function<void(Level const&, Placing, Position2D<short> const&)> watch;
    std::map<std::string, long> notes;

    std::pair<uint8_t, uint8_t> getTileKinds() override { return {floorKind, wallKind}; }
    uint8_t nextDungeonKind(uint8_t depth) override {
        depthsAsked.push_back(depth);
        return nextKind;
    }
    void triggerHint(uint8_t hint) override { hints.push_back(hint); }
    int countDangerousRoutes() override { return dangerousRoutes; }
    void placeChest(Level& level, Position2D<short> const& p, std::optional<uint8_t> kind, bool allowMimic,
                    std::optional<ItemID> content) override;
    void placeTrap(Level& level, Position2D<short> const& p, uint8_t kind) override;
    void placeBones(Level& level, Position2D<short> const& p, uint8_t lurker) override;
    void placeItem(Level& level, Position2D<short> const& p, ItemID item) override {
        items.push_back({p, item});
        if (watch) watch(level, Placing::item, p);
    }
    void placeRandomCoins(Level& level, Position2D<short> const& p) override {
        items.push_back({p, 0});
        if (watch) watch(level, Placing::coins, p);
    }
    std::optional<ItemID> randomItemId(ItemRarity rarity, ItemType::Enum type) override;
    std::optional<PlacedMerchant> addMerchant(int type, uint8_t depth) override {
        merchants.emplace_back(type, depth);
        return PlacedMerchant{static_cast<uint16_t>(merchants.size()), 127};
    }
    struct MonsterAsk {
        uint8_t minLevel, maxLevel, list;
    };
    std::vector<MonsterAsk> monsterAsks;
    std::optional<Creatures::MonsterID::Enum> randomMonsterId(uint8_t minLevel, uint8_t maxLevel, uint8_t list) override;
    // Chooses the cells as the level does (free, not lava, spawnable, the
    // entrance left out, shuffled, taken from the back) and the kinds as the
    // level does (water cells from the water list, levels 0 to the depth; a
    // given list likewise; list 0 the kind's own pick), and records them.
    void spawnRandomMonsters(Level& level, int count, bool atCreation, uint8_t list) override;
    struct RandomSpawn {
        Position2D<short> position;
        std::optional<Creatures::MonsterID::Enum> id;
        uint8_t list;  // the list the spawn was asked for
    };
    std::vector<RandomSpawn> randomSpawns;
    void reserveShrineSite(Level&) override { ++shrineSites; }
    // Records every call; the monster (its cell in `monsters` too) when a kind is given.
    void spawnMonster(Level& level, Position2D<short> const& p, std::optional<Creatures::MonsterID::Enum> id) override {
        spawnCalls.push_back({p, id});
        if (id) {
            monsters.push_back(p);
            monsterKinds.push_back(*id);
            spawned.emplace_back(p, *id);
        }
        if (watch) watch(level, Placing::monster, p);
    }

    // Every cell where something was placed through the populator.
    std::set<std::pair<short, short>> occupiedCells() const;
};

// The tables a generator reaches through the running game's populator: tiles,
// spells, item kinds and monsters, loaded once per test program.
void loadGenerationTables();

// What must hold for every generated level: its grids match its size, all kind
// ids are known, the entrance and exit lie inside (anywhere in the grid of a
// wrapping level) on walkable tiles and differ,
// the exit can be reached from the entrance (through doors, boulders and ice
// that a hero can clear), and nothing stands or lies on the entrance.
::testing::AssertionResult checkLevelInvariants(Level const& level, RecordingPopulator const& placed);

// The cells a generator counts as free (its free list, unshuffled): no
// foreground, a background that neither blocks nor harms, no item.
long freeCellCount(Level const& level);

// The cells a generator counts as dead ends: plain floor of the level's floor
// kind, no foreground or item, one open side and at most two open cells
// around it in all.
long deadEndCount(Level const& level);

// Whether the exit can be reached from the entrance; tiles that block only
// until opened, pushed or melted count as passable, and no step lands on a
// tile with any of the avoided flags.
bool exitReachable(Level const& level, uint32_t avoidedFlags = 0);

// The walkable cells that cannot be reached on foot from start (tiles that
// block only until opened, pushed or melted count as passable).
std::vector<Position2D<short>> cellsCutOffFrom(Level const& level, Position2D<short> const& start);

}  // namespace vorrak::testing
