#include "world/level_populator.h"

#include "creatures/monster_profile.h"
#include "creatures/playable_character.h"
#include "engine/log.h"
#include "engine/random.h"
#include "game/save_game.h"
#include "items/item.h"
#include "items/item_creation.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/shrines.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

namespace vorrak {

namespace {

// The running game's populator. It asks the current game for the world's
// kinds, the dungeon order, the hints, the heroes and the merchants (without a
// game: the first world kinds, no special dungeon, no merchant), makes items and
// draws monster kinds with the item and monster tables, reserves shrine sites,
// and leaves monsters, chests, traps and bones to the level itself.
class StandardPopulator final : public LevelPopulator {
public:
    std::pair<uint8_t, uint8_t> getTileKinds() override {
        SaveGame const* game = SaveGame::getCurrent();
        if (!game) return {level::tiles::bg::FLOOR_DIRT, level::tiles::bg::BRICKWALL};
        return game->getTileKinds();
    }
    uint8_t nextDungeonKind(uint8_t depth) override {
        SaveGame* game = SaveGame::getCurrent();
        return game ? game->nextDungeonKind(depth) : dungeon::MAZEHOLD;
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

    // Chests, traps and bones are the level's own.
    void placeChest(Level& level, Position2D<short> const& p, std::optional<uint8_t> kind, bool allowMimic,
                    std::optional<ItemID> content) override {
        level.placeChest(p, kind, allowMimic, content);
    }
    void placeTrap(Level& level, Position2D<short> const& p, uint8_t kind) override { level.placeTrap(p, kind); }
    void placeBones(Level& level, Position2D<short> const& p, uint8_t lurker) override { level.placeBones(p, lurker); }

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
    void spawnRandomMonsters(Level& level, int count, bool atCreation, uint8_t list) override {
        level.spawnRandomMonsters(count, atCreation, list);
    }
    void spawnMonster(Level& level, Position2D<short> const& p,
                      std::optional<Creatures::MonsterID::Enum> id) override {
        level.spawnMonsterAt(p, id, false);
    }
    void reserveShrineSite(Level& level) override { level::reserveShrineSite(level); }
};

}  // namespace

LevelPopulator& LevelPopulator::standard() {
    static StandardPopulator populator;
    return populator;
}

}  // namespace vorrak
