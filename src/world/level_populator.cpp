#include "world/level_populator.h"

#include "engine/log.h"
#include "engine/random.h"
#include "world/level.h"
#include "world/tile_kind.h"

namespace vorrak {

namespace {

// The running game's populator. It writes what lies in the tiles alone (traps,
// bones, chests) and starts the world with its first floor and wall kinds and
// without special dungeons; monsters, items, merchants and shrine sites are
// handed on here as their subsystems join the game.
class StandardPopulator final : public LevelPopulator {
public:
    std::pair<uint8_t, uint8_t> getTileKinds() override { return {16, 69}; }
    uint8_t nextDungeonKind(uint8_t) override { return 0; }
    void triggerHint(uint8_t) override {}
    int countDangerousRoutes() override { return 0; }

    void placeChest(Level& level, Position2D<short> const& p, std::optional<uint8_t> kind, bool,
                    std::optional<ItemID> content) override {
        Tile& tile = level.getTile(p);
        tile.foreground = kind ? *kind : randomChestKind(level.getDepth());
        tile.state = 0;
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

    void placeItem(Level&, Position2D<short> const&, ItemID) override {}
    void placeRandomCoins(Level&, Position2D<short> const&) override {}
    std::optional<ItemID> randomItemId(ItemRarity, ItemType::Enum) override { return std::nullopt; }
    std::optional<PlacedMerchant> addMerchant(int, uint8_t) override { return std::nullopt; }
    std::optional<Creatures::MonsterID::Enum> randomMonsterId(uint8_t, uint8_t, uint8_t) override { return std::nullopt; }
    void spawnRandomMonsters(Level&, int, bool, uint8_t) override {}
    void reserveShrineSite(Level&) override {}

private:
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
