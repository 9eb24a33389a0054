#include "world/level_populator.h"

#include "creatures/monster_profile.h"
#include "creatures/playable_character.h"
#include "engine/log.h"
#include "engine/random.h"
#include "game/save_game.h"
#include "items/item.h"
#include "items/item_creation.h"
#include "world/level.h"
#include "world/shrines.h"
#include "world/tile_kind.h"

namespace vorrak {

namespace {

// The running game's populator. It asks the current game for the world's
// kinds, the dungeon order, the hints, the heroes and the merchants (without a
// game: the first world kinds, no special dungeon, no merchant), makes items and
// chests and draws monster kinds with the item and monster tables, and writes
// traps, bones and shrine sites into the tiles; monsters on a level are handed
// on here once the level can hold them.
class StandardPopulator final : public LevelPopulator {
public:
    std::pair<uint8_t, uint8_t> getTileKinds() override {
        SaveGame const* game = SaveGame::getCurrent();
        return game ? game->getTileKinds() : std::pair<uint8_t, uint8_t>{16, 69};
    }
    uint8_t nextDungeonKind(uint8_t depth) override {
        SaveGame* game = SaveGame::getCurrent();
        return game ? game->nextDungeonKind(depth) : 0;
    }
    void triggerHint(uint8_t hint) override {
        if (SaveGame* game = SaveGame::getCurrent()) game->triggerHint(hint);
    }
    int countDangerousRoutes() override {
        SaveGame const* game = SaveGame::getCurrent();
        if (!game) return 0;
        int count = 0;
        for (auto const& character : game->getPlayableCharacters())
            if (character->getTraitLevel(TraitID::DANGEROUS_ROUTE) != 0) ++count;
        return count;
    }

    void placeChest(Level& level, Position2D<short> const& p, std::optional<uint8_t> kind, bool allowMimic,
                    std::optional<ItemID> content) override {
        Tile& tile = level.getTile(p);
        tile.foreground = kind ? *kind : randomChestKind(level.getDepth());
        tile.state = 0;
        // A mimic waits in the chest only when it is no stronger than the level.
        if (allowMimic && globalRandom.uniformInt(1, 100) <= 30) {
            auto const mimic = tile.foreground == 84   ? MIMIC
                               : tile.foreground <= 86 ? MIMIC_ELDER
                                                       : MIMIC_ANCIENT;
            if (Creatures::MonsterProfile::get(mimic).getLevel() <= level.getDepth()) tile.state = 1;
        }
        tile.data1 = static_cast<uint8_t>(content.value_or(0) & 0xFF);
        tile.data2 = static_cast<uint8_t>(content.value_or(0) >> 8);
    }

    void placeTrap(Level& level, Position2D<short> const& p, uint8_t kind) override {
        if (!(TileKind::foregroundKinds[kind].getFlags() & TileFlag::TRAP)) {
            writeLogf(LogLevel::WARNING, "Tried to place a trap which is not a trap type tile: {}",
                      TileKind::foregroundKinds[kind].getName());
            return;
        }
        Tile& tile = level.getTile(p);
        tile.foreground = kind;
        tile.state = 0;
        tile.data1 = 0;
    }

    void placeBones(Level& level, Position2D<short> const& p, uint8_t lurker) override {
        Tile& tile = level.getTile(p);
        tile.foreground = TileKind::randomBones();
        tile.state = lurker;
    }

    void placeItem(Level& level, Position2D<short> const& p, ItemID item) override {
        level.addItem(p, createItem(item, 1));
    }
    void placeRandomCoins(Level& level, Position2D<short> const& p) override { level.addItem(p, createRandomCoins()); }
    std::optional<ItemID> randomItemId(ItemRarity rarity, ItemType::Enum type) override {
        return ::randomItemId(rarity, type);
    }
    std::optional<PlacedMerchant> addMerchant(int type, uint8_t depth) override {
        SaveGame* game = SaveGame::getCurrent();
        if (!game) return std::nullopt;
        uint16_t const id = game->addMerchant(type, depth);
        return PlacedMerchant{id, game->getMerchant(id).getTileKind()};
    }
    std::optional<Creatures::MonsterID::Enum> randomMonsterId(uint8_t minLevel, uint8_t maxLevel,
                                                              uint8_t list) override {
        return Creatures::randomMonsterId(minLevel, maxLevel, list);
    }
    void spawnRandomMonsters(Level&, int, bool, uint8_t) override {}
    void reserveShrineSite(Level& level) override { level::reserveShrineSite(level); }

private:
    // The mimic of each chest colour: plain, blue, green.
    static constexpr auto MIMIC = Creatures::MonsterID::MIMIC;
    static constexpr auto MIMIC_ELDER = Creatures::MonsterID::MIMIC_ELDER;
    static constexpr auto MIMIC_ANCIENT = Creatures::MonsterID::MIMIC_ANCIENT;

    // Green chests grow likelier with depth; some chests stand open.
    static uint8_t randomChestKind(uint8_t depth) {
        float const u = globalRandom.uniformReal(0.0f, 1.0f);
        if (static_cast<float>(depth) * 0.33f >= u * 100.0f) {
            return globalRandom.uniformInt(1, 100) <= 10 ? 88 : 87;
        }
        if (globalRandom.uniformInt(1, 100) <= 10) return globalRandom.coinFlip(0.5) ? 86 : 85;
        return 84;
    }
};

}  // namespace

LevelPopulator& LevelPopulator::standard() {
    static StandardPopulator populator;
    return populator;
}

}  // namespace vorrak
