// The Black school through the running game: one row per spell, each in a
// fresh seeded game, checking what the spell changes.
#include <algorithm>

#include "engine/sound_ids.h"
#include "graphics/particle.h"
#include "items/item_ids.h"
#include "school_fixture.h"

namespace vorrak::ability {
namespace CreatureType = vorrak::Creatures::CreatureType;
using vorrak::Creatures::SummonedCreature;
using S = SpellID;

namespace {

// TEST_F takes its suite name from the fixture class, so this empty subclass exists to group the
// tests under the school's name. Whatever the tests call without declaring it, such as hero, tile,
// spawn, cast and shown, comes from SchoolGame.
class BlackSchool : public vorrak::testing::SchoolGame {};

using Row = vorrak::testing::SchoolGame::SpellRow;

}  // namespace

// Each row pairs a setup with a check. The setup arranges the level and returns the tile to aim
// at, and the check reads what the cast left behind. Rows ending in false are those where the
// spell lacks what it needs, and their checks look for an unchanged world or a refusal message.
TEST_F(BlackSchool, EverySpellChangesWhatItShould) {
    vorrak::testing::EnglishTexts english;  // the messages with their names and figures
    // The lambdas capture these by reference, so a row's setup can fill them and its check can
    // read them. Holding a shared_ptr also keeps a creature readable after the game has dropped
    // it, which the checks on dead targets rely on.
    std::shared_ptr<vorrak::Creatures::Monster> foe, other, undead;
    std::shared_ptr<SummonedCreature> skeleton;
    int before = 0;
    Position2D<short> const east{13, 10};
    auto const self = [] { return Position2D<short>{10, 10}; };
    std::vector<Row> const rows = {
        {S::ANIMATE_SKELETON, 10, [&] { tile(10, 13).foreground = fg::BONES_0; return Position2D<short>{10, 13}; },
         [&] {
             EXPECT_EQ(tile(10, 13).foreground, fg::EMPTY);
             EXPECT_EQ(summonCount(SummonType::SKELETON), 1);
         }},
        {S::ANIMATE_SKELETON, 10, [&] { return Position2D<short>{10, 13}; },
         [&] { EXPECT_EQ(summonCount(SummonType::SKELETON), 0); }, false},
        {S::FEAR, 10, [&] { foe = spawn(13, 10, CreatureType::ANIMAL); return east; },
         [&] {
             EXPECT_TRUE(foe->hasSpellEffect(S::FEAR));
             EXPECT_EQ(shows(), "32 spells/wither.ogg");
         }},
        {S::DRAIN_LIFE, 20,
         [&] {
             foe = spawn(13, 10, CreatureType::ANIMAL, 30);
             before = foe->getHitPoints();
             // Low health leaves room below the maximum, so the life drained shows up as a gain.
             hero->setHitPoints(10);
             return east;
         },
         [&] {
             int const dealt = before - foe->getHitPoints();
             EXPECT_GT(dealt, 0);
             // At power 20 the base is 20 / 5 + 1 = 5 and the draw goes up to four times that, so
             // 20 is the ceiling.
             EXPECT_LE(dealt, 20);
             // The gain is worked out from the measured loss because the draw is random. A loss of
             // 15 should leave the caster at 25, unless the maximum health is lower and caps it.
             EXPECT_EQ(int(hero->getHitPoints()), std::min(10 + dealt, int(hero->getAttribute(AttributeID::MAX_HEALTH))));
         }},
        {S::ACCOLATE_DEATH_KNIGHT, 10,
         [&] {
             // The spell transforms a skeleton that already serves the hero, so one is placed on
             // the target tile and registered with the game first.
             skeleton = std::make_shared<SummonedCreature>(SummonType::SKELETON, 10, Position2D<short>{10, 12}, 1);
             game().addSummonedCreature(*hero, skeleton);
             return Position2D<short>{10, 12};
         },
         [&] {
             // The old skeleton has to be gone as well as the knight present, otherwise the caster
             // would end up with both.
             EXPECT_FALSE(skeleton->isAlive());
             EXPECT_EQ(summonCount(SummonType::DEATH_KNIGHT), 1);
             EXPECT_EQ(shows(), "18 spells/dark_blessing.ogg");
         }},
        {S::WITHER, 10,
         [&] {
             foe = spawn(13, 10, CreatureType::ANIMAL, 10);
             // Wither's loss depends on the life before the cast: half of it, rounded down, plus
             // one. From 21 that is 10 + 1 = 11.
             before = foe->getHitPoints();
             return east;
         },
         [&] { EXPECT_EQ(int(foe->getHitPoints()), before - (before / 2 + 1)); }},
        {S::DEAD_MANS_GOLD, 10, [&] { tile(10, 13).foreground = fg::BONES_0; return Position2D<short>{10, 13}; },
         [&] {
             EXPECT_EQ(tile(10, 13).foreground, fg::EMPTY);
             EXPECT_EQ(level().getItemsAt({10, 13}).size(), 1u);
         }},
        {S::DEAD_MANS_GOLD, 10, [&] { return Position2D<short>{10, 13}; },
         [&] { EXPECT_TRUE(logged(tr("[SPELL_INVALID_TARGET]"))); }, false},
        {S::CREATE_MUMMY, 10, [&] { tile(10, 13).foreground = fg::BONES_0; return Position2D<short>{10, 13}; },
         [&] { EXPECT_EQ(summonCount(SummonType::MUMMY), 1); }},
        {S::DARK_MANA, 8,
         [&] {
             tile(10, 13).foreground = fg::BONES_0;
             // Starting from zero makes the final mana equal to the gain. It also shows that a
             // row's cast charges no mana; payment is tested through paidFor further down.
             hero->setMana(0);
             return Position2D<short>{10, 13};
         },
         [&] {
             // Power 8 gives 8 / 8 + 3 = 4 mana, or less if the hero's maximum is smaller.
             EXPECT_EQ(hero->getMana(), std::min(8 / 8 + 3, int(hero->getAttribute(AttributeID::MAX_MANA))));
             EXPECT_EQ(tile(10, 13).foreground, fg::EMPTY);
         }},
        {S::WORD_OF_DEATH, 10, [&] { foe = spawn(13, 10, CreatureType::HUMANOID); return east; },
         [&] { EXPECT_FALSE(foe->isAlive()); }},
        {S::VAMPIRIC_AURA, 12, self, [&] { EXPECT_EQ(hero->getSpellEffectDuration(S::VAMPIRIC_AURA), 12 + 1); }},
        {S::CONTROL_UNDEAD, 5,
         [&] {
             undead = spawn(13, 10, CreatureType::UNDEAD);
             // The animal stands diagonally next to the target tile, so the spell reaches it too
             // and has to tell it apart from the undead.
             foe = spawn(14, 11, CreatureType::ANIMAL);
             return east;
         },
         [&] {
             // The formula gives 5 * 2 + 10 = 20 turns, and a freshly added effect reads one more,
             // 21. The other duration checks write the same + 1 separately.
             EXPECT_EQ(undead->getSpellEffectDuration(S::STATUS_CHARMED), 5 * 2 + 10 + 1);
             EXPECT_FALSE(foe->hasSpellEffect(S::STATUS_CHARMED));
             EXPECT_TRUE(logged(vorrak::formatTranslated("[CREATURE_RESIST_MAGIC]", foe->getName())));
         }},
        {S::CIRCLE_OF_DEATH, 10,
         [&] {
             foe = spawn(14, 10, CreatureType::ANIMAL);
             other = spawn(15, 11, CreatureType::ANIMAL);
             // This corner, (13, 9), lies inside the three by three square around (14, 10), so the
             // undead survives because of what it is and not because of where it stands.
             undead = spawn(13, 9, CreatureType::UNDEAD);
             return Position2D<short>{14, 10};
         },
         [&] {
             EXPECT_FALSE(foe->isAlive());
             EXPECT_FALSE(other->isAlive());
             EXPECT_TRUE(undead->isAlive());
         }},
        {S::SUMMON_DAEMON, 10, [&] { tile(10, 14).foreground = fg::PENTAGRAM; return Position2D<short>{10, 14}; },
         [&] {
             EXPECT_EQ(summonCount(SummonType::DAEMON), 1);
             // The pentagram stays after the summoning, whereas bones are used up by the spells
             // that need them.
             EXPECT_EQ(tile(10, 14).foreground, fg::PENTAGRAM);
         }},
        {S::CHEAT_DEATH, 10, self,
         [&] {
             EXPECT_NE(hero->findItemById(ItemKind::PHYLACTERY), nullptr);
             // The gem handed over by the row's last entry is consumed in making the phylactery.
             EXPECT_EQ(hero->findItemById(ItemKind::GEM_ONYX), nullptr);
             EXPECT_EQ(shows(), "16 monsters/daemon.ogg");
         },
         true, [&] { return give(ItemKind::GEM_ONYX); }},
        {S::GENOCIDE, 10,
         [&] {
             give(ItemKind::GEM_ONYX);
             foe = spawn(13, 10, CreatureType::ANIMAL);
             // A second monster of the same kind, far from the target, shows that the spell
             // strikes the whole kind across the level.
             other = level().spawnMonster(20, 20, foe->getMonsterID(), false);
             return east;
         },
         [&] {
             EXPECT_TRUE(game().isExtinct(uint16_t(foe->getMonsterID())));
             EXPECT_EQ(level().getAllCreatures().size(), 1u) << "only the hero is left";
             EXPECT_EQ(hero->findItemById(ItemKind::GEM_ONYX), nullptr);
             // The kind's likeness and the skull over it, six tiles wide on the caster, and the howl.
             size_t const large = std::count_if(shown.particles.begin(), shown.particles.end(), [](auto const& p) {
                 // The hero stands on tile 10, whose middle is 10.5; a picture six tiles wide
                 // centred there starts at 10.5 - 3 = 7.5. Both figures are exact in binary, so
                 // comparing floats with == is sound here.
                 return p->getSize() == 6.0f && p->getPosition() == Position2D<float>{7.5f, 7.5f};
             });
             EXPECT_EQ(large, 2u);
             // The empty() test has to come first, since calling back() on an empty container is
             // undefined.
             EXPECT_FALSE(shown.sounds.empty() || shown.sounds.back() != SOUND_HOWL);
         }},
        {S::GENOCIDE, 10, [&] { foe = spawn(13, 10, CreatureType::ANIMAL); return east; },
         [&] {
             EXPECT_TRUE(foe->isAlive());
             EXPECT_TRUE(logged(tr("[SPELL_MISSING_VALID_ITEM]")));
         },
         false},
    };
    runSpellRows(rows);
}

TEST_F(BlackSchool, GenocideIsOncePerLevelAndFearSparesTheBrave) {
    EXPECT_TRUE(SpellProfile::getSpellProfile(S::GENOCIDE)->isOncePerLevel());
    auto const foe = spawn(13, 10, CreatureType::ANIMAL);
    // Same target, power and place as the fear row in the table, so the bravery effect alone
    // accounts for the refusal.
    foe->addSpellEffect(S::BRAVERY, 10, false, {});
    EXPECT_FALSE(cast(S::FEAR, 10, {13, 10}));
    EXPECT_FALSE(foe->hasSpellEffect(S::FEAR));
}

// Drain life takes power / 5 + 1 = d times 1..4 (9 to 36 at power 40) and gives
// the caster what it took; wither takes half the target's life and one more.
TEST_F(BlackSchool, DrainAndWitherTakeWhatTheirFormulasSay) {
    auto const foe = spawn(13, 10, CreatureType::ANIMAL);
    sturdy(*foe);
    // A maximum of 600 keeps the cap out of the way: 100 plus the largest draw of 36 must show in
    // full.
    hero->baseAttributes[AttributeID::MAX_HEALTH] = 600;
    // spread repeats the cast 40 times and returns the lowest and highest loss seen. Since 40
    // draws may miss the exact ends, the bounds below allow a little slack inside 9 to 36.
    auto const drained = spread(40, [&] {
        hero->setHitPoints(100);
        int const dealt = lossTo(*foe, [&] { cast(S::DRAIN_LIFE, 40, {13, 10}); });
        EXPECT_EQ(int(hero->getHitPoints()), 100 + dealt) << "the caster gains what the target lost";
        return dealt;
    });
    EXPECT_GE(drained.first, 9);
    EXPECT_LE(drained.first, 11);
    EXPECT_GE(drained.second, 33);
    EXPECT_LE(drained.second, 36);

    // An odd life shows the rounding: 301 / 2 is 150, plus one is 151, leaving 150. Rounding the
    // half up would take 152.
    foe->setHitPoints(301);
    EXPECT_TRUE(cast(S::WITHER, 5, {13, 10}));
    EXPECT_EQ(int(foe->getHitPoints()), 301 - 151);
}

// Who each killing spell takes: word of death only humanoids, the circle the
// living enemies of its nine tiles, never an ally on them nor one beside them.
TEST_F(BlackSchool, KillingSpellsChooseTheirVictims) {
    auto const beast = spawn(13, 10, CreatureType::ANIMAL);
    // If this kind of animal were also a humanoid, the refusal below would prove nothing, so the
    // test stops here.
    ASSERT_FALSE(beast->isCreatureType(CreatureType::HUMANOID));
    EXPECT_FALSE(cast(S::WORD_OF_DEATH, 10, {13, 10}));
    EXPECT_TRUE(beast->isAlive());

    auto const outside = spawn(16, 10, CreatureType::ANIMAL);
    // The corner (15, 9) is still one of the nine tiles around (14, 10), which shows that the area
    // is a full square. The beast from above stands on its western edge.
    auto const corner = spawn(15, 9, CreatureType::ANIMAL);
    auto satyr = std::make_shared<SummonedCreature>(SummonType::SATYR, 10, Position2D<short>{14, 11}, 1);
    game().addSummonedCreature(*hero, satyr);
    EXPECT_TRUE(cast(S::CIRCLE_OF_DEATH, 10, {14, 10}));
    EXPECT_FALSE(beast->isAlive());
    EXPECT_FALSE(corner->isAlive());
    EXPECT_TRUE(outside->isAlive()) << "two columns from the centre";
    EXPECT_TRUE(satyr->isAlive());
}

TEST_F(BlackSchool, FearLastsItsLongTurns) {
    auto const foe = spawn(13, 10, CreatureType::ANIMAL);
    EXPECT_TRUE(cast(S::FEAR, 12, {13, 10}));
    EXPECT_EQ(foe->getSpellEffectDuration(S::FEAR), 12 + 5 + 1);
}

// The play screen's cast pays the row's mana, and a crystal where it asks one.
TEST_F(BlackSchool, CastsPayTheirManaAndCrystals) {
    // The circle needs a living enemy in reach to have an effect, so one is put on the target
    // tile.
    spawn(13, 10, CreatureType::ANIMAL);
    EXPECT_EQ(paidFor(S::CIRCLE_OF_DEATH, {13, 10}), (std::pair<int, int>{12, 1}));
    // A fresh game keeps the first payment out of the next one. The pentagram has to be drawn
    // after it, on the new level.
    startGame(SEED);
    tile(10, 13).foreground = fg::PENTAGRAM;
    EXPECT_EQ(paidFor(S::SUMMON_DAEMON, {10, 13}), (std::pair<int, int>{30, 1}));
    startGame(SEED);
    EXPECT_EQ(paidFor(S::VAMPIRIC_AURA), (std::pair<int, int>{5, 0}));
}

// The caster gains what the target lost, not what was asked: a target under a
// curse that doubles the harm it takes gives twice the draw back.
TEST_F(BlackSchool, DrainLifeGivesWhatTheTargetLost) {
    auto const foe = spawn(13, 10, CreatureType::ANIMAL);
    sturdy(*foe);
    // The curse is given 1000 turns so that it outlasts the five casts.
    foe->addSpellEffect(S::CURSE_OF_ACHILLES, 1000, false, {});
    hero->baseAttributes[AttributeID::MAX_HEALTH] = 600;
    for (int i = 0; i < 5; ++i) {
        hero->setHitPoints(100);
        int const dealt = lossTo(*foe, [&] { EXPECT_TRUE(cast(S::DRAIN_LIFE, 20, {13, 10})); });
        // The smallest draw at power 20 is 5, so even the weakest doubled drain takes 10.
        EXPECT_GE(dealt, 2 * (20 / 5 + 1)) << "doubled";
        EXPECT_EQ(int(hero->getHitPoints()), 100 + dealt);
    }
}

}  // namespace vorrak::ability
