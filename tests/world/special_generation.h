// Building levels of the special dungeon kinds for the generator tests: one
// level made as the running game makes it (side depth + 9), its saved bytes,
// the sweep over depths and seeds that every kind's checks run on, and the
// monsters a kind draws.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "creatures/monster.h"
#include "creatures/monster_profile.h"
#include "engine/random.h"
#include "generation_support.h"
#include "items/item_ids.h"
#include "level_support.h"
#include "support/record_support.h"
#include "world/level_generator.h"
#include "world/level_populator.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

namespace vorrak::testing {

inline std::unique_ptr<Level> generateKind(uint8_t kind, uint64_t seed, uint8_t depth, RecordingPopulator& populator) {
    loadTileKinds();
    globalRandom.seed(seed);
    auto level = std::make_unique<Level>(1, kind, static_cast<int16_t>(depth + 9), depth);
    LevelGenerator::getGenerator(kind).generate(*level, populator);
    return level;
}

// The level's saved record, as the save file holds it.
inline std::string levelBytes(Level const& level) {
    return recordBytes([&](serialization::FileOutputStream& stream) { level.serialize(stream); });
}

// How many seeds a sweep tries at one depth.
struct DepthSeeds {
    uint8_t depth;
    int seeds;
};

// Whether a sweep asserts the invariants every level must pass before the
// kind's own checks; a kind whose one portal is both entrance and exit checks
// its own.
enum class Invariants { checked, leftToTheKind };

// Generates a level of the kind for every depth and seed of the cases (seed s
// at depth d is s * multiplier + d), asserts the invariants every level must
// pass and hands the level to the kind's own checks. Stops at the first fatal
// failure, as one assertion in the loop would.
using LevelCheck = std::function<void(Level& level, RecordingPopulator& placed, uint8_t depth, int seed)>;
inline void sweepLevels(uint8_t kind, std::vector<DepthSeeds> const& cases, uint64_t multiplier, LevelCheck const& check,
                        Invariants invariants = Invariants::checked) {
    for (DepthSeeds const c : cases) {
        for (int seed = 0; seed < c.seeds; ++seed) {
            SCOPED_TRACE(::testing::Message() << "depth " << int(c.depth) << " seed " << seed);
            RecordingPopulator placed;
            auto level = generateKind(kind, static_cast<uint64_t>(seed) * multiplier + c.depth, c.depth, placed);
            if (invariants == Invariants::checked) {
                ASSERT_TRUE(checkLevelInvariants(*level, placed));
            }
            if (check) check(*level, placed, c.depth, seed);
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

// Every monster the kind's generator draws in `draws` tries at each depth,
// from the given seed on.
inline std::set<int> monstersDrawn(uint8_t kind, uint64_t seed, std::initializer_list<uint8_t> depths, int draws) {
    globalRandom.seed(seed);
    auto& generator = LevelGenerator::getGenerator(kind);
    std::set<int> seen;
    for (uint8_t depth : depths) {
        for (int i = 0; i < draws; ++i) {
            auto const id = generator.randomMonster(depth);
            EXPECT_TRUE(id.has_value()) << "depth " << int(depth);
            if (id) seen.insert(*id);
        }
    }
    return seen;
}

// For a kind that draws its wandering monsters from one of the standard lists:
// at each seed below `seeds`, the kind's draw at `depth` equals the standard
// populator's draw from `list` at the same seed. Returns the kind's draws.
inline std::vector<std::optional<Creatures::MonsterID::Enum>> monstersMatchStandardList(uint8_t kind, uint8_t depth, uint8_t list,
                                                                                        int seeds = 10) {
    loadGenerationTables();
    auto& generator = LevelGenerator::getGenerator(kind);
    std::vector<std::optional<Creatures::MonsterID::Enum>> draws;
    for (uint64_t seed = 0; seed < static_cast<uint64_t>(seeds); ++seed) {
        globalRandom.seed(seed);
        auto const monster = generator.randomMonster(depth);
        globalRandom.seed(seed);
        EXPECT_EQ(monster, LevelPopulator::standard().randomMonsterId(1, depth, list)) << "seed " << seed;
        draws.push_back(monster);
    }
    return draws;
}

// Levels laid by the running game's own populator (real monsters and items),
// side `side` at `depth`, one for each seed below `seeds`; each must pass the
// invariants before the kind's checks see it.
inline void sweepWithGamePopulator(uint8_t kind, int16_t side, uint8_t depth, int seeds,
                                   std::function<void(Level& level)> const& check) {
    loadGenerationTables();
    RecordingPopulator nothing;
    for (uint64_t seed = 0; seed < static_cast<uint64_t>(seeds); ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        globalRandom.seed(seed);
        Level level(1, kind, side, depth);
        LevelGenerator::getGenerator(kind).generate(level);
        ASSERT_TRUE(checkLevelInvariants(level, nothing));
        check(level);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// Adds the monster id of every creature on the level to `ids`; each creature
// must be a monster.
inline void collectMonsterIds(Level& level, std::vector<int>& ids) {
    for (auto const& creature : level.getAllCreatures()) {
        auto const* monster = dynamic_cast<Creatures::Monster const*>(creature.get());
        ASSERT_NE(monster, nullptr);
        ids.push_back(monster->getMonsterID());
    }
}

// One rule of a kind measured over seeded levels: at `depth`, levels of seeds
// s * multiplier + depth for s below `seeds`; `measure` adds a numerator and a
// denominator for each level, and their ratio over all the levels must lie in
// [low, high]. A share takes the Part's value inside and a plausible neighbour
// outside; an exact rule counts the levels that break it (bounds 0, 0).
struct MeasuredRule {
    std::string rule;
    uint8_t depth;
    int seeds;
    std::function<std::pair<long, long>(Level& level, RecordingPopulator& placed)> measure;
    double low;
    double high;
};

inline void PrintTo(MeasuredRule const& rule, std::ostream* out) { *out << rule.rule; }

// Checks the rules of a kind, generating each (depth, seeds) set of levels
// once for all the rules that share it; `prepare` sets up each level's
// populator first (its answers, its watch).
inline void checkMeasuredRules(uint8_t kind, uint64_t multiplier, std::vector<MeasuredRule> const& rules,
                               std::function<void(RecordingPopulator&)> const& prepare = {}) {
    std::map<std::pair<int, int>, std::vector<std::pair<long, long>>> sums;
    for (MeasuredRule const& rule : rules) sums[{rule.depth, rule.seeds}].resize(rules.size());
    for (auto& [group, totals] : sums) {
        auto const [depth, seeds] = group;
        for (int seed = 0; seed < seeds; ++seed) {
            RecordingPopulator placed;
            if (prepare) prepare(placed);
            auto level = generateKind(kind, static_cast<uint64_t>(seed) * multiplier + depth, static_cast<uint8_t>(depth),
                                      placed);
            for (size_t i = 0; i < rules.size(); ++i) {
                if (rules[i].depth != depth || rules[i].seeds != seeds) continue;
                auto const [numerator, denominator] = rules[i].measure(*level, placed);
                totals[i].first += numerator;
                totals[i].second += denominator;
            }
        }
    }
    for (size_t i = 0; i < rules.size(); ++i) {
        MeasuredRule const& rule = rules[i];
        auto const [numerator, denominator] = sums[{rule.depth, rule.seeds}][i];
        double const share = denominator == 0 ? -1.0 : static_cast<double>(numerator) / static_cast<double>(denominator);
        EXPECT_TRUE(denominator > 0 && share >= rule.low && share <= rule.high)
            << rule.rule << " at depth " << int(rule.depth) << ": " << numerator << " / " << denominator << " = " << share
            << ", outside [" << rule.low << ", " << rule.high << "]";
    }
}

using Measure = std::pair<long, long>;
using LevelCount = std::function<long(Level& level, RecordingPopulator& placed)>;
// The share of `part` in `whole`, summed over the levels.
inline auto shareOf(LevelCount part, LevelCount whole) {
    return [=](Level& level, RecordingPopulator& placed) { return Measure{part(level, placed), whole(level, placed)}; };
}
// The levels on which `holds` fails (for bounds 0, 0).
inline auto breaches(std::function<bool(Level& level, RecordingPopulator& placed)> holds) {
    return [=](Level& level, RecordingPopulator& placed) { return Measure{holds(level, placed) ? 0 : 1, 1}; };
}

// Counts on a generated level.
inline long foregroundCells(Level const& level, uint8_t foreground) {
    long n = 0;
    for (auto const& column : level.getTiles())
        for (Tile const& tile : column) n += tile.foreground == foreground;
    return n;
}
inline long backgroundCells(Level const& level, uint8_t background) {
    long n = 0;
    for (auto const& column : level.getTiles())
        for (Tile const& tile : column) n += tile.background == background;
    return n;
}
// Pits of the given kinds that the level's traps did not put down.
inline LevelCount pitsNotTraps(std::vector<uint8_t> kinds) {
    return [kinds = std::move(kinds)](Level& l, RecordingPopulator& p) {
        long n = 0;
        for (uint8_t k : kinds) n += foregroundCells(l, k);
        for (auto const& t : p.traps) n -= std::count(kinds.begin(), kinds.end(), l.getTile(t).foreground);
        return n;
    };
}
inline long itemsPlaced(RecordingPopulator const& placed, ItemID item) {
    return static_cast<long>(std::count_if(placed.items.begin(), placed.items.end(),
                                           [&](auto const& p) { return p.item == item; }));
}
inline long lurkingBones(Level& level, RecordingPopulator const& placed) {
    long n = 0;
    for (auto const& p : placed.bones) n += level.getTile(p).state != 0;
    return n;
}
inline long placedWhere(RecordingPopulator const& placed, std::function<bool(RecordingPopulator::PlacedItem const&)> const& test) {
    return static_cast<long>(std::count_if(placed.items.begin(), placed.items.end(), test));
}
inline long chestsWhere(RecordingPopulator const& placed, std::function<bool(RecordingPopulator::Chest const&)> const& test) {
    return static_cast<long>(std::count_if(placed.chests.begin(), placed.chests.end(), test));
}
// Of the monsters placed one by one (spawnMonster with a kind), how many satisfy `test`.
inline long singleSpawnsWhere(RecordingPopulator const& placed, std::function<bool(Creatures::MonsterID::Enum)> const& test) {
    return static_cast<long>(std::count_if(placed.monsterKinds.begin(), placed.monsterKinds.end(), test));
}
// Of the monsters the level spawned at random, how many satisfy `test`.
inline long randomSpawnsWhere(RecordingPopulator const& placed,
                              std::function<bool(Creatures::MonsterID::Enum)> const& test) {
    return static_cast<long>(std::count_if(placed.randomSpawns.begin(), placed.randomSpawns.end(),
                                           [&](auto const& s) { return s.id && test(*s.id); }));
}
// Whether the monster stands in the random list.
inline bool inMonsterList(Creatures::MonsterID::Enum id, uint8_t list) {
    auto const& members = Creatures::RandomMonsterLists[list];
    return std::find(members.begin(), members.end(), static_cast<uint16_t>(id)) != members.end();
}
inline int monsterLevel(Creatures::MonsterID::Enum id) { return Creatures::MonsterProfile::get(id).getLevel(); }

// What the dead ends of a cavern of fire or ice got, one thing each: coins,
// chests, boulders, crystals (less the side / 10 laid on the open floor) and
// scrolls, and all of them.
struct CavernDeadEnds {
    LevelCount coins, chests, boulders, crystals, scrolls, all;
};
inline CavernDeadEnds cavernDeadEnds() {
    CavernDeadEnds ends;
    ends.coins = [](Level&, RecordingPopulator& p) { return itemsPlaced(p, 0); };
    ends.chests = [](Level&, RecordingPopulator& p) { return long(p.chests.size()); };
    ends.boulders = [](Level& l, RecordingPopulator&) { return foregroundCells(l, fg::BOULDER); };
    ends.crystals = [](Level& l, RecordingPopulator& p) { return itemsPlaced(p, ItemKind::CRYSTAL_BLUE) - l.getSize() / 10; };
    ends.scrolls = [](Level&, RecordingPopulator& p) { return itemsPlaced(p, ItemKind::SPELL_SCROLL); };
    ends.all = [=](Level& l, RecordingPopulator& p) {
        return ends.coins(l, p) + ends.chests(l, p) + ends.boulders(l, p) + ends.crystals(l, p) + ends.scrolls(l, p);
    };
    return ends;
}

// The doors of the toolkit's random door and the walls that could still take
// one, read on the finished level (cells off the outer ring that `skip` does
// not leave out): a door is a closed, secret or magic door, a boulder or a
// closed portcullis open on two opposite sides; a wall is a cell of `isWall`
// without foreground, open on two opposite sides and closed on the other two,
// with no door or boulder beside it. Doors over both reads the door chance a
// little high (a wall beside a door laid after it has dropped out), so a rule
// sets its bounds on what the chance reads, where half or twice the chance
// reads far outside.
struct DoorSites {
    long doors = 0;
    long walls = 0;
};
inline DoorSites doorSites(Level const& level, std::function<bool(Tile const&)> const& isWall,
                           std::function<bool(short, short)> const& skip = {}) {
    DoorSites sites;
    short const size = level.getSize();
    auto isDoor = [](Tile const& t) {
        return t.foreground == fg::CLOSED_DOOR || t.foreground == fg::SECRET_DOOR || t.foreground == fg::MAGIC_DOOR_CLOSED || t.foreground == fg::BOULDER || t.foreground == fg::PORTCULLIS_CLOSED;
    };
    for (short x = 1; x < size - 1; ++x) {
        for (short y = 1; y < size - 1; ++y) {
            if (skip && skip(x, y)) continue;
            Tile const& t = level.getTileXY(x, y);
            Tile const& e = level.getTileXY(x + 1, y);
            Tile const& w = level.getTileXY(x - 1, y);
            Tile const& s = level.getTileXY(x, y + 1);
            Tile const& n = level.getTileXY(x, y - 1);
            bool const across = (e.isWalkable() && w.isWalkable()) != (s.isWalkable() && n.isWalkable());
            if (isDoor(t)) {
                sites.doors += (e.isWalkable() && w.isWalkable()) || (s.isWalkable() && n.isWalkable());
            } else if (t.foreground == fg::EMPTY && isWall(t) && across && !e.isWalkable() + !w.isWalkable() + !s.isWalkable() + !n.isWalkable() == 2 &&
                       !isDoor(e) && !isDoor(w) && !isDoor(s) && !isDoor(n)) {
                ++sites.walls;
            }
        }
    }
    return sites;
}

// Each entry of a kind's fixed monster table comes as often as any other:
// over 300 seeded draws of the kind's pick per entry (seed 77, depths 1 to
// 200 in turn), every entry of `table` is drawn, nothing else is, and each
// entry's share lies within a third of 1 / entries (300 +- 100, six standard
// deviations), which an entry dropped, doubled or weighted by its place
// misses.
inline void expectEvenMonsterShares(uint8_t kind, std::set<int> const& table) {
    loadGenerationTables();
    globalRandom.seed(77);
    auto& generator = LevelGenerator::getGenerator(kind);
    std::map<int, int> drawn;
    int const draws = 300 * static_cast<int>(table.size());
    for (int i = 0; i < draws; ++i) {
        auto const id = generator.randomMonster(static_cast<uint8_t>(1 + i % 200));
        ASSERT_TRUE(id.has_value());
        ++drawn[*id];
    }
    for (auto const& [id, count] : drawn) EXPECT_TRUE(table.contains(id)) << "monster " << id << " is not of the table";
    for (int id : table) {
        EXPECT_GE(drawn[id], 200) << "monster " << id;
        EXPECT_LE(drawn[id], 400) << "monster " << id;
    }
}

}  // namespace vorrak::testing
