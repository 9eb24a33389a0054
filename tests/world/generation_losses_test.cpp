// A later step of a generator never takes away what an earlier step put down:
// over many seeds of every dungeon kind, each chest and trap placed is still
// there in the finished level and every teleporter still leads to one that
// leads back; and where the exit is chosen after the pits, hidden treasures
// and the pentagram were laid, all of them are still there.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "special_generation.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/tile.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;
namespace dungeon = vorrak::dungeon;

using vorrak::testing::generateKind;
using vorrak::testing::RecordingPopulator;

namespace {

bool isChestKind(uint8_t kind) { return kind >= fg::CHEST && kind <= fg::GREEN_CHEST_OPEN; }

// What the finished level lost of what went through the populator, and
// teleporters whose partner does not lead back.
struct Losses {
    long chests = 0, traps = 0, teleporters = 0;
    long total() const { return chests + traps + teleporters; }
};

Losses lossesOf(Level const& level, RecordingPopulator const& placed) {
    Losses lost;
    for (auto const& chest : placed.chests) lost.chests += !isChestKind(level.getTileConst(chest.position).foreground);
    for (auto const& trap : placed.traps) lost.traps += !level.getTileConst(trap).isTrap();
    int const size = level.getSize();
    for (short x = 0; x < size; ++x) {
        for (short y = 0; y < size; ++y) {
            Tile const& tile = level.getTileXY(x, y);
            if (tile.foreground != fg::TELEPORTER) continue;
            Position2D<short> const to{tile.state, tile.data1};
            bool const paired = level.isInGrid(to.x, to.y) && level.getTileConst(to).foreground == fg::TELEPORTER &&
                                level.getTileConst(to).state == x && level.getTileConst(to).data1 == y;
            lost.teleporters += !paired;
        }
    }
    return lost;
}

long countForegrounds(Level const& level, std::set<uint8_t> const& kinds) {
    long n = 0;
    for (auto const& column : level.getTiles())
        for (Tile const& tile : column) n += kinds.contains(tile.foreground);
    return n;
}

}  // namespace

TEST(GenerationLosses, NoKindLosesAChestATrapOrATeleportersPartner) {
    std::ostringstream lossesByKind;
    long levels = 0;
    for (uint8_t kind = 0; kind < Level::dungeonKindCount; ++kind) {
        Losses kindLosses;
        for (uint8_t depth : {2, 12, 40}) {
            for (int seed = 0; seed < 70; ++seed) {
                RecordingPopulator placed;
                auto const level = generateKind(kind, uint64_t(seed) * 7919 + depth, depth, placed);
                Losses const lost = lossesOf(*level, placed);
                kindLosses.chests += lost.chests;
                kindLosses.traps += lost.traps;
                kindLosses.teleporters += lost.teleporters;
                ++levels;
            }
        }
        if (kindLosses.total() > 0)
            lossesByKind << "kind " << int(kind) << ": " << kindLosses.chests << " chests, " << kindLosses.traps
                         << " traps, " << kindLosses.teleporters << " teleporters without their partner; ";
    }
    EXPECT_EQ(lossesByKind.str(), "") << "over " << levels << " levels";
}

// The hall's exit is chosen after its pentagram and teleporters: the one
// pentagram stays and no teleporter loses its partner.
TEST(GenerationLosses, HallOfIllusionsKeepsItsPentagramAndTeleporters) {
    long withoutPentagram = 0, unpaired = 0;
    for (int seed = 0; seed < 200; ++seed) {
        RecordingPopulator placed;
        uint8_t const depth = uint8_t(2 + seed % 40);
        auto const level = generateKind(dungeon::HALL_OF_ILLUSIONS, uint64_t(seed) * 104729 + depth, depth, placed);
        withoutPentagram += countForegrounds(*level, {fg::PENTAGRAM}) != 1;
        unpaired += lossesOf(*level, placed).teleporters;
    }
    EXPECT_EQ(withoutPentagram, 0);
    EXPECT_EQ(unpaired, 0);
}

// The thieves' den and the dragon caves choose their exit after their pits and
// hidden treasures: every one the steps laid is still in the finished level.
// The free cells they are taken from are counted when the first of them is
// taken (a trap in the den, a wandering dragon in the caves).
TEST(GenerationLosses, ExitLeavesThePitsAndHiddenTreasures) {
    struct Kind {
        uint8_t kind;
        std::set<uint8_t> pits;
    };
    Kind const kinds[] = {
        {dungeon::THIEVES_DEN, {fg::PIT_POISON_SPIKE_HIDDEN, fg::PIT_HOLE, fg::PIT_SPIKED_HIDDEN}},
        {dungeon::DRAGON_CAVES,
         {fg::PIT_LAVA_HIDDEN, fg::PIT_HOLE, fg::PIT_HELLFIRE_SPIKES_HIDDEN, fg::PIT_ARCANE_POOL_HIDDEN,
          fg::PIT_FLAMES_HIDDEN}}};
    for (Kind const& k : kinds) {
        long levels = 0, short_ = 0;
        for (int seed = 0; seed < 200; ++seed) {
            uint8_t const depth = uint8_t(2 + seed % 60);
            RecordingPopulator placed;
            long free = -1;
            placed.watch = [&](Level const& l, RecordingPopulator::Placing what, Position2D<short> const& cell) {
                if (free >= 0) return;
                if (k.kind == dungeon::THIEVES_DEN && what == RecordingPopulator::Placing::trap)
                    free = vorrak::testing::freeCellCount(l) + 1;
                if (k.kind == dungeon::DRAGON_CAVES && what == RecordingPopulator::Placing::monster &&
                    l.getTileConst(cell).foreground == fg::EMPTY)
                    free = vorrak::testing::freeCellCount(l);
            };
            auto const level = generateKind(k.kind, uint64_t(seed) * 15485863 + depth, depth, placed);
            ASSERT_GE(free, 0);
            long const size = level->getSize();
            // The cells the traps and monsters took; the pits come only when
            // every monster found a cell.
            long const traps = long(placed.traps.size());
            long const monsterCalls = k.kind == dungeon::THIEVES_DEN ? size * size / 6 : size * size / 12;
            long const monsters = k.kind == dungeon::THIEVES_DEN ? long(placed.spawnCalls.size())
                                               : std::min(monsterCalls, std::max(free, 0L));
            long const left = free - traps - monsters;
            if (monsters < monsterCalls || left < 0) continue;
            long const pits = k.kind == dungeon::THIEVES_DEN ? left / 30 : (left >= 30 ? left / 30 : 0);
            long const treasuresAsked = k.kind == dungeon::THIEVES_DEN ? depth / 8 + 2 : depth / 8;
            long const treasures = std::min(treasuresAsked, left - pits);
            std::set<uint8_t> laid = k.pits;
            laid.insert(fg::HIDDEN_TREASURE);
            ++levels;
            short_ += pits + treasures - countForegrounds(*level, laid);
        }
        EXPECT_GT(levels, 100) << "kind " << int(k.kind);
        EXPECT_EQ(short_, 0) << "kind " << int(k.kind) << ": pits and hidden treasures missing over " << levels << " levels";
    }
}
