// The White school through the running game: one row per spell, each in a
// fresh seeded game, checking what the spell changes.
#include "engine/sound_ids.h"
#include "school_fixture.h"

namespace vorrak::ability {
namespace CreatureType = vorrak::Creatures::CreatureType;
using S = SpellID;

namespace {

// Pins down the effects, ranges, durations, costs and refusals of the White spells by casting them
// in a small seeded game and reading the hero, the monsters, the tiles and the log afterwards. A
// table of set-up and check lambdas gives a broad pass, and the later tests fix exact formulas,
// receivers and boundaries. The tests share the fixture's current game and hero, so a test that
// needs a clean state part way through calls startGame again. Creatures have to be spawned after
// that call, because they belong to the game running at the time.
class WhiteSchool : public vorrak::testing::SchoolGame {
protected:
    // The first kind of undead monster that neither dodges nor resists magic.
    static vorrak::Creatures::MonsterID::Enum undeadKind() {
        using namespace vorrak::Creatures;
        // Id 0 is skipped and COUNT is the exclusive end. Unique monsters are passed over too, and
        // a negative magic resistance is accepted as well as zero.
        for (int id = 1; id < MonsterID::COUNT; ++id) {
            MonsterProfile const profile = MonsterProfile::get(MonsterID::Enum(id));
            if (profile.isCreatureType(CreatureType::UNDEAD) && !profile.hasTrait(TraitID::DODGE) &&
                !profile.hasTrait(TraitID::MONSTER_UNIQUE) && profile.getResistance(DamageType::MAGIC) <= 0)
                return MonsterID::Enum(id);
        }
        // ADD_FAILURE marks the test as failed but doesn't leave the function, so a kind still has
        // to be returned. Unlike the ASSERT macros it may be used in a function that returns a
        // value.
        ADD_FAILURE() << "no plain undead";
        return MonsterID::GHOST;
    }
};

using Row = vorrak::testing::SchoolGame::SpellRow;

}  // namespace

TEST_F(WhiteSchool, EverySpellChangesWhatItShould) {
    vorrak::testing::EnglishTexts english;  // the messages with their names and figures
    // Set-up lambdas fill these and the check of the same row reads them, both through reference
    // captures. A row that reads one has to assign it in its own set-up, or it would look at a
    // monster of an earlier game.
    std::shared_ptr<vorrak::Creatures::Monster> undead, far;
    auto const self = [] { return Position2D<short>{10, 10}; };
    // A row holds the spell, its power, a set-up that returns the target position, and the check
    // to make after the cast. Only the refused SUMMON_ANGEL row adds a fifth value, false.
    std::vector<Row> const rows = {
        {S::WORD_OF_HEALING, 30, [&] { hero->setHitPoints(5); return self(); },
         [&] {
             // Power 30 heals 30 / 3 plus a roll of 1 to 8, so 11 to 18 points on top of the 5 set
             // before the cast.
             EXPECT_GE(hero->getHitPoints(), 5 + 11);
             EXPECT_LE(hero->getHitPoints(), 5 + 18);
             // The roll isn't known here, so the message is tried with each possible amount and
             // one match is enough.
             bool announced = false;
             for (int amount = 11; amount <= 18; ++amount)
                 announced |= logged(vorrak::formatTranslated("[CHARACTER_WAS_HEALED]", hero->getName(), amount));
             EXPECT_TRUE(announced);
         }},
        {S::POISON_PROTECTION, 10, self,
         [&] {
             // A failed ASSERT inside a lambda returns from that lambda only, not from the test
             // function.
             ASSERT_TRUE(hero->hasSpellEffect(S::POISON_PROTECTION));
             // The stored duration is one more than the turns of the formula: 10 / 2 + 4 is 9
             // turns, and 10 is read back.
             EXPECT_EQ(hero->getSpellEffectDuration(S::POISON_PROTECTION), 10 / 2 + 4 + 1);
             EXPECT_EQ(shown.sounds.front(), SOUND_DING);
         }},
        {S::VITALITY, 40, self,
         [&] {
             // Raising the maximum alone would leave a hero at full health 10 points short of it,
             // so the spell has to raise the current hit points as well.
             EXPECT_EQ(int(hero->getHitPoints()), hero->getAttribute(AttributeID::MAX_HEALTH));
             EXPECT_TRUE(hero->hasSpellEffect(S::VITALITY));
         }},
        {S::GUIDANCE, 25, self,
         [&] {
             auto const& effects = hero->getSpellEffects();
             auto it = std::find(effects.begin(), effects.end(), S::GUIDANCE);
             // Must stay an ASSERT: the lines after it dereference the iterator.
             ASSERT_NE(it, effects.end());
             EXPECT_EQ(it->getAttributeModifiers().size(), 7u);
             EXPECT_EQ(it->getAttributeModifier(AttributeID::DODGE_CHANCE), 5);
         }},
        {S::RESTORATION, 10,
         [&] {
             hero->addSpellEffect(S::STATUS_POISONED, 5, false, {});
             hero->addSpellEffect(S::FEAR, 5, false, {});
             hero->addSpellEffect(S::STATUS_BLEEDING, 5, false, {});
             return self();
         },
         [&] {
             EXPECT_FALSE(hero->hasSpellEffect(S::STATUS_POISONED));
             EXPECT_FALSE(hero->hasSpellEffect(S::FEAR));
             EXPECT_FALSE(hero->hasSpellEffect(S::STATUS_BLEEDING));
         }},
        {S::BANISH_UNDEAD, 10, [&] { undead = spawn(13, 10, CreatureType::UNDEAD); return Position2D<short>{13, 10}; },
         [&] { EXPECT_FALSE(undead->isAlive()); }},
        {S::FIND_SANCTUM, 10,
         [&] {
             // The hero at (10, 10) is 15 steps from (20, 5) and 20 steps from (5, 25). The
             // expected sanctum is therefore the farther one, which tells a choice by smallest x
             // apart from a choice by distance.
             tile(20, 5).foreground = fg::SANCTUM;
             tile(5, 25).foreground = fg::SANCTUM;
             return self();
         },
         [&] {
             EXPECT_NE(level().getExplored({5, 25}), 0) << "the sanctum with the smallest x";
             EXPECT_EQ(level().getExplored({20, 5}), 0);
         }},
        {S::REMOVE_CURSES, 46,
         [&] {
             for (auto curse : {S::CURSE_OF_ODIN, S::CURSE_OF_THOR, S::CURSE_OF_HEX})
                 hero->addSpellEffect(curse, 50, false, {});
             return self();
         },
         [&] {
             int left = 0;
             // Each bool adds 0 or 1, so the sum counts the curses left without depending on which
             // ones were lifted.
             for (auto curse : {S::CURSE_OF_ODIN, S::CURSE_OF_THOR, S::CURSE_OF_HEX}) left += hero->hasSpellEffect(curse);
             EXPECT_EQ(left, 1) << "power 46 lifts two curses";
         }},
        {S::TRUE_HEALING, 1, [&] { hero->setHitPoints(1); return self(); },
         [&] {
             EXPECT_EQ(int(hero->getHitPoints()), hero->getAttribute(AttributeID::MAX_HEALTH));
             EXPECT_TRUE(logged(vorrak::formatTranslated("[CHARACTER_RESTORE_ALL_LIFE]", hero->getName())));
         }},
        {S::SUMMON_ANGEL, 10, [&] { tile(10, 14).foreground = fg::SANCTUM; return Position2D<short>{10, 14}; },
         [&] { EXPECT_EQ(summonCount(SummonType::ANGEL), 1); }},
        {S::SUMMON_ANGEL, 10, [&] { return Position2D<short>{10, 14}; },
         [&] {
             // The target is the same as in the row before, but without a sanctum on its tile, so
             // the missing sanctum is what makes the difference.
             EXPECT_EQ(summonCount(SummonType::ANGEL), 0);
             EXPECT_TRUE(logged(tr("[SPELL_INVALID_TARGET]")));
         },
         false},
        {S::EXORCISM, 0,
         [&] {
             // At power 0 the reach is 0 / 5 + 5 = 5 steps. The first monster is 3 + 2 = 5 away,
             // exactly on the limit, and the second is 7 away, outside it.
             undead = spawn(13, 12, CreatureType::UNDEAD);
             far = spawn(17, 10, CreatureType::UNDEAD);
             return self();
         },
         [&] {
             EXPECT_FALSE(undead->isAlive()) << "five steps away";
             EXPECT_TRUE(far->isAlive()) << "seven steps away";
         }},
        {S::SANCTUARY, 10,
         [&] {
             // The next row places the same sanctum but leaves out the explored mark, so the two
             // rows differ in that condition alone.
             tile(20, 12).foreground = fg::SANCTUM;
             level().markExplored({20, 12}, false);
             return self();
         },
         [&] { EXPECT_EQ(hero->getPosition(), (Position2D<short>{20, 12})); }},
        {S::SANCTUARY, 10, [&] { tile(20, 12).foreground = fg::SANCTUM; return self(); },
         [&] {
             EXPECT_EQ(hero->getPosition(), (Position2D<short>{10, 10})) << "an unexplored sanctum is not known";
             EXPECT_TRUE(logged(tr("[CHARACTER_FAILS_SPELL]")));
         }},
        {S::BRAVERY, 20, self,
         [&] {
             EXPECT_TRUE(hero->isImmuneToFear());
             auto const& effects = hero->getSpellEffects();
             auto it = std::find(effects.begin(), effects.end(), S::BRAVERY);
             ASSERT_NE(it, effects.end());
             EXPECT_EQ(it->getAttributeModifier(AttributeID::ATTACK), 20);
             EXPECT_EQ(it->getAttributeModifier(AttributeID::MELEE_DAMAGE_BONUS), 4);
         }},
        {S::FIND_EXIT, 5, self, [&] { EXPECT_EQ(hero->getSpellEffectDuration(S::FIND_EXIT), 5 + 5 + 1); }},
        {S::PROTECTION_FROM_DEATH, 10, self,
         [&] { EXPECT_EQ(hero->getSpellEffectDuration(S::PROTECTION_FROM_DEATH), 10 / 5 + 3 + 1); }},
    };
    // The lambdas refer to locals of this function, so the rows have to run before it returns.
    runSpellRows(rows);
}

TEST_F(WhiteSchool, RemoveCursesNeedsPowerAndExorcismSparesTheResistant) {
    // Two curses and the powers 34 and 35 fix the threshold for the first lifting: one point below
    // it nothing goes, and at it exactly one curse does.
    for (auto curse : {S::CURSE_OF_ODIN, S::CURSE_OF_THOR}) hero->addSpellEffect(curse, 50, false, {});
    EXPECT_TRUE(cast(S::REMOVE_CURSES, 34));
    // The cast at 34 still reports success although it lifts nothing, so the return value alone
    // wouldn't show the difference.
    EXPECT_TRUE(hero->hasSpellEffect(S::CURSE_OF_ODIN) && hero->hasSpellEffect(S::CURSE_OF_THOR));
    EXPECT_TRUE(cast(S::REMOVE_CURSES, 35));
    EXPECT_EQ(hero->hasSpellEffect(S::CURSE_OF_ODIN) + hero->hasSpellEffect(S::CURSE_OF_THOR), 1);

    // Two steps away is well inside the 7 steps of power 10, so only the resistance can explain
    // its survival.
    auto const undead = spawn(12, 10, CreatureType::UNDEAD);
    // The effect serves merely as a carrier for the resistance modifier. The ASSERT below confirms
    // that the resistance arrived before the cast relies on it.
    undead->addSpellEffect(S::MAGIC_BANDAGE, 50, false, {AttributeModifier{AttributeID::MAGIC_RESISTANCE, 100}});
    ASSERT_GE(undead->getResistance(DamageType::MAGIC), 100.0f);
    EXPECT_TRUE(cast(S::EXORCISM, 10));
    EXPECT_TRUE(undead->isAlive());
}

// Each buff at a power where its formula and the plausible neighbours differ:
// the value of every modifier, the turns, and who receives it (an ally, when
// the spell is aimed at one, and never the caster in its place).
TEST_F(WhiteSchool, BuffsGiveTheirValuesToTheirReceiver) {
    using A = AttributeID;
    // The turns are those of the formula, without the extra one that is stored. Only the listed
    // bonuses are compared, so an empty list checks just the duration and the receiver.
    struct Case {
        SpellID::Enum id;
        int power;
        bool onAlly;
        std::vector<std::pair<A::Enum, int>> bonuses;
        int turns;
    };
    // All seven attributes get the same bonus, 30 / 5 = 6.
    std::vector<std::pair<A::Enum, int>> guided;
    for (auto a : {A::FIND_TRAPS, A::FIND_SECRETS, A::SNEAK_CHANCE, A::PICK_POCKETS, A::SPELL_CAST_CHANCE, A::ATTACK,
                   A::DODGE_CHANCE})
        guided.push_back({a, 30 / 5});
    Case const cases[] = {
        {S::POISON_PROTECTION, 10, false, {{A::POISON_RESISTANCE, 30}}, 10 / 2 + 4},
        {S::VITALITY, 40, true, {{A::MAX_HEALTH, 10}}, 40 / 2 + 4},
        {S::GUIDANCE, 30, true, guided, 30 / 3 + 3},
        {S::BRAVERY, 20, true, {{A::ATTACK, 20}, {A::MELEE_DAMAGE_BONUS, 4}, {A::RANGED_DAMAGE_BONUS, 4}}, 20 / 2 + 4},
        {S::PROTECTION_FROM_DEATH, 10, true, {}, 10 / 5 + 3},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(spellIDNames[c.id]);
        // A fresh game for each case keeps effects of the spell before from counting. The ally has
        // to be made after it, since it joins this game.
        startGame(SEED);
        auto ally = std::make_shared<vorrak::Creatures::SummonedCreature>(SummonType::SKELETON, 10,
                                                                          Position2D<short>{10, 12}, 1);
        game().addSummonedCreature(*hero, ally);
        // The cast gives both branches of the conditional the common type Creature. The reference
        // is bound after startGame, so it means this round's hero or ally.
        vorrak::Creatures::Creature& receiver = c.onAlly ? static_cast<vorrak::Creatures::Creature&>(*ally) : *hero;
        ASSERT_TRUE(cast(c.id, c.power, receiver.getPosition()));
        EXPECT_EQ(receiver.getSpellEffectDuration(c.id), c.turns + 1);
        for (auto const& [attribute, value] : c.bonuses) EXPECT_EQ(bonusOf(receiver, c.id, attribute), value) << int(attribute);
        if (c.onAlly) {
            EXPECT_FALSE(hero->hasSpellEffect(c.id)) << "the caster keeps nothing";
        }
    }
    // Still in the last case's game, with the ally present: aimed at the hero's own tile, the
    // spell does go to the caster.
    EXPECT_TRUE(cast(S::BRAVERY, 20, {10, 10}));
    EXPECT_TRUE(hero->isImmuneToFear());
}

TEST_F(WhiteSchool, HealsByTheirFormula) {
    // High enough that the maximum never cuts a heal short: the largest result below is 1 + 38 =
    // 39.
    hero->baseAttributes[AttributeID::MAX_HEALTH] = 300;
    // 90 / 3 + 1..8: 31 to 38, apart from power / 2 or / 4 and from a six-sided roll.
    auto const healed = spread(30, [&] {
        // Starting again from 1 in each round makes the difference the amount of a single heal.
        hero->setHitPoints(1);
        cast(S::WORD_OF_HEALING, 90);
        return int(hero->getHitPoints()) - 1;
    });
    EXPECT_EQ(healed, (std::pair<int, int>{31, 38}));

    // Vitality fills the raised maximum at once: power / 4 more hit points.
    hero->setHitPoints(50);
    // 50 rises to 60, that is by 40 / 4, and not to the maximum: the spell adds its raise and
    // doesn't heal fully.
    EXPECT_TRUE(cast(S::VITALITY, 40));
    EXPECT_EQ(int(hero->getHitPoints()), 60);

    // True healing reaches the maximum with every effect's raise in it.
    hero->setHitPoints(1);
    EXPECT_TRUE(cast(S::TRUE_HEALING, 1));
    EXPECT_EQ(int(hero->getHitPoints()), hero->getAttribute(AttributeID::MAX_HEALTH));
    EXPECT_GT(int(hero->getHitPoints()), 60);
}

TEST_F(WhiteSchool, RestorationLiftsItsSixAilmentsOnly) {
    std::vector<SpellID::Enum> const ailments{S::STATUS_DISEASED, S::STATUS_POISONED, S::STATUS_BLEEDING,
                                              S::STATUS_PARALYZED, S::PETRIFY, S::FEAR};
    for (auto a : ailments) hero->addSpellEffect(a, 20, false, {});
    // Blindness is the control: a spell that cleared every effect would pass the loop below but
    // fail on this one.
    hero->addSpellEffect(S::BLIND, 20, false, {});
    EXPECT_TRUE(cast(S::RESTORATION, 10));
    for (auto a : ailments) EXPECT_FALSE(hero->hasSpellEffect(a)) << spellIDNames[a];
    EXPECT_TRUE(hero->hasSpellEffect(S::BLIND));
}

// Exorcism reaches power / 5 + 5 steps (both axes together), kills only undead
// enemies there, and spares the living and the caster's own side.
TEST_F(WhiteSchool, ExorcismKillsOnlyUndeadEnemiesInItsRange) {
    auto const edge = spawn(14, 13, CreatureType::UNDEAD);    // 4 + 3 = 7 steps: power 10 reaches it
    auto const beyond = spawn(18, 10, CreatureType::UNDEAD);  // 8 steps
    // One step from the hero, so it can be spared only for not being undead.
    auto const living = spawn(11, 10, CreatureType::ANIMAL);
    ASSERT_FALSE(living->isCreatureType(CreatureType::UNDEAD));
    // An undead ally two steps away, in reach and of the right kind, so only its side can spare
    // it. The ASSERT below makes sure that it counts as undead.
    auto ally = std::make_shared<vorrak::Creatures::SummonedCreature>(SummonType::SKELETON, 10,
                                                                      Position2D<short>{10, 12}, 1);
    game().addSummonedCreature(*hero, ally);
    ASSERT_TRUE(ally->isCreatureType(CreatureType::UNDEAD));
    EXPECT_TRUE(cast(S::EXORCISM, 10));
    EXPECT_FALSE(edge->isAlive());
    EXPECT_TRUE(beyond->isAlive());
    EXPECT_TRUE(living->isAlive());
    EXPECT_TRUE(ally->isAlive());

    // Banishing takes only the undead: a living target is refused.
    EXPECT_FALSE(cast(S::BANISH_UNDEAD, 10, {11, 10}));
    EXPECT_TRUE(living->isAlive());
}

TEST_F(WhiteSchool, ExorcismCountsStepsAcrossTheEdgeOfAWrappingLevel) {
    auto made = std::make_unique<Level>(2, vorrak::dungeon::MAZEHOLD, SIZE, 1);
    made->setWrapping(true);
    // Every tile becomes plain floor, so nothing on the level's own tiles can affect the spawning
    // or the spell.
    for (short x = 0; x < SIZE; ++x)
        for (short y = 0; y < SIZE; ++y) made->getTileXY(x, y) = Tile(FLOOR, fg::EMPTY);
    // Taken before the move below, which leaves the unique_ptr empty. The level object itself
    // stays where it is, so the reference remains usable.
    Level& ring = *made;
    uint16_t const id = game().addLevel(std::move(made));
    hero->setPosition({1, 5}, id);
    // From x = 1 it is one step to 0 and three more to SIZE - 3 across the edge, within the 5
    // steps of power 0. The direct way would be SIZE - 4 steps.
    auto const near = ring.spawnMonster(SIZE - 3, 5, undeadKind(), false);  // 4 steps across the edge
    auto const far = ring.spawnMonster(SIZE - 6, 5, undeadKind(), false);   // 7 steps across it
    ASSERT_TRUE(near && far);
    EXPECT_TRUE(cast(S::EXORCISM, 0));
    EXPECT_FALSE(near->isAlive());
    EXPECT_TRUE(far->isAlive());
}

// The cast as the play screen makes it pays the row's mana and, for the great
// heal, a crystal.
TEST_F(WhiteSchool, TrueHealingTakesItsManaAndACrystal) {
    hero->setHitPoints(1);
    // The pair is the mana spent, then the crystals used.
    EXPECT_EQ(paidFor(S::TRUE_HEALING), (std::pair<int, int>{21, 1}));
    EXPECT_EQ(int(hero->getHitPoints()), hero->getAttribute(AttributeID::MAX_HEALTH));
    // A new game, so that the first payment can't count in the second.
    startGame(SEED);
    EXPECT_EQ(paidFor(S::WORD_OF_HEALING), (std::pair<int, int>{5, 0}));
}

// A seeded game that casts the healing, warding and harming spells of the
// White, Black, Druid and Water rules writes the same save twice.
TEST_F(WhiteSchool, ASeededGameSavesTheSameBytesTwice) {
    auto play = [this] {
        // Restarting with the same seed inside the lambda gives both runs the same beginning. The
        // order of spawns and casts matters too, since rolls depend on the draws before them.
        startGame(SEED + 1);
        spawn(13, 10, CreatureType::UNDEAD);
        spawn(10, 13, CreatureType::ANIMAL);
        hero->setHitPoints(3);
        cast(S::WORD_OF_HEALING, 30);
        cast(S::POISON_PROTECTION, 10);
        cast(S::VITALITY, 20);
        cast(S::RESTORATION, 10);
        cast(S::TRUE_HEALING, 5);
        cast(S::FROST_BOLT, 20, {10, 13});
        cast(S::DRAIN_LIFE, 20, {10, 13});
        cast(S::THORNS, 20, {10, 13});
        cast(S::PESTILENCE, 30);
        cast(S::EXORCISM, 10);
        return saveBytes();
    };
    // The first save is kept as a string because the second run replaces the game. State left over
    // from the first run, or a roll not governed by the seed, could show as a difference in the
    // bytes.
    std::string const first = play();
    EXPECT_EQ(first, play());
}

}  // namespace vorrak::ability
