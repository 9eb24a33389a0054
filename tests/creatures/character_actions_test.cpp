/*
 * Exercises a hero's steps, attacks, searches, fumbles and turns on a small test level and checks
 * game state as well as presentation. A test arranges tiles, monsters, traits and effects, calls
 * an action on hero, then reads back hero, level() and the recorder shown. Pauses, sounds,
 * messages and sprites pile up in shown until shown.clear(), so counts cover everything since the
 * last clear. The object running supplies the current song and collects hints. Hero, effects and
 * monsters carry over between the phases of one test, so the order of those phases matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "character_fixture.h"
#include "creatures/character_world.h"
#include "engine/random.h"
#include "engine/resource_manager.h"
#include "items/item.h"
#include "items/item_ids.h"
#include "items/item_kinds.h"
#include "engine/sound_ids.h"
#include "support/test_support.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

namespace vorrak::testing {
using vorrak::Creatures::CharacterWorld;
using A = AttributeID;

namespace {

// Starts the hero on tile (10, 10), the position from which the tests reckon their neighbouring
// tiles. The helpers below either change the level or effects, or count what shown has recorded
// since it was last cleared.
class ActionTest : public CharacterTest {
protected:
    // Runs the base set-up before writing through hero. Both the maxima and the current values are
    // set, so costs can be read off a full 30: a plain step leaves 25, one attack's worth of
    // energy is 15.
    void SetUp() override {
        CharacterTest::SetUp();
        hero->baseAttributes[A::MAX_ENERGY] = 30;
        hero->baseAttributes[A::MAX_HEALTH] = 30;
        hero->hitPoints = 30;
        hero->energy = 30;
        // No fumbles unless a test wants them.
        hero->setTrait(TraitID::WEAPON_GRANDMASTER);
    }
    // Takes the first background kind that blocks movement instead of a fixed id, so the tests do
    // not depend on the tile table's numbering. With no such kind it returns 0.
    static uint8_t wallKind() {
        for (auto const& kind : TileKind::backgroundKinds)
            if (kind.getFlags() & TileFlag::BLOCKS_MOVEMENT) return kind.getId();
        return 0;
    }
    // Changes the background only; whatever foreground the tile has stays in place.
    void wall(Position2D<short> p) { level().getTile(p).background = wallKind(); }
    // Matches a substring in the messages recorded since the last clear. Callers pass text keys,
    // which appear in messages only while no language file supplies the real sentence.
    bool logged(std::string const& key) const {
        for (auto const& m : shown.messages)
            if (m.text.find(key) != std::string::npos) return true;
        return false;
    }
    // Counts pauses of exactly this length, which is how the tests recognise an animation: ten of
    // 20 ms are a plain step, ten of 15 ms a hasted step or one strike, and 200 ms follows a kill.
    size_t pauses(int ms) const {
        return size_t(std::count(shown.pauses.begin(), shown.pauses.end(), std::chrono::milliseconds(ms)));
    }
    size_t sounds(SoundID id) const { return size_t(std::count(shown.sounds.begin(), shown.sounds.end(), id)); }
    // An effect with exactly this many turns left.
    void effectFor(SpellID::Enum id, int turns) {
        // The duration is set afterwards through back(), so this relies on addEffect putting the
        // new effect at the end of the list.
        hero->addEffect(id);
        hero->spellEffects.back().setDuration(turns);
    }
};

}  // namespace

// --- Moving ---

TEST_F(ActionTest, AStepAnimatesPlacesAndCosts) {
    // A streak above 0 is needed here, or the check that a step resets it would prove nothing.
    hero->missStreak = 3;
    hero->moveInDirection(Direction::RIGHT);
    EXPECT_EQ(hero->getPosition(), (Position2D<short>{11, 10}));
    EXPECT_EQ(hero->getDrawPosition(), (Position2D<float>{11, 10}));
    // A plain step costs 5: 30 - 5 = 25.
    EXPECT_EQ(hero->energy, 25);
    EXPECT_EQ(hero->getMissStreak(), 0);
    EXPECT_EQ(pauses(20), 10u);
    EXPECT_EQ(hero->getFacing(), Direction(Direction::RIGHT));
    EXPECT_EQ(hero->counters, std::vector<uint8_t>{0}) << "STEPS_TAKEN";
    // Tile (12, 11) touches the new position (11, 10) diagonally but not the old one, so this
    // looks at exploration around the place the hero has reached.
    EXPECT_NE(level().getExplored({12, 11}), 0);

    shown.clear();
    effectFor(SpellID::HASTE, 5);
    hero->moveInDirection(Direction::DOWN);
    // Haste keeps the ten frames of a step and shortens each from 20 to 15 ms.
    EXPECT_EQ(pauses(15), 10u);
}

// Without wrapping, column 1 is as far left as the hero gets: the step to column 0 is refused, yet
// the hero still turns to face that way, free of charge. With wrapping, a step left from column 0
// lands on column 19, the last of a level 20 tiles wide.
TEST_F(ActionTest, EdgesTurnOrWrap) {
    hero->place({1, 10});
    hero->moveInDirection(Direction::LEFT);
    EXPECT_EQ(hero->getPosition(), (Position2D<short>{1, 10}));
    EXPECT_EQ(hero->getFacing(), Direction(Direction::LEFT));
    EXPECT_EQ(hero->energy, 30);

    level().setWrapping(true);
    hero->place({0, 10});
    hero->moveInDirection(Direction::LEFT);
    EXPECT_EQ(hero->getPosition(), (Position2D<short>{19, 10}));
}

// Etherealness is paid for by use: walking into a blocking tile takes one turn off the effect, and
// an effect with one turn left is used up by that step but still carries the hero through.
TEST_F(ActionTest, RefusedEntryCostsNothingButEtherealnessPasses) {
    wall({11, 10});
    hero->moveInDirection(Direction::RIGHT);
    EXPECT_EQ(hero->getPosition(), (Position2D<short>{10, 10}));
    EXPECT_EQ(hero->energy, 30);

    effectFor(SpellID::ETHERALNESS, 3);
    hero->moveInDirection(Direction::RIGHT);
    EXPECT_EQ(hero->getPosition(), (Position2D<short>{11, 10}));
    EXPECT_EQ(hero->getSpellEffectDuration(SpellID::ETHERALNESS), 2);

    hero->spellEffects.back().setDuration(1);
    wall({12, 10});
    hero->moveInDirection(Direction::RIGHT);
    EXPECT_EQ(hero->getPosition(), (Position2D<short>{12, 10}));
    EXPECT_FALSE(hero->hasSpellEffect(SpellID::ETHERALNESS));

    // Two at once: each loses the turn, the one at 1 goes, the other stays
    // behind the effect before it.
    effectFor(SpellID::HASTE, 9);
    effectFor(SpellID::ETHERALNESS, 1);
    effectFor(SpellID::ETHERALNESS, 4);
    wall({13, 10});
    hero->moveInDirection(Direction::RIGHT);
    EXPECT_EQ(hero->getPosition(), (Position2D<short>{13, 10}));
    // The list goes from haste 9, ethereal 1, ethereal 4 to haste 9, ethereal 3. The expiring
    // effect sits directly before the surviving one, so a loop that skipped an entry after erasing
    // would leave 4 instead of 3.
    ASSERT_EQ(hero->spellEffects.size(), 2u);
    EXPECT_EQ(hero->spellEffects[0].getSpellID(), SpellID::HASTE);
    EXPECT_EQ(hero->spellEffects[1].getSpellID(), SpellID::ETHERALNESS);
    EXPECT_EQ(hero->spellEffects[1].getDuration(), 3);
}

TEST_F(ActionTest, AMonsterInTheWayIsAttackedOrSneakedUpon) {
    auto const rat = monsterAt({11, 10});
    // With 500 hit points the rat outlives the strikes, which keeps the pause and the energy rules
    // of a kill out of this test.
    rat->attributes[A::MAX_HEALTH] = 500;
    rat->setHitPoints(500);
    // A stealthy hero who walks into a monster that is not alert makes a sneaking attempt instead
    // of an attack. When it is noticed, the hero stays put and loses the remaining energy.
    hero->addEffect(SpellID::STEALTH);
    hero->moveInDirection(Direction::RIGHT);
    EXPECT_EQ(hero->getPosition(), (Position2D<short>{10, 10})) << "noticed: no step";
    EXPECT_EQ(pauses(15), 0u) << "and no attack";
    EXPECT_EQ(hero->energy, 0);

    hero->energy = 30;
    rat->addEffect(SpellID::STATUS_ALERT);
    hero->moveInDirection(Direction::RIGHT);
    EXPECT_EQ(pauses(15), 10u) << "an alert monster is attacked";
    EXPECT_EQ(hero->energy, 0) << "attacking ends the turn";
}

// The number of strikes in one step is the smaller of two limits: what the ATTACK value grants and
// what the energy allows, energy / 15 + 1. Each strike shows as ten 15 ms pauses, so pauses(15) /
// 10 is the number of strikes.
TEST_F(ActionTest, AttacksPerStepFollowTheEnergyLeft) {
    auto const rat = monsterAt({11, 10});
    rat->attributes[A::MAX_HEALTH] = 500;
    rat->setHitPoints(500);
    hero->baseAttributes[A::ATTACK] = 50;  // 1 + 50 / 25 = 3 attacks
    hero->energy = 20;
    hero->moveInDirection(Direction::RIGHT);
    EXPECT_EQ(pauses(15), 20u) << "20 / 15 + 1 = 2 attacks";

    shown.clear();
    hero->energy = 20;
    // This effect lifts the energy limit, so all 3 attacks granted by ATTACK 50 are made: 3 x 10 =
    // 30 pauses.
    hero->addEffect(SpellID::THOUSAND_BLADES);
    hero->moveInDirection(Direction::RIGHT);
    EXPECT_EQ(pauses(15), 30u);

    // The blade flurry is not held back by the energy either, not even by
    // energy below -14, which leaves a hero in any other stance no attack.
    hero->spellEffects.clear();
    // Integer division truncates towards zero, which is where the bound of -14 comes from: -14 /
    // 15 + 1 = 1 attack, while -20 / 15 + 1 = -1 + 1 = 0. The flurry ignores that limit and makes
    // 3 attacks in both of its rows.
    struct Case {
        CombatStance::Enum stance;
        int energy;
        size_t attacks;
    };
    for (Case c : {Case{CombatStance::BLADE_FLURRY, 20, 3}, Case{CombatStance::BLADE_FLURRY, -20, 3},
                   Case{CombatStance::OFFENSIVE, 20, 2}, Case{CombatStance::OFFENSIVE, -20, 0}}) {
        shown.clear();
        hero->stance = c.stance;
        hero->energy = int16_t(c.energy);
        hero->moveInDirection(Direction::RIGHT);
        EXPECT_EQ(pauses(15), 10 * c.attacks) << "stance " << int(c.stance) << ", energy " << c.energy;
    }
}

// A lunge strikes once more at the creature two tiles on in the direction of
// the step, not at one two tiles behind or aside; without the stance only the
// creature in the way is struck.
TEST_F(ActionTest, TheLungeStrikesTheCreatureTwoTilesOn) {
    // Places a monster with enough hit points to survive both passes below, so that lost hit
    // points show who was struck.
    auto const sturdy = [this](Position2D<short> p) {
        auto const m = monsterAt(p);
        m->attributes[A::MAX_HEALTH] = 500;
        m->setHitPoints(500);
        return m;
    };
    auto const front = sturdy({11, 10});
    auto const beyond = sturdy({12, 10});
    auto const behind = sturdy({8, 10});
    auto const aside = sturdy({10, 12});
    // NONE has to come before LUNGE. Hit points are not restored between the passes, so the
    // creature two tiles on can be checked as unhurt only while no lunge has happened yet.
    for (CombatStance::Enum stance : {CombatStance::NONE, CombatStance::LUNGE}) {
        hero->stance = stance;
        // Ten steps per stance give the strikes repeated chances to land, since a single one may
        // miss.
        for (int i = 0; i < 10; ++i) {
            // Setting the energy to 0 before each step gives 0 / 15 + 1 = 1 attack.
            hero->energy = 0;  // one attack a step
            hero->moveInDirection(Direction::RIGHT);
        }
        bool const lunging = stance == CombatStance::LUNGE;
        EXPECT_EQ(beyond->getHitPoints() < 500, lunging) << "stance " << int(stance);
        EXPECT_EQ(behind->getHitPoints(), 500);
        EXPECT_EQ(aside->getHitPoints(), 500);
    }
    EXPECT_LT(front->getHitPoints(), 500);
}

// The trait alone is not enough: with one enemy nearby the step is an ordinary strike without the
// whirlwind sound. A second enemy, even behind the hero, turns the same step into a whirlwind that
// strikes both.
TEST_F(ActionTest, WhirlwindStrikesAllAroundOnlyAmongSeveralEnemies) {
    hero->setTrait(TraitID::WHIRLWIND_ATTACK);
    auto const front = monsterAt({11, 10});
    front->attributes[A::MAX_HEALTH] = 500;
    front->setHitPoints(500);
    hero->moveInDirection(Direction::RIGHT);
    EXPECT_EQ(pauses(15), 10u) << "one enemy: one strike";
    EXPECT_EQ(sounds(SOUND_WHIRLWIND_ATTACK), 0u);

    auto const behind = monsterAt({9, 10});
    behind->attributes[A::MAX_HEALTH] = 500;
    behind->setHitPoints(500);
    shown.clear();
    hero->energy = 30;
    hero->moveInDirection(Direction::RIGHT);
    EXPECT_EQ(sounds(SOUND_WHIRLWIND_ATTACK), 1u);
    // Two creatures struck at ten pauses each give 20, although the hero makes a single attack and
    // the sound plays once.
    EXPECT_EQ(pauses(15), 20u) << "both sides struck in the one attack";
}

// A kill pauses, drops the keys queued meanwhile, and with STEP_UP keeps the
// energy left (above 0) for another action; without the trait, the kill or the
// energy the turn ends.
TEST_F(ActionTest, AKillPausesDropsTheQueuedKeysAndStepUpKeepsTheTurn) {
    // Replaces the installed world to count calls to clearInputQueue. The count is read from this
    // same local object, which is why its address is installed.
    struct Clears : vorrak::Creatures::QuietCharacterWorld {
        void clearInputQueue() override { ++clears; }
        int clears = 0;
    } world;
    CharacterWorld::install(&world);
    hero->addEffect(SpellID::AGILE, {{A::MELEE_HIT_CHANCE, 200}});  // every strike hits
    struct Case {
        bool stepUp, kill;
        int energy, energyAfter;
    };
    // The columns are trait, kill, energy before and energy after. One attack costs 15, so 30
    // leaves 15 and 16 leaves 1, both above 0 and kept. From 10 the result would be -5, so the
    // turn ends at 0, as it does when the trait or the kill is lacking.
    for (Case const c : {Case{true, true, 30, 15}, Case{true, true, 16, 1}, Case{true, true, 10, 0},
                         Case{false, true, 30, 0}, Case{true, false, 30, 0}}) {
        SCOPED_TRACE(std::string(c.stepUp ? "step up" : "no step up") + (c.kill ? ", a kill" : ", no kill") +
                     ", energy " + std::to_string(c.energy));
        shown.clear();
        world.clears = 0;
        hero->traitLevels[TraitID::STEP_UP] = c.stepUp ? 1 : 0;
        // Each case needs its own rat, because the hit points decide whether the sure hit kills: 1
        // dies, 500 survives.
        auto const rat = monsterAt({11, 10});
        rat->setHitPoints(c.kill ? 1 : 500);
        hero->energy = int16_t(c.energy);
        hero->moveInDirection(Direction::RIGHT);
        ASSERT_EQ(rat->isAlive(), !c.kill);
        EXPECT_EQ(hero->energy, c.energyAfter);
        EXPECT_EQ(pauses(200), c.kill ? 1u : 0u);
        EXPECT_EQ(world.clears, c.kill ? 1 : 0);
        // Clears tile (11, 10) for the next case's rat, whether this one died or survived.
        level().removeMonster(*rat);
    }
    CharacterWorld::install(nullptr);
}

TEST_F(ActionTest, BumpingIntoTheInvisible) {
    auto const ghost = monsterAt({11, 10});
    ghost->traits = {TraitID::MONSTER_INVISIBLE};
    hero->moveInDirection(Direction::RIGHT);
    EXPECT_TRUE(logged("CREATURE_BUMPED_INVISIBLE"));
    EXPECT_TRUE(ghost->hasSpellEffect(SpellID::STATUS_REVEALED));
    // A second monster given the effect for three turns serves as the yardstick. Comparing the two
    // durations keeps the test independent of how addSpellEffect stores the number 3.
    auto const threeTurns = std::make_shared<TestMonster>();
    threeTurns->addSpellEffect(SpellID::STATUS_REVEALED, 3, true, {});
    EXPECT_EQ(ghost->getSpellEffectDuration(SpellID::STATUS_REVEALED),
              threeTurns->getSpellEffectDuration(SpellID::STATUS_REVEALED))
        << "revealed for three turns";
    // Bumping into an unseen monster uses up the turn without a step or a strike.
    EXPECT_EQ(hero->energy, 0);
    EXPECT_EQ(hero->getPosition(), (Position2D<short>{10, 10}));

    auto const other = monsterAt({10, 11});
    other->traits = {TraitID::MONSTER_INVISIBLE};
    hero->energy = 30;
    hero->setTrait(TraitID::DANGER_SENSE);
    hero->moveInDirection(Direction::DOWN);
    EXPECT_EQ(hero->energy, 30) << "danger sense keeps the turn";
    // shown has not been cleared since the start, so the count covers both bumps: together they
    // make exactly one 200 ms pause.
    EXPECT_EQ(pauses(200), 1u);

    // Revealed by the bump, the first is struck like any monster; so is an
    // unrevealed one that the hero sees through VIEW_INVISIBLE.
    ghost->attributes[A::MAX_HEALTH] = 500;
    ghost->setHitPoints(500);
    shown.clear();
    // The energy is still 30 because danger sense kept the turn. The ghost still has its invisible
    // trait; the revealed status alone makes it a normal target.
    hero->moveInDirection(Direction::RIGHT);
    EXPECT_FALSE(logged("CREATURE_BUMPED_INVISIBLE")) << "a revealed monster is not bumped into";
    EXPECT_EQ(pauses(15), 10u) << "it is attacked";
    auto const unseen = monsterAt({9, 10});
    unseen->traits = {TraitID::MONSTER_INVISIBLE};
    unseen->attributes[A::MAX_HEALTH] = 500;
    unseen->setHitPoints(500);
    // Here the monster itself stays unrevealed and the hero's own effect makes the difference, the
    // other way for an invisible monster to be attacked at once.
    hero->addEffect(SpellID::VIEW_INVISIBLE);
    shown.clear();
    hero->energy = 30;
    hero->moveInDirection(Direction::LEFT);
    EXPECT_FALSE(logged("CREATURE_BUMPED_INVISIBLE")) << "the hero sees it";
    EXPECT_EQ(pauses(15), 10u) << "it is attacked";
}

// The rows pin down the order of the arithmetic. The cost is 5, or 10 when crippled; PATHFINDER
// takes off 2; the broomstick halves last and drops the fraction. So crippled, pathfinding and
// flying gives (10 - 2) / 2 = 4, and 3 / 2 gives 1. Halving before the deduction would make that
// last one 0.
TEST_F(ActionTest, MoveEnergyCosts) {
    struct Case {
        std::vector<TraitID::Enum> traits;
        bool broomstick;
        int expected;
    };
    for (auto const& c : {Case{{}, false, 5}, Case{{TraitID::PATHFINDER}, false, 3}, Case{{TraitID::CRIPPLED}, false, 10},
                          Case{{TraitID::CRIPPLED, TraitID::PATHFINDER}, false, 8}, Case{{}, true, 2},
                          Case{{TraitID::PATHFINDER}, true, 1}, Case{{TraitID::CRIPPLED, TraitID::PATHFINDER}, true, 4}}) {
        // A fresh character per row keeps the traits and effects of earlier rows from adding up.
        TestCharacter character;
        for (auto t : c.traits) character.setTrait(t);
        if (c.broomstick) character.addEffect(SpellID::BROOMSTICK);
        EXPECT_EQ(character.getMoveEnergyCost(), c.expected);
    }
}

TEST_F(ActionTest, AWalledInCharacterIsHurtAndMovedToSafety) {
    level().getEntrance() = {3, 3};
    // Blocking the four orthogonal neighbours is enough to count as walled in; the diagonal tiles
    // are left as they were.
    for (Position2D<short> p : {Position2D<short>{9, 10}, {11, 10}, {10, 9}, {10, 11}}) wall(p);
    effectFor(SpellID::ETHERALNESS, 5);
    hero->fixStuckPosition();
    EXPECT_EQ(hero->getPosition(), (Position2D<short>{10, 10})) << "etherealness needs no rescue";
    // The old effect must go before the next check, or it would excuse the hero from the rescue by
    // itself.
    hero->spellEffects.clear();
    effectFor(SpellID::STATUS_SPIRITWALKING, 5);
    hero->fixStuckPosition();
    EXPECT_EQ(hero->getPosition(), (Position2D<short>{10, 10})) << "nor does a spirit walk";
    hero->spellEffects.clear();
    hero->fixStuckPosition();
    // With no effect left the hero is taken to the level's entrance, which was moved to (3, 3)
    // above so that the destination can be recognised.
    EXPECT_EQ(hero->getPosition(), (Position2D<short>{3, 3}));
    // Integer division makes 1 / 5 zero, so the damage is 2 and 30 - 2 = 28.
    EXPECT_EQ(hero->getHitPoints(), 28) << "level 1: 1 / 5 + 2 true damage";
    EXPECT_EQ(shown.particleWaits, 1u);
    EXPECT_EQ(sounds(SOUND_FALL), 1u);
}

// --- Searching and fumbling ---

TEST_F(ActionTest, TrapsAreFoundWithinReach) {
    // The three traps lie 1, 2 and 6 tiles from the hero, one for each search range tried below.
    level().getTile({11, 10}).foreground = fg::TRAP_AXE;
    level().getTile({12, 12}).foreground = fg::TRAP_SPEAR;
    level().getTile({16, 10}).foreground = fg::TRAP_DART;
    // The effect is only a carrier here: what counts is the attribute map passed with it. Other
    // tests use AGILE the same way for hit chance, secrets and attack.
    hero->addEffect(SpellID::AGILE, {{A::FIND_TRAPS, -20}});
    hero->searchForTraps();
    EXPECT_EQ(level().getTile({11, 10}).state, 0) << "FIND_TRAPS 0 finds nothing";

    hero->spellEffects.clear();
    hero->addEffect(SpellID::AGILE, {{A::FIND_TRAPS, 80}});
    hero->setTrait(TraitID::TRAP_EXPERTISE);
    hero->searchForTraps();
    EXPECT_NE(level().getTile({11, 10}).state, 0);
    EXPECT_NE(level().getTile({12, 12}).state, 0) << "two tiles away with trap expertise";
    EXPECT_EQ(level().getTile({16, 10}).state, 0);
    // Two traps are found in this search, yet the sound plays once: it belongs to the search, not
    // to each find.
    EXPECT_EQ(sounds(SOUND_EVASION), 1u);
    EXPECT_EQ(pauses(250), 1u) << "the trap next to the character pauses";

    // Trap expertise is still set, so both extensions apply and the search reaches 6 tiles each
    // way: 6 + 1 + 6 = 13 across, just enough for column 16.
    effectFor(SpellID::REVEAL_TRAPS, 5);
    shown.clear();
    hero->searchForTraps();
    EXPECT_NE(level().getTile({16, 10}).state, 0) << "13 x 13 with both";
    EXPECT_EQ(pauses(250), 0u);
}

TEST_F(ActionTest, TheTrapSearchReachesOneTwoFiveOrSixTiles) {
    // A sure finder: the trap at the reach is found, the one beyond it not.
    struct Case {
        bool revealing;
        bool expert;
        short reach;
    };
    for (Case c : {Case{false, false, 1}, Case{false, true, 2}, Case{true, false, 5}, Case{true, true, 6}}) {
        // Wipes the row before each case, since traps and found states from a shorter reach would
        // otherwise be mistaken for new results. Columns 11 to 18 cover the farthest trap, at 10 +
        // 6 + 1 = 17.
        for (short x = 11; x <= 18; ++x) {
            Tile& t = level().getTile({x, 10});
            t.foreground = fg::EMPTY;
            t.state = 0;
            t.data1 = 0;
        }
        short const at = static_cast<short>(10 + c.reach);
        level().getTile({at, 10}).foreground = fg::TRAP_AXE;
        level().getTile({static_cast<short>(at + 1), 10}).foreground = fg::TRAP_AXE;
        // Drops a REVEAL_TRAPS left by an earlier case, which would stretch the reach. The finding
        // bonus goes with it and is therefore added again.
        hero->spellEffects.clear();
        hero->addEffect(SpellID::AGILE, {{A::FIND_TRAPS, 200}});
        if (c.revealing) effectFor(SpellID::REVEAL_TRAPS, 5);
        hero->setTrait(TraitID::TRAP_EXPERTISE, c.expert ? 1 : 0);
        hero->searchForTraps();
        EXPECT_NE(level().getTile({at, 10}).state, 0) << "reach " << c.reach;
        EXPECT_EQ(level().getTile({static_cast<short>(at + 1), 10}).state, 0) << "reach " << c.reach;
    }
}

// A found hidden pit shows its visible twin and the line names that twin; a
// found trap is named when the finder knows its lore, else "Unknown trap", and
// a later search by one who has learnt the lore names it without a word.
TEST_F(ActionTest, FoundPitsShowTheirTwinAndFoundTrapsAreNamedByLore) {
    vorrak::testing::LogCapture quiet;
    auto const texts = std::filesystem::path(VORRAK_SOURCE_DIR) / "data/languages/english";
    // The real English texts are needed because whole sentences are compared below: one file for
    // the message, one for the tile names put into it.
    ResourceManager::loadLanguageFile(texts / "language.txt");
    ResourceManager::loadLanguageFile(texts / "tiles.txt");
    hero->addEffect(SpellID::AGILE, {{A::FIND_TRAPS, 200}});
    struct Pit {
        uint8_t hidden, shown;
        char const* name;
    };
    // Each pit is put on the same tile, replacing the visible twin found in the round before, so
    // each search has exactly one thing to find and one message to write.
    for (Pit const& pit : {Pit{fg::PIT_FLAMES_HIDDEN, fg::PIT_FLAMES, "Fire Pit"},
                           Pit{fg::PIT_POISON_SPIKE_HIDDEN, fg::PIT_POISON_SPIKE, "Pit of Poisoned Spikes"},
                           Pit{fg::PIT_SPIKED_HIDDEN, fg::PIT_SPIKED, "Spiked Pit"},
                           Pit{fg::PIT_HELLFIRE_SPIKES_HIDDEN, fg::PIT_HELLFIRE_SPIKES, "Pit of Burning Spikes"},
                           Pit{fg::PIT_LAVA_HIDDEN, fg::PIT_LAVA, "Lava Pit"},
                           Pit{fg::PIT_ARCANE_POOL_HIDDEN, fg::PIT_ARCANE_POOL, "Arcane Pool"},
                           Pit{fg::PIT_POISON_POOL_HIDDEN, fg::PIT_POISON_POOL, "Poison Pool"}}) {
        level().getTile({11, 10}).foreground = pit.hidden;
        shown.clear();
        hero->searchForTraps();
        EXPECT_EQ(level().getTile({11, 10}).foreground, pit.shown) << pit.name;
        ASSERT_EQ(shown.messages.size(), 1u) << pit.name;
        EXPECT_EQ(shown.messages[0].text, std::string("You discover a trap: ") + pit.name + ".");
        EXPECT_EQ(sounds(SOUND_EVASION), 1u);
    }

    level().getTile({11, 10}).foreground = fg::EMPTY;
    // state tells whether the trap has been found and data1 whether it has been identified. The
    // reference lets the test follow and reset both on the same tile.
    Tile& trap = level().getTile({9, 10});
    trap.foreground = fg::TRAP_AXE;
    shown.clear();
    hero->searchForTraps();
    ASSERT_EQ(shown.messages.size(), 1u);
    EXPECT_EQ(shown.messages[0].text, "You discover a trap: Unknown trap.");
    EXPECT_EQ(trap.data1, 0);

    // The trap is already found but unidentified. Learning its lore changes nothing until the next
    // search, which sets data1 without a message or sound because nothing new is discovered.
    hero->perks.insert(PerkID::MECHANICAL_TRAPS);
    shown.clear();
    hero->searchForTraps();
    EXPECT_EQ(trap.data1, 1) << "identified on the next search";
    EXPECT_TRUE(shown.messages.empty());
    EXPECT_EQ(sounds(SOUND_EVASION), 0u);

    // Both fields are reset so that the trap counts as undiscovered again, this time for a finder
    // who can name it at once.
    trap.state = 0;
    trap.data1 = 0;
    shown.clear();
    hero->searchForTraps();
    ASSERT_EQ(shown.messages.size(), 1u);
    EXPECT_EQ(shown.messages[0].text, "You discover a trap: Axe Trap.");
    EXPECT_EQ(pauses(250), 1u) << "found beside the hero";

    // A trap found on a diagonal is two steps away: the search does not pause.
    trap.foreground = fg::EMPTY;
    level().getTile({11, 11}).foreground = fg::TRAP_AXE;
    shown.clear();
    hero->searchForTraps();
    EXPECT_NE(level().getTile({11, 11}).state, 0);
    EXPECT_EQ(sounds(SOUND_EVASION), 1u);
    EXPECT_EQ(pauses(250), 0u);
    // Unloads the texts so that later tests see the bare keys again, which logged() looks for.
    ResourceManager::cleanUpTexts();
}

// An unexplored room beside the hero, or under it, brings up its hint.
TEST_F(ActionTest, AnUnexploredRoomBesideTheHeroBringsUpItsHint) {
    level().getTile({10, 12}).background = vorrak::level::tiles::bg::UNKNOWN_ROOM;
    hero->searchForSecrets();
    EXPECT_TRUE(running.hints.empty()) << "two tiles away";
    level().getTile({10, 11}).background = vorrak::level::tiles::bg::UNKNOWN_ROOM;
    hero->searchForSecrets();
    // The hints accumulate, and the list was empty after the search with the room two tiles away,
    // so this single entry comes from the search with a room directly below the hero.
    EXPECT_EQ(running.hints, std::vector<uint8_t>{9});
}

// The two kinds of secret record their discovery in opposite ways: a secret door loses its
// CONCEALED bit, while buried treasure has its state set to 1. Both kinds add counter 12, hence
// two entries, and both marks keep a later search from counting the find again.
TEST_F(ActionTest, SecretsDoorsAndTreasure) {
    level().getTile({11, 10}).foreground = fg::SECRET_DOOR;
    level().getTile({11, 10}).state = TileState::CONCEALED;
    level().getTile({10, 10}).foreground = fg::HIDDEN_TREASURE;
    hero->addEffect(SpellID::AGILE, {{A::FIND_SECRETS, 100}});
    hero->searchForSecrets();
    EXPECT_EQ(level().getTile({11, 10}).state & TileState::CONCEALED, 0);
    EXPECT_EQ(level().getTile({10, 10}).state, 1) << "treasure under the character's own tile";
    EXPECT_TRUE(logged("CHARACTER_FINDS_SECRET_DOOR"));
    EXPECT_TRUE(logged("CHARACTER_FINDS_BURIED_TREASURE"));
    EXPECT_EQ(hero->counters, (std::vector<uint8_t>{12, 12}));
    // Found is found: neither is found again.
    hero->searchForSecrets();
    EXPECT_EQ(hero->counters, (std::vector<uint8_t>{12, 12}));
}

TEST_F(ActionTest, GodOfSecretsSparesMagicForTheMagicless) {
    hero->setTrait(TraitID::GOD_OF_SECRETS);
    hero->setTrait(TraitID::NO_MAGIC);
    hero->addEffect(SpellID::AGILE, {{A::FIND_SECRETS, 100}});
    // A copy taken before any find, so that gains can be measured as differences.
    auto const before = hero->baseAttributes;
    for (int i = 0; i < 40; ++i) {
        // Hiding the wall again each round makes each of the 40 searches find something; a wall
        // already revealed would give no further point.
        level().getTile({11, 10}).foreground = fg::ILLUSIONARY_WALL;
        level().getTile({11, 10}).state = TileState::CONCEALED;
        hero->searchForSecrets();
    }
    EXPECT_EQ(hero->baseAttributes[A::SPELL_POWER], before[A::SPELL_POWER]);
    EXPECT_EQ(hero->baseAttributes[A::MAX_MANA], before[A::MAX_MANA]);
    int gained = 0;
    for (int i = 0; i < 9; ++i) gained += hero->baseAttributes[i] - before[i];
    // Forty finds give forty points although spell power and mana stand still: a hero without
    // magic has the points go to the other attributes instead of losing them.
    EXPECT_EQ(gained, 40);
    EXPECT_TRUE(logged("CHARACTER_FINDS_ILLUSION_WALL"));
}

// A hero with magic may gain any of the nine primary attributes, spell power
// and mana among them, one point a find, told in cyan with the level-up sound.
TEST_F(ActionTest, GodOfSecretsRaisesAnyOfTheNineForAHeroWithMagic) {
    hero->setTrait(TraitID::GOD_OF_SECRETS);
    hero->addEffect(SpellID::AGILE, {{A::FIND_SECRETS, 100}});
    auto const before = hero->baseAttributes;
    // Ninety finds average ten per attribute. If the draw is even, a given attribute is missed
    // altogether with odds of (8/9)^90, about 1 in 40,000, so expecting each of them to rise is
    // reasonable.
    int const finds = 90;
    for (int i = 0; i < finds; ++i) {
        level().getTile({11, 10}).foreground = fg::SECRET_DOOR;
        level().getTile({11, 10}).state = TileState::CONCEALED;
        hero->searchForSecrets();
    }
    int gained = 0;
    for (int i = 0; i < 9; ++i) {
        EXPECT_GT(hero->baseAttributes[i], before[i]) << attributeIDNames[i];
        gained += hero->baseAttributes[i] - before[i];
    }
    EXPECT_EQ(gained, finds);
    EXPECT_EQ(sounds(SOUND_LEVEL_UP), size_t(finds));
    // Key and colour must match in the same message, so a bonus told in another colour would not
    // be counted.
    size_t told = 0;
    for (auto const& m : shown.messages)
        told += m.text.find("GOD_OF_SECRETS_BONUS") != std::string::npos &&
                m.colour == vorrak::graphics::Colour{0, 255, 255};
    EXPECT_EQ(told, size_t(finds));
}

TEST_F(ActionTest, FumblesFollowAttackLuckAndClumsiness) {
    // The fixture grants this trait to rule out fumbles; level 0 takes it away again.
    hero->setTrait(TraitID::WEAPON_GRANDMASTER, 0);
    // The odds come to 5 - (60 x 0.05 + 100 x 0.02) = 0 per cent, so attack and luck together
    // cancel the risk.
    hero->baseAttributes[A::ATTACK] = 60;
    hero->baseAttributes[A::LUCK] = 100;
    int fumbles = 0;
    for (int i = 0; i < 300; ++i) fumbles += hero->fumble();
    EXPECT_EQ(fumbles, 0);

    hero->baseAttributes[A::ATTACK] = 0;
    hero->baseAttributes[A::LUCK] = 0;
    hero->setTrait(TraitID::CLUMSY);
    for (int i = 0; i < 300; ++i) fumbles += hero->fumble();
    // With both values at 0, clumsiness doubles 5 per cent to 10, about 30 fumbles in 300. The
    // bounds are wide because the draws are random.
    EXPECT_GT(fumbles, 10) << "10 per cent";
    EXPECT_LT(fumbles, 60);
    EXPECT_EQ(sounds(SOUND_OW), size_t(fumbles));
    EXPECT_EQ(pauses(100), size_t(fumbles) * 5);
    // The shake moves the drawn position during its five 100 ms pauses and must put it back
    // exactly on the tile.
    EXPECT_EQ(hero->getDrawPosition(), (Position2D<float>{10, 10}));

    hero->setTrait(TraitID::WEAPON_GRANDMASTER);
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(hero->fumble());
}

// A hero fumbles when a uniform draw times 100 is at or below
// 5 - (ATTACK x 0.05 + LUCK x 0.02), twice that when clumsy; a master of the
// wielded weapon's class (sword, axe, blunt, polearm) never does. The draws
// are replayed from one seed: each fumble shakes the hero with 10 more.
TEST_F(ActionTest, FumbleOddsAndTheMastersOfEachWeaponClass) {
    // The item kinds have to be set up before the weapons below are built from their ids.
    initializeItems();
    hero->setTrait(TraitID::WEAPON_GRANDMASTER, 0);
    using T = TraitID;
    struct Case {
        int attack, luck;
        bool clumsy;
        ItemID weapon;  // 0: none
        T::Enum master;
        float threshold;  // below 0: never
    };
    // The end marker equals none of the four master traits, so in the loop below it switches all
    // of them off.
    auto const none = T::NR_OF_PLAYER_TRAITS;
    // Worked for ATTACK 20 and LUCK 50: 5 - (1 + 1) = 3, doubled to 6 when clumsy. The last two
    // rows pair a weapon with a master trait that does not cover it, so the clumsy 10 per cent
    // stays.
    Case const cases[] = {
        {0, 0, false, 0, none, 5.0f},
        {0, 0, true, 0, none, 10.0f},
        {20, 50, false, 0, none, 3.0f},
        {20, 50, true, 0, none, 6.0f},
        {0, 0, true, ItemKind::WEAPON_DAGGER, T::SWORD_MASTER, -1.0f},
        {0, 0, true, ItemKind::WEAPON_BROAD_AXE_MUNDANE, T::AXE_MASTER, -1.0f},
        {0, 0, true, ItemKind::WEAPON_MORNINGSTAR_MUNDANE, T::BLUNT_MASTER, -1.0f},
        {0, 0, true, ItemKind::WEAPON_HALBRED_MUNDANE, T::POLEARM_MASTER, -1.0f},
        {0, 0, true, ItemKind::WEAPON_DAGGER, T::AXE_MASTER, 10.0f},
        {0, 0, true, ItemKind::WEAPON_WHIP_MUNDANE, T::SWORD_MASTER, 10.0f},
    };
    for (Case const& c : cases) {
        hero->baseAttributes[A::ATTACK] = int16_t(c.attack);
        hero->baseAttributes[A::LUCK] = int16_t(c.luck);
        hero->setTrait(T::CLUMSY, c.clumsy ? 1 : 0);
        for (T::Enum m : {T::SWORD_MASTER, T::AXE_MASTER, T::BLUNT_MASTER, T::POLEARM_MASTER})
            hero->setTrait(m, m == c.master ? 1 : 0);
        // Removes the weapon of the previous case, which would otherwise count in a case meant to
        // be fought without one.
        hero->equipment.clear();
        if (c.weapon != 0) hero->equipment[ItemType::MELEE_WEAPON] = std::make_shared<Item>(c.weapon);
        globalRandom.seed(31);
        int expected = 0;
        for (int i = 0; i < 400; ++i) {
            // Replays what fumble() draws: one number per call, plus ten more for a fumble's
            // shake. Leaving out those ten would put the replay out of step after the first
            // fumble. A threshold of -1 is never reached because the draw is not negative.
            if (vorrak::Creatures::uniformReal() * 100.0f > c.threshold) continue;
            ++expected;
            for (int k = 0; k < 10; ++k) vorrak::Creatures::uniformReal();
        }
        // The same seed again, so the hero gets the very numbers that the replay has just used.
        globalRandom.seed(31);
        int fumbles = 0;
        for (int i = 0; i < 400; ++i) fumbles += hero->fumble();
        EXPECT_EQ(fumbles, expected) << "attack " << c.attack << ", luck " << c.luck << (c.clumsy ? ", clumsy" : "")
                                     << ", weapon " << c.weapon;
        // Guards against an empty comparison: at 3 per cent some 12 of the 400 draws should
        // fumble, and 0 == 0 would prove nothing.
        if (c.threshold > 0) {
            EXPECT_GT(expected, 0);
        }
    }
}

TEST_F(ActionTest, AFumbleEndsTheTurnWithoutAnAttack) {
    hero->setTrait(TraitID::WEAPON_GRANDMASTER, 0);
    hero->setTrait(TraitID::CLUMSY);
    hero->addEffect(SpellID::AGILE, {{A::ATTACK, -200}});  // threshold 5 + 10, doubled: always
    auto const rat = monsterAt({11, 10});
    hero->moveInDirection(Direction::RIGHT);
    // A fumble adds to the miss streak, and the absence of 15 ms pauses shows that no strike
    // followed.
    EXPECT_EQ(hero->getMissStreak(), 1);
    EXPECT_EQ(pauses(15), 0u);
    EXPECT_EQ(hero->energy, 0);
}

// --- The turn ---

TEST_F(ActionTest, TurnRefillsEnergyOnlyWhenSpent) {
    hero->energy = 3;
    hero->takeTurn();
    EXPECT_EQ(hero->energy, 3);
    hero->energy = -4;
    hero->takeTurn();
    EXPECT_EQ(hero->energy, 30);
    hero->energy = -4;
    hero->addEffect(SpellID::PETRIFY);
    hero->takeTurn();
    EXPECT_EQ(hero->energy, -4);
    EXPECT_EQ(pauses(1000), 1u);
}

// The curse and the level modifier together take 2 mana a turn: 3 becomes 1, and the next turn
// stops at 0 instead of going below. Over the two turns four hints are raised.
TEST_F(ActionTest, ManaDrainsAndTheChantOfLife) {
    hero->baseAttributes[A::MAX_MANA] = 10;
    hero->mana = 3;
    hero->addEffect(SpellID::CURSE_OF_SETH);
    level().addModifier(11);  // MANA_VOID
    hero->takeTurn();
    EXPECT_EQ(hero->getMana(), 1);
    hero->takeTurn();
    EXPECT_EQ(hero->getMana(), 0);
    EXPECT_EQ(running.hints.size(), 4u);

    hero->hitPoints = 20;
    // The song is set without giving the hero the SPELLSONGS trait, unlike in the tests of the
    // other songs, because this one heals anyone alive.
    running.song = SpellID::CHANT_OF_LIFE;
    hero->takeTurn();
    EXPECT_EQ(hero->getHitPoints(), 21) << "every character, singer or not";
    hero->hitPoints = 0;
    hero->takeTurn();
    EXPECT_EQ(hero->getHitPoints(), 0) << "the chant heals the living only";
}

TEST_F(ActionTest, TheRatCatchersTuneReachesFourTiles) {
    hero->setTrait(TraitID::SPELLSONGS);
    running.song = SpellID::TUNE_OF_THE_RATTENFANGER;
    // Four tiles off in both directions is still within reach, so the range is a square around the
    // singer. The rat at (15, 10) is only one column farther and out of it, and the bat is near
    // enough but of the wrong type.
    auto const nearRat = monsterAt({14, 14});
    nearRat->types = {CreatureType::RODENT};
    auto const farRat = monsterAt({15, 10});
    farRat->types = {CreatureType::RODENT};
    auto const bat = monsterAt({11, 11});
    bat->types = {CreatureType::BAT};
    hero->takeTurn();
    EXPECT_TRUE(nearRat->hasSpellEffect(SpellID::STATUS_CHARMED));
    EXPECT_FALSE(nearRat->isHostile());
    EXPECT_FALSE(farRat->hasSpellEffect(SpellID::STATUS_CHARMED));
    EXPECT_FALSE(bat->hasSpellEffect(SpellID::STATUS_CHARMED));

    // Three tiles left of a singer at the left edge lies a rat across it: out
    // of reach on a level that ends there, within it on one that wraps.
    hero->place({1, 10});
    // On a level 20 columns wide, going left from column 1 to column 18 takes 1 + 20 - 18 = 3
    // steps, against 17 the direct way.
    auto const acrossRat = monsterAt({18, 10});
    acrossRat->types = {CreatureType::RODENT};
    hero->takeTurn();
    EXPECT_FALSE(acrossRat->hasSpellEffect(SpellID::STATUS_CHARMED)) << "the tune does not pass the level's edge";
    level().setWrapping(true);
    hero->takeTurn();
    EXPECT_TRUE(acrossRat->hasSpellEffect(SpellID::STATUS_CHARMED)) << "the tune reaches round a wrapping level";
}

TEST_F(ActionTest, ChronoShieldUndoesTheLastTurnsWounds) {
    effectFor(SpellID::CHRONO_SHIELD, SpellEffect::PERMANENT);
    int restored = 0;
    for (int i = 0; i < 40; ++i) {
        // Both values are set in each round because takeTurn ends by storing the current hit
        // points as last turn's, which would leave no wound to undo.
        hero->hitPointsLastTurn = 30;
        hero->hitPoints = 20;
        hero->takeTurn();
        restored += hero->getHitPoints() == 30;
        EXPECT_EQ(hero->hitPointsLastTurn, hero->hitPoints);
    }
    // Restoring is a matter of chance, so only a broad range is checked over 40 wounded turns.
    EXPECT_GT(restored, 2);
    EXPECT_LT(restored, 25);
    EXPECT_EQ(sounds(SOUND_CHAOS), size_t(restored));
    // Each undoing shows the shield turning at the hero.
    ASSERT_EQ(shown.spawned.size(), size_t(restored));
    for (size_t n = 0; n < shown.spawned.size(); ++n) {
        EXPECT_TRUE(shown.spriteOf(n).ends_with("particles/chrono_shield.png")) << shown.spriteOf(n);
        EXPECT_EQ(shown.spawned[n].position, (Position2D<float>{10, 10}));
        EXPECT_EQ(shown.spawned[n].fadeSpeed, 12);
        EXPECT_FLOAT_EQ(shown.spawned[n].rotationSpeed, 32.0f);
    }

    hero->hitPointsLastTurn = 20;
    hero->hitPoints = 25;
    hero->takeTurn();
    EXPECT_EQ(hero->getHitPoints(), 25) << "a gain is not undone";

    // Only wounds: a turn that left the hit points as they were never calls on the shield.
    shown.clear();
    // Repeated because the shield works by chance: one quiet turn would not show that unchanged
    // hit points never trigger it.
    for (int i = 0; i < 40; ++i) {
        hero->hitPointsLastTurn = 25;
        hero->hitPoints = 25;
        hero->takeTurn();
    }
    EXPECT_EQ(sounds(SOUND_CHAOS), 0u);
}

TEST_F(ActionTest, LullabyAndDirgeSpareWhatTheyCannotReach) {
    hero->setTrait(TraitID::SPELLSONGS);
    running.song = SpellID::ENDLESS_LULLABY;
    auto const wolf = monsterAt({12, 10});
    wolf->types = {CreatureType::ANIMAL};
    auto const skeleton = monsterAt({8, 10});
    skeleton->types = {CreatureType::UNDEAD};
    // Sleep may take several turns to come, so the song gets twenty.
    for (int i = 0; i < 20; ++i) hero->takeTurn();
    EXPECT_TRUE(wolf->hasSpellEffect(SpellID::SLEEP));
    EXPECT_FALSE(skeleton->hasSpellEffect(SpellID::SLEEP));

    running.song = SpellID::DIRGE_OF_DEATH;
    shown.clear();
    // Stops at the wolf's death; the limit of 40 turns keeps the test from running on if the dirge
    // never takes it.
    for (int i = 0; i < 40 && wolf->isAlive(); ++i) hero->takeTurn();
    EXPECT_FALSE(wolf->isAlive());
    EXPECT_TRUE(skeleton->isAlive()) << "the dirge takes animals and humanoids only";
    // The skull rises where the wolf fell, with the withering sound.
    ASSERT_EQ(shown.spawned.size(), 1u);
    EXPECT_TRUE(shown.spriteOf(0).ends_with("particles/skull.png")) << shown.spriteOf(0);
    EXPECT_EQ(shown.spawned[0].position, (Position2D<float>{12, 10}));
    EXPECT_FLOAT_EQ(shown.spawned[0].growth, 0.05f);
    EXPECT_EQ(shown.spawned[0].fadeSpeed, 8);
    EXPECT_EQ(sounds(SOUND_WITHER), 1u);

    // Without the singer's trait the songs do nothing.
    auto const rat = monsterAt({10, 12});
    rat->types = {CreatureType::ANIMAL};
    // The dirge is still playing and the rat is of a type it can kill, so its survival over 40
    // turns rests on the missing trait.
    hero->setTrait(TraitID::SPELLSONGS, 0);
    for (int i = 0; i < 40; ++i) hero->takeTurn();
    EXPECT_TRUE(rat->isAlive());
}

}  // namespace vorrak::testing
