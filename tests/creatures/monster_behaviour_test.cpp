// A monster's turn: what it notices along its four lines, what it chooses to
// do, fumbles and resistances, the friendly filter, summoning, cloning, leading.
#include <gtest/gtest.h>

#include <algorithm>

#include "ability/spell_profile.h"
#include "creatures/monster.h"
#include "creatures/monster_profile.h"
#include "engine/random.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "support/test_creature.h"
#include "support/test_support.h"
#include "world/monster_world.h"
#include "world/tile_rules.h"

namespace bg = vorrak::level::tiles::bg;

using vorrak::ability::SpellID;
using vorrak::Creatures::Monster;
using vorrak::Creatures::MonsterID;
using vorrak::Creatures::monsterProfiles;
using vorrak::testing::CurrentLevel;
using vorrak::testing::FakeMonsterGame;
using vorrak::testing::TestCreature;
namespace CreatureType = vorrak::Creatures::CreatureType;

namespace {

// The one table row the tests of this fixture rewrite. Monsters are spawned with this id, so what
// a test sets through profile() is what the monster under test acts on.
constexpr MonsterID::Enum SUBJECT = MonsterID::KOBOLD;

// Fixture that lends each test one row of the process-wide monster table: SetUp copies the row and
// strips it to plain values, the tests adjust it through profile(), and TearDown puts the copy
// back so that later tests read the table unchanged.
class behaviour : public ::testing::Test {
protected:
    void SetUp() override {
        // Several tests count random outcomes over hundreds of turns and compare them with bounds.
        // A fixed seed gives every run the same draws, so those counts do not vary from run to
        // run.
        globalRandom.seed(5);
        // The copy has to be taken before the lines below alter the row, otherwise TearDown would
        // restore the altered one.
        saved = monsterProfiles[SUBJECT];
        profile().abilities.clear();
        profile().traits.reset();
        profile().perception = 10;
        profile().maxHealth = 30;
        profile().baseType = CreatureType::HUMANOID;
        profile().subtype = CreatureType::NONE;
    }
    void TearDown() override { monsterProfiles[SUBJECT] = saved; }

    vorrak::Creatures::MonsterProfile::Record& profile() { return monsterProfiles[SUBJECT]; }
    // A subject at (10, 10) that gives itself away (STATUS_REVEALED) whenever it acts.
    std::shared_ptr<Monster> watcher() {
        // Permanent invisibility turns the monster into its own detector: acting while unseen
        // reveals it, and acted() looks for that effect. A monster spawned without it gives
        // acted() nothing to find.
        auto m = level->spawnMonster(10, 10, SUBJECT, false);
        m->addSpellEffect(SpellID::INVISIBILITY, SpellEffect::PERMANENT, false, {});
        return m;
    }
    // The effect outlasts the scan that caused it. A test that has seen the monster act and then
    // expects it to stay idle must remove STATUS_REVEALED before scanning again.
    static bool acted(Monster const& m) { return m.hasSpellEffect(SpellID::STATUS_REVEALED); }
    // Adds a hero to the characters of the fake game, with enough health for the hundreds of
    // attacks and spells some loops provoke. Heroes pile up in the list, so a test that tries
    // several positions must clear it between them.
    std::shared_ptr<TestCreature> hero(short x, short y) {
        auto h = std::make_shared<TestCreature>();
        h->setHealth(30000);
        h->setPosition({x, y}, 1);
        game.characters.push_back(h);
        return h;
    }
    // Compares the whole text, so a message counts only if it consists of exactly the given key.
    size_t count(std::string const& text) const {
        return size_t(std::count_if(shown.messages.begin(), shown.messages.end(),
                                    [&](auto const& m) { return m.text == text; }));
    }
    size_t monsterCount() {
        size_t n = 0;
        for (auto const& column : level->getMonsterGrid())
            for (auto const& m : column) n += m != nullptr;
        // Each occupied cell adds one, as the comparison with null converts to 0 or 1. The subject
        // itself is included, so a level holding only that monster gives 1.
        return n;
    }

    vorrak::ScopedQuietPresentation shown;
    FakeMonsterGame game;
    CurrentLevel level{21};
    vorrak::Creatures::MonsterProfile::Record saved;
};

}  // namespace

// Reach is perception divided by five, rounded down, and counts only for a monster with abilities.
// Perception 9 gives 1 tile and 10 gives 2, so a target at distance 2 is found by the second only;
// 14 still gives 2 and 15 gives 3. Without abilities even perception 40 reaches just the
// neighbouring tile.
TEST_F(behaviour, reachFollowsAbilitiesAndPerception) {
    struct Case {
        std::vector<uint16_t> abilities;
        int perception;
        short distance;
        bool acts;
    };
    Case const cases[] = {
        {{}, 40, 1, true},    // no abilities: only the neighbour
        {{}, 40, 2, false},
        {{SpellID::FIREBALL}, 9, 2, false},
        {{SpellID::FIREBALL}, 10, 2, true},
        {{SpellID::FIREBALL}, 14, 3, false},
        {{SpellID::FIREBALL}, 15, 3, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.abilities.size() << " abilities, perception " << c.perception
                                        << ", distance " << c.distance);
        profile().abilities = c.abilities;
        profile().perception = c.perception;
        auto m = watcher();
        auto h = hero(short(10 + c.distance), 10);
        m->scanForTarget();
        EXPECT_EQ(acted(*m), c.acts);
        // The extra parentheses are needed because the preprocessor would otherwise take the comma
        // inside the braces for one between macro arguments.
        EXPECT_EQ(m->getPosition(), (Position2D<short>{10, 10})) << "monsters never walk to their prey";
        // Both steps make room for the next case: a hero left in the list could be noticed in
        // place of the new one, and the old monster would still stand on the tile where the next
        // is spawned.
        game.characters.clear();
        m->setPosition({0, 0}, 0);
    }
}

TEST_F(behaviour, sightEndsAtWallsButNotAtSkippedCreatures) {
    profile().abilities = {SpellID::FIREBALL};
    profile().perception = 20;  // reach 4
    auto m = watcher();
    auto ghost = hero(11, 10);
    // The spirit walker stands at distance 1, between the monster and the hero at distance 3. The
    // scan has to pass over it and go on along the line; stopping at the first creature would
    // leave the hero unnoticed.
    ghost->setEffects({SpellID::STATUS_SPIRITWALKING});
    hero(13, 10);
    m->scanForTarget();
    EXPECT_TRUE(acted(*m)) << "the spirit walker hides nobody";

    // Without this the effect from the first scan would still be there and the check below would
    // fail even though the wall works.
    m->removeSpellEffect(SpellID::STATUS_REVEALED);
    // Tile 12 lies between the monster at 10 and the hero at 13. The spirit walker at 11 is in
    // front of the wall but is still passed over, so no target remains.
    level->getTileXY(12, 10).background = bg::BRICKWALL;
    m->scanForTarget();
    EXPECT_FALSE(acted(*m));
}

// The monster has no abilities here, so its reach is one tile and the hero stands right on it.
// Distance therefore plays no part, and each result depends only on the effects and on the type of
// the monster.
TEST_F(behaviour, invisibleSneakingAndAnointedTargets) {
    auto m = watcher();
    auto h = hero(10, 11);
    h->setEffects({SpellID::INVISIBILITY});
    m->scanForTarget();
    EXPECT_FALSE(acted(*m)) << "an invisible neighbour goes unseen";
    m->addSpellEffect(SpellID::STATUS_ALERT, 5, false, {});
    m->scanForTarget();
    EXPECT_TRUE(acted(*m)) << "an alert monster feels it next to itself";

    // Undead leave the anointed alone.
    m->removeSpellEffect(SpellID::STATUS_REVEALED);
    h->setEffects({SpellID::UNGUENT_OF_UNDEATH});
    // The type is changed in the table row while the monster already stands on the level. The two
    // scans differ in nothing else, so this works only as long as a scan reads the type from the
    // row.
    profile().baseType = CreatureType::UNDEAD;
    m->scanForTarget();
    EXPECT_FALSE(acted(*m));
    profile().baseType = CreatureType::HUMANOID;
    m->scanForTarget();
    EXPECT_TRUE(acted(*m));
}

// An invisible hero is noticed by an alert monster only right next to it, and
// along the whole reach by one that sees the invisible.
TEST_F(behaviour, anAlertMonsterFeelsAnInvisibleHeroOnlyNextToItself) {
    profile().abilities = {SpellID::FIREBALL};
    profile().perception = 20;  // reach 4
    struct Case {
        bool alert;
        bool seesInvisible;
        short distance;
        bool acts;
    };
    // With a reach of 20 / 5 = 4, the case at distance 4 is the last tile that seeing the
    // invisible covers, and at distance 5 both effects together do not help. Being alert works at
    // distance 1 and already fails at 2.
    for (Case c : {Case{true, false, 1, true}, Case{true, false, 2, false}, Case{false, false, 1, false},
                   Case{false, true, 2, true}, Case{false, true, 4, true}, Case{true, true, 5, false}}) {
        SCOPED_TRACE(testing::Message() << (c.alert ? "alert" : "calm") << (c.seesInvisible ? ", sees the invisible" : "")
                                        << ", distance " << c.distance);
        auto m = watcher();
        if (c.alert) m->addSpellEffect(SpellID::STATUS_ALERT, 5, false, {});
        if (c.seesInvisible) m->addSpellEffect(SpellID::VIEW_INVISIBLE, 5, false, {});
        auto h = hero(10, short(10 + c.distance));
        h->setEffects({SpellID::INVISIBILITY});
        m->scanForTarget();
        EXPECT_EQ(acted(*m), c.acts);
        game.characters.clear();
        m->setPosition({0, 0}, 0);
    }
}

TEST_F(behaviour, anInvisibleMonsterIsRevealedThreeTurnsMoreEachTime) {
    auto m = watcher();
    hero(9, 10);
    m->scanForTarget();
    int const once = m->getSpellEffectDuration(SpellID::STATUS_REVEALED);
    m->scanForTarget();
    // The effect is left in place between the scans, so the second reveal has to add three turns
    // to the running duration. If it only set the duration anew, the value would be the same as
    // after the first scan.
    EXPECT_EQ(m->getSpellEffectDuration(SpellID::STATUS_REVEALED), once + 3);
}

// The argument of chooseAbility tells whether the target is out of arm's reach. With true, picking
// pockets drops out as soon as there is another ability, but is still returned when it is the only
// one.
TEST_F(behaviour, pickingPocketsFromAfarOnlyWithoutAnotherChoice) {
    profile().abilities = {SpellID::PICK_POCKETS};
    auto m = watcher();
    EXPECT_EQ(m->chooseAbility(true), SpellID::PICK_POCKETS);
    profile().abilities = {SpellID::PICK_POCKETS, SpellID::FIREBALL};
    bool pickedNear = false;
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(m->chooseAbility(true), SpellID::FIREBALL);
        // One hit in a hundred draws is enough: the flag only shows that picking pockets remains
        // possible next to the target, not how often it is chosen.
        pickedNear |= m->chooseAbility(false) == SpellID::PICK_POCKETS;
    }
    EXPECT_TRUE(pickedNear);
}

// The hero stands two tiles away, at the edge of the reach of 10 / 5 = 2, where the monster can
// use its ability but cannot strike. That way every scan is an attempt to cast.
TEST_F(behaviour, fumblesFollowTheCastChance) {
    profile().abilities = {SpellID::FIREBALL};
    auto m = watcher();
    hero(12, 10);
    for (int i = 0; i < 200; ++i) m->scanForTarget();
    EXPECT_EQ(count("[CREATURE_FUMBLES_ABILITY]"), 0u) << "a cast chance of 100 never fumbles";

    // The curse lowers the cast chance from 100 to 60, so about 40 in 100 attempts fumble. Over
    // 400 scans that makes 160, and the bounds of 120 and 200 lie some four standard deviations to
    // either side. It is permanent so that it covers all the scans.
    m->addSpellEffect(SpellID::CURSE, SpellEffect::PERMANENT, false, {{AttributeID::SPELL_CAST_CHANCE, -40}});
    for (int i = 0; i < 400; ++i) m->scanForTarget();
    EXPECT_GT(count("[CREATURE_FUMBLES_ABILITY]"), 120u);
    EXPECT_LT(count("[CREATURE_FUMBLES_ABILITY]"), 200u);
}

TEST_F(behaviour, abilitiesNotMeantForMonstersAreRefused) {
    profile().abilities = {SpellID::REPAIR_ITEM};  // aimed at an item
    auto m = watcher();
    hero(12, 10);
    // The capture has to exist before the scan, since the warning is logged during it.
    vorrak::testing::LogCapture log;
    m->scanForTarget();
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "An monster (" + m->getName() + ") tried to use an ability (" +
                                                    vorrak::ability::SpellProfile::getSpellProfile(SpellID::REPAIR_ITEM)
                                                        ->getName() +
                                                    ") not intended for monsters"));
    // The refusal must come before the use is announced, or players would read of an ability that
    // never took place.
    EXPECT_EQ(count("[CREATURE_USES_ABILITY]"), 0u);
}

// The bounds of 60 and 140 centre on 100 absorbed spells, a quarter of the 400 scans.
TEST_F(behaviour, goblinLoreResistsGoblinMagic) {
    profile().abilities = {SpellID::ARCANE_BOLT};  // an enemy spell
    profile().baseType = CreatureType::GOBLINOID;
    auto m = watcher();
    auto h = hero(12, 10);
    h->perks.insert(PerkID::GOBLIN_SHAMANISM);
    for (int i = 0; i < 400; ++i) m->scanForTarget();
    auto const absorbed = size_t(std::count(shown.sounds.begin(), shown.sounds.end(), SOUND_ABSORB));
    EXPECT_GT(absorbed, 60u);
    EXPECT_LT(absorbed, 140u);

    // Drops the sounds recorded so far, so that the count below covers only the second loop. The
    // hero keeps the perk; only the type of the caster changes.
    shown.clear();
    profile().baseType = CreatureType::HUMANOID;
    for (int i = 0; i < 100; ++i) m->scanForTarget();
    EXPECT_EQ(std::count(shown.sounds.begin(), shown.sounds.end(), SOUND_ABSORB), 0) << "only goblins' magic";
}

// The tested function answers true when a candidate must be rejected. The ally stands four tiles
// down a clear line, while the other goblin is just as far away but has a wall between at (12,
// 10), so only the path tells them apart.
TEST_F(behaviour, friendlyCandidates) {
    auto m = watcher();
    auto ally = level->spawnMonster(10, 14, MonsterID::GOBLINPEON, false);
    auto walledOff = level->spawnMonster(14, 10, MonsterID::GOBLINPEON, false);
    level->getTileXY(12, 10).background = bg::BRICKWALL;
    auto h = hero(10, 7);
    EXPECT_TRUE(m->isUnsuitableFriendlyTarget(*h, SpellID::HEAL_WOUNDS)) << "the other side";
    EXPECT_TRUE(m->isUnsuitableFriendlyTarget(*walledOff, SpellID::MAGE_ARMOUR)) << "no straight path";
    EXPECT_FALSE(m->isUnsuitableFriendlyTarget(*ally, SpellID::MAGE_ARMOUR));
    EXPECT_TRUE(m->isUnsuitableFriendlyTarget(*m, SpellID::HEAL_WOUNDS)) << "at full health";
    EXPECT_FALSE(m->isUnsuitableFriendlyTarget(*m, SpellID::MAGE_ARMOUR)) << "itself, for anything else";
    // With 5 of 30 hit points the monster now needs the heal, and the same question that was
    // answered with a rejection above is answered the other way.
    m->setHitPoints(5);
    EXPECT_FALSE(m->isUnsuitableFriendlyTarget(*m, SpellID::HEAL_WOUNDS));
}

TEST_F(behaviour, aHealNobodyNeedsEndsInAMeleeAttack) {
    // Eight heals make the ability the choice four times in five next to a target.
    profile().abilities.assign(8, SpellID::HEAL_WOUNDS);
    profile().attack = 200;
    profile().strength = 30;
    // Spawned without the invisibility that watcher() adds, because this test measures the damage
    // done to the hero and not whether the monster was revealed.
    auto m = level->spawnMonster(10, 10, SUBJECT, false);
    auto h = hero(10, 11);
    int hurtTurns = 0;
    for (int i = 0; i < 100; ++i) {
        int const before = h->getHitPoints();
        m->scanForTarget();
        // Adds one per turn in which health dropped, however large the damage, so the sum counts
        // turns and not hit points.
        hurtTurns += h->getHitPoints() < before;
    }
    // Only about 20 of the 100 turns choose the attack outright. More than 60 turns with damage
    // can therefore come about only if the heals that find nobody to heal go on to an attack
    // instead of ending the turn.
    EXPECT_GT(hurtTurns, 60) << "every failed heal is followed by an attack";
    EXPECT_EQ(count("[CREATURE_USES_ABILITY]"), 0u);
}

TEST_F(behaviour, summoningNeedsSightBeyondItsOwnTile) {
    profile().perception = 9;  // P / 5 = 1: only its own, occupied tile
    auto m = watcher();
    EXPECT_FALSE(m->castSummonMonster());
    EXPECT_TRUE(shown.messages.empty());
    // Now 25 / 5 = 5 tiles of sight, which leaves free tiles to choose from.
    profile().perception = 25;
    size_t const before = monsterCount();
    m->castSummonMonster();  // with sight beyond its tile the summons brings one monster
    EXPECT_EQ(monsterCount(), before + 1);
}

TEST_F(behaviour, confusedInADeadEndStaysAndSometimesLosesItsTurn) {
    auto m = watcher();
    // Walls off all four sides. Only the first pair names its type; the element type of the list
    // is deduced from it and the other braces follow.
    for (auto [x, y] : {std::pair{9, 10}, {11, 10}, {10, 9}, {10, 11}}) level->getTileXY(x, y).background = bg::BRICKWALL;
    m->addSpellEffect(SpellID::CONFUSION, SpellEffect::PERMANENT, false, {});
    for (int i = 0; i < 100; ++i) m->takeTurn();
    EXPECT_EQ(m->getPosition(), (Position2D<short>{10, 10}));
    size_t const lost = count("[CREATURE_IS_CONFUSED]");
    EXPECT_GT(lost, 20u);
    EXPECT_LT(lost, 50u);

    // In the open it staggers along a line now and then, never onto a creature.
    for (auto [x, y] : {std::pair{9, 10}, {11, 10}, {10, 9}, {10, 11}}) level->getTileXY(x, y).background = bg::FLOOR_DIRT;
    auto h = hero(10, 12);
    // The loop ends at the first step, so the checks below look at the position right after a
    // single stagger.
    bool moved = false;
    for (int i = 0; i < 100 && !moved; ++i) {
        m->takeTurn();
        moved = m->getPosition() != Position2D<short>{10, 10};
    }
    EXPECT_TRUE(moved);
    EXPECT_NE(m->getPosition(), h->getPosition());
    // The position in the monster and its cell in the grid are two records of the same fact, and a
    // move has to change both.
    EXPECT_EQ(level->getMonsterGrid()[m->getX()][m->getY()], m);
}

TEST_F(behaviour, aSleepingLeaderCallsNobodyAnAwakeOneDoes) {
    auto king = level->spawnMonster(10, 10, MonsterID::KINGRAT, false);
    king->addSpellEffect(SpellID::SLEEP, SpellEffect::PERMANENT, false, {});
    hero(10, 11);
    for (int i = 0; i < 50; ++i) king->takeTurn();
    EXPECT_EQ(monsterCount(), 1u);
    king->removeSpellEffect(SpellID::SLEEP);
    // With no hero left the king has nobody to attack, so its turns show that it calls followers
    // even without a target in sight.
    game.characters.clear();
    for (int i = 0; i < 50; ++i) king->takeTurn();
    EXPECT_GT(monsterCount(), 10u);
    auto const& rodents = vorrak::Creatures::RandomMonsterLists[CreatureType::RODENT];
    for (auto const& column : level->getMonsterGrid()) {
        for (auto const& m : column) {
            // The king has to be left out of the check: it is a unique monster, and unique
            // monsters are kept out of the random lists.
            if (m && m != king) {
                EXPECT_NE(std::find(rodents.begin(), rodents.end(), m->getMonsterID()), rodents.end());
            }
        }
    }
}

TEST_F(behaviour, clonesAppearNextToTheirOriginal) {
    profile().traits.set(TraitID::MONSTER_CLONE);
    auto m = level->spawnMonster(10, 10, SUBJECT, false);
    // Stops at the first clone. With one chance in twenty per turn, 200 turns without any would
    // happen about once in thirty thousand runs.
    for (int i = 0; i < 200 && monsterCount() == 1; ++i) m->takeTurn();
    ASSERT_EQ(monsterCount(), 2u);
    int found = 0;
    for (auto [x, y] : {std::pair{9, 10}, {11, 10}, {10, 9}, {10, 11}}) {
        auto const& cell = level->getMonsterGrid()[x][y];
        if (cell) {
            ++found;
            EXPECT_EQ(cell->getMonsterID(), SUBJECT);
        }
    }
    // There are two monsters in all, so finding one in the four neighbouring cells proves that the
    // clone stands right beside its original and not diagonally or farther off.
    EXPECT_EQ(found, 1);

    // One turn in twenty clones: over 400 turns, each clone taken away again,
    // about twenty.
    int clones = 0;
    // The clone from the first half is still on the level and is counted in the first round.
    // Removing each clone at once keeps the neighbouring tiles free and stops clones from
    // producing more of their own.
    for (int i = 0; i < 400; ++i) {
        m->takeTurn();
        for (auto const& column : level->getMonsterGrid()) {
            for (auto const& slot : column) {
                auto const cell = slot;  // the removal empties the slot
                if (!cell || cell == m) continue;
                ++clones;
                level->removeMonster(*cell);
            }
        }
    }
    EXPECT_GE(clones, 8);
    EXPECT_LE(clones, 36);
}

TEST_F(behaviour, theTurnShowsTheMonsterAndTicksItsEffects) {
    // The last argument is true here, unlike in the other spawns. After one turn the monster has
    // to be fully risen, with progress 1.
    auto m = level->spawnMonster(10, 10, SUBJECT, true);
    m->addSpellEffect(SpellID::STASIS, 2, false, {});
    m->takeTurn();
    EXPECT_EQ(m->getAppearProgress(), 1.0f);
    m->takeTurn();
    m->takeTurn();
    EXPECT_FALSE(m->hasSpellEffect(SpellID::STASIS)) << "stasis runs out while the monster waits";
}
