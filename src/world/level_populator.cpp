#include "world/level_populator.h"

#include "creatures/monster_profile.h"
#include "items/item.h"
#include "items/item_creation.h"
#include "world/level.h"

namespace vorrak {

namespace {

// The running game's populator. It makes items and draws monster kinds with the
// item and monster tables; the level places its own monsters, chests, traps and
// bones. Until the running game keeps the world's kinds, the dungeon order, the
// hints, the heroes and the merchants, it answers with the first world kinds
// and no special dungeon, and places no merchant; shrine sites are handed on
// here once the level can hold them.
class StandardPopulator final : public LevelPopulator {
public:
    std::pair<uint8_t, uint8_t> getTileKinds() override { return {16, 69}; }
    uint8_t nextDungeonKind(uint8_t) override { return 0; }
    void triggerHint(uint8_t) override {}
    int countDangerousRoutes() override { return 0; }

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
    std::optional<PlacedMerchant> addMerchant(int, uint8_t) override { return std::nullopt; }
    std::optional<Creatures::MonsterID::Enum> randomMonsterId(uint8_t minLevel, uint8_t maxLevel,
                                                              uint8_t list) override {
        return Creatures::randomMonsterId(minLevel, maxLevel, list);
    }
    void spawnRandomMonsters(Level& level, int count, bool atCreation, uint8_t list) override {
        level.spawnRandomMonsters(count, atCreation, list);
    }
    void reserveShrineSite(Level&) override {}
};

}  // namespace

LevelPopulator& LevelPopulator::standard() {
    static StandardPopulator populator;
    return populator;
}

}  // namespace vorrak
