// The level's placing door at the branches where it decides: which chests
// hide a mimic (every kind of chest, armed, and nothing beside the range), an
// arrival whose own cell is the first free one, a monster that died this turn
// and still lies in its cell, and a cell taken while a creature is on its way
// there (a walk's animation, the rift's wait before a monster comes back).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "creatures/monster.h"
#include "game/presentation.h"
#include "support/test_creature.h"
#include "world/level.h"
#include "world/monster_world.h"
#include "world/tile_rules.h"

namespace placing_branches_tests {
namespace {

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;
using vorrak::Creatures::Monster;
using vorrak::Creatures::MonsterID;
using vorrak::testing::CurrentLevel;
using vorrak::testing::FakeMonsterGame;
using Cell = Position2D<short>;

// A quiet presentation that does one thing to the game at its first wait
// (a pause, or the wait for a particle): what happens while a creature is on
// its way.
struct MeddlingPresentation : vorrak::ScopedQuietPresentation {
    std::function<void()> meddle;
    void pause(std::chrono::milliseconds duration) override {
        QuietPresentation::pause(duration);
        once();
    }
    void waitForParticle(std::shared_ptr<::Particle> const& particle) override {
        QuietPresentation::waitForParticle(particle);
        once();
    }
    void once() {
        if (!meddle) return;
        auto const act = std::move(meddle);
        meddle = nullptr;
        act();
    }
};

class PlacingBranches : public ::testing::Test {
protected:
    PlacingBranches() { globalRandom.seed(11); }
    std::shared_ptr<vorrak::testing::TestCreature> hero(Cell p) {
        auto h = std::make_shared<vorrak::testing::TestCreature>();
        h->setHealth(50);
        h->setPosition(p, 1);
        game.characters.push_back(h);
        return h;
    }
    static Level::MonsterPtr at(Level& level, Cell p) {
        return std::as_const(level).getMonsterGrid()[size_t(p.x)][size_t(p.y)];
    }

    MeddlingPresentation shown;
    FakeMonsterGame game;
};

// The search for free floor passes over a tile that hides a creature: each of
// the five kinds of chest armed with a mimic (the kinds at both ends of their
// range too), and no kind beside the range nor a chest without one.
TEST_F(PlacingBranches, EveryKindOfMimicChestIsPassedOver) {
    CurrentLevel deep(12);
    constexpr Cell centre{5, 5}, first{4, 4}, second{4, 5};  // the first two cells of the search
    struct Row {
        uint8_t kind, state;
        bool hides;
    };
    for (Row const row : {Row{fg::GRAVE_DUG, 1, false}, Row{fg::CHEST, 1, true}, Row{fg::BLUE_CHEST_LOCKED, 1, true},
                          Row{fg::BLUE_CHEST_OPEN, 1, true}, Row{fg::GREEN_CHEST_LOCKED, 1, true},
                          Row{fg::GREEN_CHEST_OPEN, 1, true}, Row{fg::STAFF_PIECE, 1, false},
                          Row{fg::CHEST, 0, false}, Row{fg::GREEN_CHEST_OPEN, 0, false}}) {
        SCOPED_TRACE(::testing::Message() << "kind " << int(row.kind) << ", state " << int(row.state));
        Tile& tile = deep->getTile(first);
        tile.foreground = row.kind;
        tile.state = row.state;
        ASSERT_TRUE(tile.isWalkable());
        EXPECT_EQ(deep->nearestFreeCell(centre), row.hides ? second : first);
    }
}

// NEAREST takes the first free cell of the rings round the wanted one, and the
// arriving creature's own cell is free to it: standing there, it stays.
TEST_F(PlacingBranches, ANearestLandingMayBeTheArrivalsOwnCell) {
    CurrentLevel deep(12);
    constexpr Cell wanted{5, 5}, first{4, 4};
    for (Cell const from : {first, Cell{8, 8}}) {
        SCOPED_TRACE(::testing::Message() << "from (" << from.x << ", " << from.y << ")");
        auto const holder = deep->spawnMonsterAt(wanted, MonsterID::KOBOLD, false);
        auto const arrival = deep->spawnMonsterAt(from, MonsterID::KOBOLD, false);
        ASSERT_TRUE(holder && arrival);
        EXPECT_EQ(deep->placeCreature(*arrival, wanted, Level::Landing::NEAREST), std::optional(first));
        EXPECT_EQ(arrival->getPosition(), first);
        EXPECT_EQ(at(*deep, first), arrival);
        EXPECT_EQ(at(*deep, wanted), holder);
        if (from != first) {
            EXPECT_EQ(at(*deep, from), nullptr);
        }
        deep->removeMonster(*holder);
        deep->removeMonster(*arrival);
    }
}

// A monster killed this turn still lies in the grid until the pass clears it:
// only a living one refuses a creature its cell.
TEST_F(PlacingBranches, OnlyALivingMonsterRefusesItsCell) {
    CurrentLevel deep(12);
    constexpr Cell cell{5, 5}, from{8, 8};
    for (bool const living : {true, false}) {
        SCOPED_TRACE(living ? "a living monster" : "a monster killed this turn");
        auto const lying = deep->spawnMonsterAt(cell, MonsterID::KOBOLD, false);
        ASSERT_TRUE(lying);
        if (!living) {
            lying->setHitPoints(0);
            deep->noteMonsterLifeChanged(cell);
        }
        ASSERT_EQ(at(*deep, cell), lying);
        EXPECT_EQ(deep->isHeldByOther(cell), living);
        EXPECT_EQ(deep->nearestFreeCell({6, 6}), std::optional(living ? Cell{5, 6} : cell))
            << "the first cell of the search round (6, 6) is the monster's";
        auto const arrival = deep->spawnMonsterAt(from, MonsterID::KOBOLD, false);
        ASSERT_TRUE(arrival);
        auto const landed = deep->placeCreature(*arrival, cell, Level::Landing::EXACT);
        EXPECT_EQ(landed.has_value(), !living);
        EXPECT_EQ(arrival->getPosition(), living ? from : cell);
        EXPECT_EQ(at(*deep, cell), living ? lying : arrival);
        for (auto const& m : {lying, arrival})
            if (m->getLevelId() == 1 && at(*deep, m->getPosition()) == m) deep->removeMonster(*m);
    }
}

// A walk's callers chose a free cell, but another creature may take it while
// the walk is drawn: the walker then stays, drawn where it stands.
TEST_F(PlacingBranches, AWalkEndsWhereItStartedWhenItsCellIsTakenMeanwhile) {
    CurrentLevel deep(12);
    shown.everythingInView = true;
    constexpr Cell start{3, 5}, goal{6, 5};
    for (bool const taken : {false, true}) {
        SCOPED_TRACE(taken ? "taken during the walk" : "free all along");
        auto const walker = deep->spawnMonsterAt(start, MonsterID::KOBOLD, false);
        ASSERT_TRUE(walker);
        Level::MonsterPtr taker;
        if (taken) shown.meddle = [&] { taker = deep->spawnMonsterAt(goal, MonsterID::GIANT_RAT, false); };
        walker->moveTo(goal);
        ASSERT_FALSE(shown.pauses.empty()) << "the walk was not drawn";
        Cell const end = taken ? start : goal;
        EXPECT_EQ(walker->getPosition(), end);
        EXPECT_EQ(walker->getDrawPosition(), (Position2D<float>{float(end.x), float(end.y)}));
        EXPECT_EQ(at(*deep, end), walker);
        if (taken) {
            ASSERT_TRUE(taker);
            EXPECT_EQ(at(*deep, goal), taker);
            deep->removeMonster(*taker);
        } else {
            EXPECT_EQ(at(*deep, start), nullptr);
        }
        deep->removeMonster(*walker);
        shown.clear();
    }
}

// The rift chooses a free cell beside the hero, then waits for its particle:
// a creature that took the cell in that wait keeps it, and the monster stays
// in the rift.
TEST_F(PlacingBranches, TheRiftKeepsItsMonsterWhenTheCellIsTakenDuringItsWait) {
    CurrentLevel deep(20);
    auto const h = hero({10, 10});
    for (auto [x, y] : {std::pair{11, 10}, {10, 9}, {10, 11}}) deep->getTileXY(x, y).background = bg::BRICKWALL;
    constexpr Cell beside{9, 10};
    auto const banished = std::make_shared<Monster>(MonsterID::KOBOLD);
    for (bool const taken : {false, true}) {
        SCOPED_TRACE(taken ? "taken during the wait" : "free all along");
        game.rift = std::vector<std::shared_ptr<Monster>>(100, banished);  // a certain return
        Level::MonsterPtr taker;
        if (taken) shown.meddle = [&] { taker = deep->spawnMonsterAt(beside, MonsterID::GIANT_RAT, false); };
        deep->returnFromTemporalRift();
        EXPECT_EQ(shown.particleWaits, 1u);
        EXPECT_EQ(game.rift.size(), taken ? 100u : 99u);
        if (taken) {
            ASSERT_TRUE(taker);
            EXPECT_EQ(at(*deep, beside), taker);
            deep->removeMonster(*taker);
        } else {
            EXPECT_EQ(at(*deep, beside), banished);
            deep->removeMonster(*banished);
        }
        shown.clear();
    }
}

}  // namespace
}  // namespace placing_branches_tests
