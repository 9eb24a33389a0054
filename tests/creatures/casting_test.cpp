/*
 * Drives spells the way a hero casts them: prepareSpell checks and stores the spell, castSpell
 * resolves it at a tile, and the tests then read hit points, mana, energy, skill and the recorded
 * sounds, messages and particles. Other tests call spell kinds and shared routines directly. Tests
 * on CastingTest put their own spells into the static SpellProfile table, and TearDown refills it.
 * A cast clears the prepared spell and usually takes the turn, so repeated casts prepare again and
 * restore energy first. Where a roll decides the result, a test seeds globalRandom, accepts both
 * outcomes or counts over many rolls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <fmt/format.h>

#include "../graphics/graphics_fixture.h"
#include "ability/spell_kinds.h"
#include "engine/sound_ids.h"
#include "creatures/summoned_creature.h"
#include "engine/sound_ids.h"
#include "engine/resource_manager.h"
#include "graphics/particle.h"
#include "gui/spell_description_box.h"
#include "items/item_figures.h"
#include "items/item_ids.h"
#include "player_fixture.h"
#include "support/test_support.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

namespace vorrak::ability {
using vorrak::Creatures::Creature;
using vorrak::Creatures::SummonedCreature;
using vorrak::testing::LogCapture;
using vorrak::testing::Pixel;
using vorrak::testing::PlayerTest;
using vorrak::testing::readPixel;
using vorrak::testing::TempDir;
using vorrak::testing::writeImage;
namespace CreatureType = vorrak::Creatures::CreatureType;
using A = AttributeID;

namespace {

// A bolt and a self spell of the arcane school, built as definitions build
// theirs, in the slots of two arcane spells.
class CastingTest : public PlayerTest {
protected:
    // Both slots own their spell through a unique_ptr, so assigning here destroys the previous
    // definition, and a pointer taken from the slot earlier dangles. The tests rely on the numbers
    // given: the bolt is level 6 and costs 3 mana, the armour is level 2 and costs 4.
    void SetUp() override {
        PlayerTest::SetUp();
        SpellProfile::spellProfiles[SpellID::ARCANE_BOLT] = std::make_unique<CreatureTargetSpell>(
            SpellID::ARCANE_BOLT, 6, SpellSchool::BASIC_MAGIC, SpellTargetType::ENEMY, AbilityDuration::NOT_APPLICABLE,
            3, false, false, std::initializer_list<TargetingBits::Enum>{TargetingBits::STRAIGHT_LINE},
            CreatureType::NONE, [](Creature& caster, int power, Creature& target) {
                // The harm equals the power that reaches the spell, so a test can read doubling or
                // a critical bonus from the hit points lost. Returning true reports the spell as
                // cast.
                target.takeDamage(&caster, "bolt", power, DamageType::MAGIC, true, true);
                return true;
            });
        SpellProfile::spellProfiles[SpellID::MAGE_ARMOUR] = std::make_unique<CasterTargetSpell>(
            SpellID::MAGE_ARMOUR, 2, SpellSchool::BASIC_MAGIC, AbilityDuration::MEDIUM, 4, false,
            [](Creature& caster, int power) {
                // The modifier list is empty, so the effect changes no attribute and its presence
                // is the sign that the spell worked.
                caster.addSpellEffect(SpellID::MAGE_ARMOUR, power, false, {});
                return true;
            });
        player->baseAttributes[A::LUCK] = 100;  // miscasts only above 99.5
        player->baseAttributes[A::SPELL_POWER] = 10;
        // At skill 100 the bolt cannot fail its roll, as the Thresholds table shows; the armour at
        // 50 still can, and has room to rise by practice.
        player->spellLevels[SpellID::ARCANE_BOLT] = 100;
        player->spellLevels[SpellID::MAGE_ARMOUR] = 50;
        player->baseAttributes[A::MAX_MANA] = 30;
        player->mana = 20;
    }
    void TearDown() override {
        SpellProfile::initializeSpells();  // the real definitions back for the next test
        PlayerTest::TearDown();
    }
};

}  // namespace

TEST_F(CastingTest, HeroCastsABoltAndASelfSpell) {
    auto monster = monsterAt({8, 5});
    monster->setHitPoints(100);
    player->prepareSpell(SpellID::ARCANE_BOLT, nullptr);
    ASSERT_EQ(player->getPreparedSpell(), SpellID::ARCANE_BOLT);
    player->castSpell(SpellID::ARCANE_BOLT, {8, 5}, nullptr);
    // Casting uses up the prepared spell. The bolt leaves 20 - 3 = 17 mana, and the armour spell
    // below 17 - 4 = 13.
    EXPECT_FALSE(player->getPreparedSpell());
    EXPECT_LT(monster->getHitPoints(), 100);
    EXPECT_EQ(player->getMana(), 17);
    EXPECT_EQ(player->getEnergy(), 0) << "the cast ends the turn";

    player->energy = 35;
    int const before = player->getSpellLevel(SpellID::MAGE_ARMOUR);
    player->prepareSpell(SpellID::MAGE_ARMOUR, nullptr);
    player->castSpell(SpellID::MAGE_ARMOUR, {0, 0}, nullptr);
    // The roll is not seeded and the skill is 50, so the armour spell may fail here. The mana is
    // therefore checked when the effect proves success, while the practice of five points, 50 to
    // 55, is expected either way.
    if (player->hasSpellEffect(SpellID::MAGE_ARMOUR)) {
        EXPECT_EQ(player->getMana(), 13);
    }
    EXPECT_EQ(player->getSpellLevel(SpellID::MAGE_ARMOUR), before + 5) << "practice, success or failure";
}

// Weave magic doubles the power of a spell cast from the caster's own power;
// a critical cast then adds half. The bolt harms by its power.
TEST_F(CastingTest, WeaveMagicDoublesTheCastersOwnPower) {
    auto monster = monsterAt({8, 5});
    for (bool const weave : {false, true}) {
        // The plain cast comes first because the woven effect, once added, would still be there
        // for a later pass. Hit points, energy and mana are restored so that both passes start
        // alike.
        monster->setHitPoints(100);
        player->energy = 35;
        player->mana = 20;
        if (weave) player->addSpellEffect(SpellID::WEAVE_MAGIC, 10, false, {});
        shown.clear();
        player->prepareSpell(SpellID::ARCANE_BOLT, nullptr);
        player->castSpell(SpellID::ARCANE_BOLT, {8, 5}, nullptr);
        int const power = weave ? 20 : 10;
        // The roll is left to chance, so the critical sound decides which harm to expect: 10 or 15
        // plain, 20 or 30 woven. Clearing shown before the cast keeps a critical of the first pass
        // from being counted in the second.
        bool const critical = std::count(shown.sounds.begin(), shown.sounds.end(), SOUND_CRITICAL_CAST) != 0;
        EXPECT_EQ(100 - monster->getHitPoints(), critical ? power + power / 2 : power) << (weave ? "woven" : "plain");
    }
}

TEST_F(CastingTest, RefusalsAndInvalidTargets) {
    // Two mana is one short of the bolt's cost, so the refusal comes at preparation: no spell is
    // stored and the error sound is played.
    player->mana = 2;
    player->prepareSpell(SpellID::ARCANE_BOLT, nullptr);
    EXPECT_FALSE(player->getPreparedSpell());
    EXPECT_EQ(shown.sounds.back(), SOUND_ERROR);
    player->mana = 20;

    // Nobody at the tile: the invalid-target message, and nothing is paid.
    player->prepareSpell(SpellID::ARCANE_BOLT, nullptr);
    player->castSpell(SpellID::ARCANE_BOLT, {9, 9}, nullptr);
    EXPECT_EQ(player->getMana(), 20);
    EXPECT_EQ(player->getEnergy(), 35);

    player->addSpellEffect(SpellID::STATUS_SPIRITWALKING, 3, false, {});
    player->prepareSpell(SpellID::MAGE_ARMOUR, nullptr);
    EXPECT_FALSE(player->getPreparedSpell());
}

TEST_F(CastingTest, QuickeningKeepsTheTurnOnce) {
    player->addSpellEffect(SpellID::QUICKENING, 10, false, {});
    auto monster = monsterAt({8, 5});
    monster->setHitPoints(100);
    player->prepareSpell(SpellID::ARCANE_BOLT, nullptr);
    player->castSpell(SpellID::ARCANE_BOLT, {8, 5}, nullptr);
    // The energy stays at its full 35 instead of dropping to 0, and the effect is spent by this
    // one cast. A wand behaves differently, as WandsCrystalsAndPotions checks.
    EXPECT_EQ(player->getEnergy(), 35);
    EXPECT_FALSE(player->hasSpellEffect(SpellID::QUICKENING));
}

TEST_F(PlayerTest, StanceSwitch) {
    auto* offensive = dynamic_cast<CombatStanceSpell*>(SpellProfile::getSpellProfile(SpellID::COMBAT_STYLE_OFFENSIVE));
    auto* flurry = dynamic_cast<CombatStanceSpell*>(SpellProfile::getSpellProfile(SpellID::COMBAT_STYLE_BLADE_FLURRY));
    ASSERT_TRUE(offensive && flurry);
    EXPECT_FALSE(offensive->cast(*player, 10)) << "a stance change is never a cast";
    EXPECT_EQ(player->getCombatStance(), CombatStance::OFFENSIVE);
    EXPECT_EQ(shown.sounds.back(), SOUND_SUCCESS);
    // BLADE_FLURRY needs a fitting weapon. Refused with empty hands, it does not leave the earlier
    // OFFENSIVE stance in place but drops to NONE.
    EXPECT_FALSE(flurry->cast(*player, 10));
    EXPECT_EQ(player->getCombatStance(), CombatStance::NONE) << "empty hands do not fit";
    EXPECT_EQ(shown.sounds.back(), SOUND_ERROR);
    // With a melee weapon the first cast takes the stance up, and casting the active stance again
    // switches it off.
    equip(meleeWeapon(1));
    flurry->cast(*player, 10);
    EXPECT_EQ(player->getCombatStance(), CombatStance::BLADE_FLURRY);
    flurry->cast(*player, 10);
    EXPECT_EQ(player->getCombatStance(), CombatStance::NONE);

    // Through the cast: no mana, no turn.
    player->prepareSpell(SpellID::COMBAT_STYLE_DEFENSIVE, nullptr);
    player->castSpell(SpellID::COMBAT_STYLE_DEFENSIVE, {5, 5}, nullptr);
    EXPECT_EQ(player->getCombatStance(), CombatStance::DEFENSIVE);
    EXPECT_EQ(player->getEnergy(), 35);
    EXPECT_EQ(CombatStanceSpell::getSpellIDForStance(CombatStance::GO_FOR_THE_EYES),
              SpellID::COMBAT_STYLE_GO_FOR_THE_EYES);
}

TEST_F(PlayerTest, CurseListAndChicken) {
    std::vector<SpellID::Enum> expected;
    // The pool is the unbroken run of ids from CURSE_OF_KVASIR to CURSE_CHICKEN in rising order.
    // An id inserted between them that is not in the pool would break this equality.
    for (int id = SpellID::CURSE_OF_KVASIR; id <= SpellID::CURSE_CHICKEN; ++id) expected.push_back(SpellID::Enum(id));
    EXPECT_EQ(SpellProfile::getCurses(), expected);
    EXPECT_EQ(SpellProfile::getSpellProfile(SpellID::CURSE_OF_ODIN)->getTargetType(), SpellTargetType::EFFECT);

    // The self-inflicted curse bypasses the enemy rule and makes the chicken
    // form, whose shape change lasts by the form's level: power + the hero's
    // level (half again for a master conjurer), halved, plus 4 turns.
    SaveGame& game = *SaveGame::getCurrent();
    // Gives the turns of the shape change, one less than the stored duration, or -1 when the form
    // has no such effect. The expected values are positive, so a missing effect cannot pass.
    auto const shapeTurns = [](Creature const& form) {
        for (auto const& effect : form.getSpellEffects())
            if (effect.getSpellID() == SpellID::STATUS_SHAPESHIFT) return effect.getDuration() - 1;
        return -1;
    };
    EXPECT_TRUE(turnIntoChicken(*player, 50, *player));
    auto form = std::dynamic_pointer_cast<SummonedCreature>(game.getFormOf(*player));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->getSummonType(), vorrak::Creatures::SummonType::CHICKEN);
    EXPECT_EQ(form->getOwner(), player);
    // Power 50 and hero level 1 give form level 51, halved to 25, plus 4: 29 turns.
    EXPECT_EQ(shapeTurns(*form), 51 / 2 + 4);
    // While the form plays in the hero's place, the hero takes no second shape.
    size_t const party = game.getPlayableCharacters().size();
    EXPECT_TRUE(turnIntoChicken(*player, 50, *player));
    EXPECT_EQ(game.getPlayableCharacters().size(), party);
    EXPECT_EQ(game.getFormOf(*player), form);
    // The living form blocks a second shape, so it is killed before the next curse can make a new
    // one.
    form->takeDamage(nullptr, "test", 1000, DamageType::TRUE, true, true);
    ASSERT_FALSE(form->isAlive());
    player->setTrait(TraitID::MASTER_CONJURER);
    turnIntoChicken(*player, 50, *player);
    auto const conjured = game.getFormOf(*player);
    ASSERT_TRUE(conjured);
    // For a master conjurer 51 grows by its half, rounded down, to 76; halved plus 4 that is 42
    // turns.
    EXPECT_EQ(shapeTurns(*conjured), 76 / 2 + 4);
    auto monster = monsterAt({6, 5});
    size_t const before = game.getPlayableCharacters().size();
    EXPECT_TRUE(turnIntoChicken(*player, 50, *monster)) << "a monster is left alone, the cast still counts";
    EXPECT_EQ(game.getPlayableCharacters().size(), before);
    // Aimed at oneself through the target rules, the enemy rule refuses it.
    auto* chicken = dynamic_cast<CreatureTargetSpell*>(SpellProfile::getSpellProfile(SpellID::CURSE_CHICKEN));
    ASSERT_NE(chicken, nullptr);
    EXPECT_FALSE(chicken->applyToTarget(*player, 50, player));

    // Cast by a monster of level 9 at a hero of another level: the form stands
    // in for the cursed hero, and its level is the hero's, not the caster's.
    conjured->takeDamage(nullptr, "test", 1000, DamageType::TRUE, true, true);
    player->setTrait(TraitID::MASTER_CONJURER, 0);
    ASSERT_FALSE(game.getFormOf(*player));
    auto const witch = monsterAt({5, 7});
    witch->level = 9;
    // The levels must differ, or the last duration check could not tell whose level counts. With
    // the hero at 1 it is 51 / 2 + 4 = 29 turns; from the caster's 9 it would be 59 / 2 + 4 = 33.
    ASSERT_NE(witch->getLevel(), player->getLevel());
    EXPECT_TRUE(turnIntoChicken(*witch, 50, *player));
    auto const cursed = std::dynamic_pointer_cast<SummonedCreature>(game.getFormOf(*player));
    ASSERT_TRUE(cursed);
    EXPECT_EQ(cursed->getOwner(), player);
    EXPECT_EQ(cursed->getSummonType(), vorrak::Creatures::SummonType::CHICKEN);
    EXPECT_EQ(shapeTurns(*cursed), (50 + player->getLevel()) / 2 + 4);
    EXPECT_FALSE(game.getFormOf(*witch));
}

TEST_F(PlayerTest, SummonLevelAndTargetRules) {
    // The level is power plus the hero's level 1, so 5 gives 6. A master conjurer adds half,
    // rounded down: 0 gives 1 + 0 = 1, and 5 gives 6 + 3 = 9.
    EXPECT_EQ(getSummonLevel(*player, 5), 6);
    player->setTrait(TraitID::MASTER_CONJURER);
    EXPECT_EQ(getSummonLevel(*player, 0), 1);
    EXPECT_EQ(getSummonLevel(*player, 5), 9);

    CreatureTargetSpell touch(SpellID::ARCANE_BOLT, 0, SpellSchool::SPECIAL, SpellTargetType::ENEMY,
                              AbilityDuration::NOT_APPLICABLE, 0, false, true,
                              {TargetingBits::STRAIGHT_LINE, TargetingBits::ADJACENT}, CreatureType::NONE,
                              [](Creature&, int, Creature&) { return true; });
    EXPECT_TRUE(touch.isValidTarget(*player, *monsterAt({6, 5})));
    EXPECT_FALSE(touch.isValidTarget(*player, *monsterAt({6, 6}))) << "diagonal is not adjacent for creatures";
    TileTargetSpell tile(SpellID::REMOVE_TRAP, 0, SpellSchool::SPECIAL, 0, false, {TargetingBits::ADJACENT},
                         [](Creature&, int, Position2D<short> const&) { return true; });
    EXPECT_FALSE(tile.isValidTile(*player, {6, 6})) << "off row and column without ALLOW_DIAGONAL";
    EXPECT_TRUE(tile.isValidTile(*player, {6, 5}));
    TileTargetSpell diagonal(SpellID::REMOVE_TRAP, 0, SpellSchool::SPECIAL, 0, false,
                             {TargetingBits::ADJACENT, TargetingBits::ALLOW_DIAGONAL},
                             [](Creature&, int, Position2D<short> const&) { return true; });
    // ALLOW_DIAGONAL opens the diagonal, but ADJACENT still limits the reach to one step, so {7,
    // 7} is refused.
    EXPECT_TRUE(diagonal.isValidTile(*player, {6, 6}));
    EXPECT_FALSE(diagonal.isValidTile(*player, {7, 7}));
}

TEST(CastingRoll, Thresholds) {
    using vorrak::Creatures::CastOutcome;
    using vorrak::Creatures::castingRoll;
    struct Case {
        float w;
        int chance, skill, luck;
        bool sorcery;
        CastOutcome outcome;
    };
    // Many rows sit on a line or just beside it. The miscast line is 100 - Y, where Y falls from 5
    // at LUCK 0 to 0.5 at LUCK 100, and a roll equal to the line already miscasts. The other lines
    // include their own value: 5.0 is still critical, and 90.0 against a chance of 40 + 50 still
    // succeeds. A critical roll wins even when the chance is 0.
    Case const cases[] = {
        {94.99f, 100, 0, 0, false, CastOutcome::NORMAL},   // LUCK 0: the line is 95
        {95.0f, 100, 0, 0, false, CastOutcome::MISCAST},
        {97.6f, 100, 0, 60, false, CastOutcome::NORMAL},   // LUCK 60: Y 2.3, line 97.7
        {97.7f, 100, 0, 60, false, CastOutcome::MISCAST},
        {99.4f, 100, 0, 100, false, CastOutcome::NORMAL},  // LUCK 100: Y 0.5
        {99.5f, 100, 0, 100, false, CastOutcome::MISCAST},
        {97.4f, 100, 0, 0, true, CastOutcome::NORMAL},     // SORCERY halves Y: line 97.5
        {97.5f, 100, 0, 0, true, CastOutcome::MISCAST},
        {5.0f, 0, 0, 50, false, CastOutcome::CRITICAL},
        {5.01f, 40, 50, 50, false, CastOutcome::NORMAL},
        {10.0f, 0, 0, 50, true, CastOutcome::CRITICAL},
        {90.0f, 40, 50, 50, false, CastOutcome::NORMAL},
        {90.01f, 40, 50, 50, false, CastOutcome::FAILURE},
        {95.0f, 0, 100, 100, false, CastOutcome::NORMAL},  // skill 100 never fails
    };
    for (Case const& c : cases) {
        // castingRoll takes chance and skill as one sum; the row keeps them apart so that the
        // failure text can name both.
        EXPECT_EQ(castingRoll(c.w, c.chance + c.skill, c.luck, c.sorcery), c.outcome)
            << "W " << c.w << " chance " << c.chance << " skill " << c.skill << " luck " << c.luck;
    }
}

TEST_F(PlayerTest, StarEffectThroughTheSeam) {
    // The count of 16 is exact, so particles recorded earlier must go first.
    shown.particles.clear();
    drawStarEffect({5, 5}, vorrak::graphics::Colour{1, 2, 3});
    ASSERT_EQ(shown.particles.size(), 16u);
    for (auto const& star : shown.particles) {
        // Scattered up to half a tile around the tile; the small sprite sits at its square's centre.
        Position2D<float> const p = star->getPosition();
        EXPECT_GE(p.x, 4.5f);
        EXPECT_LT(p.x, 6.0f);
        EXPECT_GE(p.y, 4.5f);
        EXPECT_LT(p.y, 6.0f);
        EXPECT_GE(star->getSize(), 0.125f);
        EXPECT_LE(star->getSize(), 0.25f);
        EXPECT_EQ(star->getAlpha(), 255);
        EXPECT_EQ(star->getColour(), (vorrak::graphics::Colour{1, 2, 3}));
    }
}

TEST_F(PlayerTest, RandomChickenCurseMakesTheChickenForm) {
    // Only the chicken is left in the pool for this draw.
    auto const saved = SpellProfile::curses;
    // The pool is static and shared with other tests, which is why it is copied first and put back
    // at the end. With one entry left, the random draw can have just one result.
    SpellProfile::curses = {SpellID::CURSE_CHICKEN};
    player->receiveRandomCurse(10);
    auto const form = std::dynamic_pointer_cast<SummonedCreature>(SaveGame::getCurrent()->getFormOf(*player));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->getSummonType(), vorrak::Creatures::SummonType::CHICKEN);
    // This curse shows as a form standing in for the hero, not as an effect on the hero.
    EXPECT_FALSE(player->hasSpellEffect(SpellID::CURSE_CHICKEN));
    SpellProfile::curses = saved;
}

TEST_F(CastingTest, CounterspellAndResistance) {
    auto monster = monsterAt({8, 5});
    monster->attributes[A::MAX_HEALTH] = 100;
    monster->setHitPoints(100);
    auto* bolt = dynamic_cast<CreatureTargetSpell*>(SpellProfile::getSpellProfile(SpellID::ARCANE_BOLT));
    ASSERT_NE(bolt, nullptr);
    monster->addEffect(SpellID::COUNTERSPELL);
    // The countered spell harms its own caster: power 20 gives at least 20 / 5 + 4 = 8 points, so
    // at most 12 of these 20 hit points remain. The target keeps its 100.
    player->setHitPoints(20);
    EXPECT_TRUE(bolt->applyToTarget(*player, 20, monster)) << "countered counts as cast";
    EXPECT_EQ(monster->getHitPoints(), 100);
    EXPECT_LE(player->getHitPoints(), 20 - 8 + 0) << "at least power / 5 + 4 before resistance";
    monster->removeSpellEffect(SpellID::COUNTERSPELL);

    // Resistance of 100 absorbs the whole bolt, yet the spell still counts as cast; PENETRATION on
    // the caster then lets some harm through. A null target, by contrast, returns false.
    monster->attributes[A::MAGIC_RESISTANCE] = 100;
    EXPECT_TRUE(bolt->applyToTarget(*player, 20, monster));
    EXPECT_EQ(monster->getHitPoints(), 100);
    EXPECT_EQ(shown.sounds.back(), SOUND_ABSORB);
    player->addSpellEffect(SpellID::PENETRATION, 5, false, {});
    EXPECT_TRUE(bolt->applyToTarget(*player, 20, monster));
    EXPECT_LT(monster->getHitPoints(), 100);
    EXPECT_FALSE(bolt->applyToTarget(*player, 20, nullptr));
}

TEST_F(CastingTest, WandsCrystalsAndPotions) {
    // A wand of the bolt: 1 to 3 durability per cast, gone at 0, the turn always ends.
    auto wand = std::make_shared<Item>(ItemID(ItemKind::MAGIC_WAND_COMMON));
    // The wand's power 7 replaces the hero's spell power 10, so the monster drops from 100 to 93.
    // Consumption and break chance are set to 0, which leaves durability as the one way to lose
    // the wand.
    wand->setProperty(ItemProperty::EFFECT_POWER, 7);
    wand->setProperty(ItemProperty::MIN_DURABILITY_COST, 1);
    wand->setProperty(ItemProperty::MAX_DURABILITY_COST, 3);
    wand->setProperty(ItemProperty::CONSUMED_ON_USE, 0);
    wand->setProperty(ItemProperty::BREAK_CHANCE_ON_USE, 0);
    wand->setProperty(ItemProperty::MAX_DURABILITY, 50);
    wand->setDurability(4);
    player->getInventory().addItem(wand);
    player->addSpellEffect(SpellID::QUICKENING, 10, false, {});
    auto monster = monsterAt({8, 5});
    monster->setHitPoints(100);
    player->prepareSpell(SpellID::ARCANE_BOLT, wand);
    player->castSpell(SpellID::ARCANE_BOLT, {8, 5}, nullptr);
    EXPECT_EQ(monster->getHitPoints(), 93) << "the wand's power";
    EXPECT_GE(wand->getDurability(), 1);
    EXPECT_LE(wand->getDurability(), 3);
    EXPECT_EQ(player->getMana(), 20) << "items cost no mana";
    EXPECT_EQ(player->getEnergy(), 0);
    EXPECT_TRUE(player->hasSpellEffect(SpellID::QUICKENING)) << "a wand ends the turn, quickening stays";
    // One to three points of durability remain and a cast takes at least one, so three more casts
    // are enough and the limit of four leaves one to spare. The contains check ends the loop once
    // the wand is gone.
    for (int i = 0; i < 4 && player->getInventory().contains(wand); ++i) {
        player->energy = 35;
        player->prepareSpell(SpellID::ARCANE_BOLT, wand);
        player->castSpell(SpellID::ARCANE_BOLT, {8, 5}, nullptr);
    }
    EXPECT_FALSE(player->getInventory().contains(wand));

    // A crystal spell needs a crystal and uses one up, whatever its mana.
    SpellProfile::spellProfiles[SpellID::HEAL_WOUNDS] = std::make_unique<CasterTargetSpell>(
        SpellID::HEAL_WOUNDS, 3, SpellSchool::BASIC_MAGIC, AbilityDuration::NOT_APPLICABLE, 0, true,
        [](Creature&, int) { return true; });
    // With mana cost 0 and full skill, the missing crystal is the reason for the refusal; once two
    // crystals are in the inventory, the cast takes one.
    player->spellLevels[SpellID::HEAL_WOUNDS] = 100;
    player->prepareSpell(SpellID::HEAL_WOUNDS, nullptr);
    EXPECT_FALSE(player->getPreparedSpell());
    auto crystals = std::make_shared<Item>(ItemKind::CRYSTAL_BLUE);
    crystals->setCount(2);
    player->getInventory().addItem(crystals);
    player->prepareSpell(SpellID::HEAL_WOUNDS, nullptr);
    ASSERT_TRUE(player->getPreparedSpell());
    player->castSpell(SpellID::HEAL_WOUNDS, {5, 5}, nullptr);
    EXPECT_EQ(crystals->getCount(), 1);

    // A drunk potion's friendly spell acts on the drinker, whatever the tile.
    Creature* healed = nullptr;
    // The effect keeps a reference to the local healed, so this spell must not be cast after the
    // test body ends; TearDown replaces it.
    SpellProfile::spellProfiles[SpellID::MAGIC_BANDAGE] = std::make_unique<CreatureTargetSpell>(
        SpellID::MAGIC_BANDAGE, 6, SpellSchool::BASIC_MAGIC, SpellTargetType::FRIENDLY,
        AbilityDuration::NOT_APPLICABLE, 2, false, false, std::initializer_list<TargetingBits::Enum>{},
        CreatureType::NONE, [&](Creature&, int, Creature& target) {
            healed = &target;
            return true;
        });
    auto potion = std::make_shared<Item>(ItemID(ItemKind::POTION));
    potion->setProperty(ItemProperty::EFFECT_POWER, 10);
    potion->setProperty(ItemProperty::CONSUMED_ON_USE, 1);
    player->getInventory().addItem(potion);
    player->prepareSpell(SpellID::MAGIC_BANDAGE, potion);
    player->castSpell(SpellID::MAGIC_BANDAGE, {15, 15}, nullptr);
    EXPECT_EQ(healed, player.get());
    EXPECT_FALSE(player->getInventory().contains(potion)) << "used up";
}

TEST_F(PlayerTest, FearFleesToTheFarthestFreeTile) {
    auto monster = monsterAt({7, 5});
    auto const* fear = SpellProfile::getSpellProfile(SpellID::FEAR);
    ASSERT_NE(fear, nullptr);
    applyFear(*fear, *player, *monster, 0);  // 4 steps at most
    Position2D<short> const p = monster->getPosition();
    // Distances are counted along rows and columns. The monster starts 2 tiles from the hero, so a
    // valid flight ends more than 2 away from the hero.
    int const steps = std::abs(p.x - 7) + std::abs(p.y - 5);
    EXPECT_GT(steps, 0);
    EXPECT_LE(steps, 4);
    EXPECT_GT(std::abs(p.x - 5) + std::abs(p.y - 5), 2) << "farther from the caster than before";
    EXPECT_TRUE(monster->hasSpellEffect(SpellID::FEAR));
}

TEST_F(PlayerTest, BreathStreamThroughTheSeam) {
    shown.clear();
    spawnBreathAttack({5, 5}, {9, 5}, "fire.png", 74);
    EXPECT_EQ(shown.sounds, std::vector<SoundID>{SOUND_FIREBALL});
    ASSERT_EQ(shown.particles.size(), 20u);
    // Twenty pauses of 25 milliseconds, as many as there are particles, make half a second in
    // total.
    EXPECT_EQ(shown.pauses, std::vector<std::chrono::milliseconds>(20, std::chrono::milliseconds(25)));
    EXPECT_EQ(shown.particleWaits, 1u);
    for (auto const& particle : shown.particles) EXPECT_FLOAT_EQ(particle->getSize(), 0.05f);
}

TEST_F(PlayerTest, SpellsongToggle) {
    vorrak::testing::RunningGameStandIn game;  // installed over the fixture's for this test
    Spellsong march(SpellID::THE_ENDLESS_MARCH, 1, 24);
    Spellsong drums(SpellID::WAR_DRUMS, 2, 24);
    EXPECT_TRUE(march.cast(*player, 10));
    EXPECT_EQ(game.song, SpellID::THE_ENDLESS_MARCH);
    EXPECT_TRUE(drums.cast(*player, 10)) << "another song replaces it";
    EXPECT_EQ(game.song, SpellID::WAR_DRUMS);
    EXPECT_FALSE(drums.cast(*player, 10)) << "stopping costs nothing";
    EXPECT_FALSE(game.song);
}

TEST_F(PlayerTest, OpenLock) {
    struct Case {
        uint8_t before;
        uint8_t state;
        bool greater, opened;
        uint8_t after;
        bool wakes;
    };
    // An opened lock is the same tile value plus one, such as 40 to 41. Values 47, 49 and 87 open
    // with greater set and stay shut without it; 41 is left alone even then. Value 85 opens when
    // its state is 0, but with state 1 it is a mimic: the tile becomes 0, a monster appears and
    // the result is false.
    Case const cases[] = {
        {40, 0, false, true, 41, false}, {49, 0, false, false, 49, false}, {49, 0, true, true, 50, false},
        {47, 0, true, true, 48, false},  {47, 0, false, false, 47, false}, {85, 0, false, true, 86, false},
        {85, 1, false, false, 0, true}, {87, 0, false, false, 87, false}, {87, 0, true, true, 88, false},
        {41, 0, true, false, 41, false},
    };
    for (Case const& c : cases) {
        Tile& tile = level().getTile({6, 5});
        tile.foreground = c.before;
        tile.state = c.state;
        EXPECT_EQ(openLock(*player, {6, 5}, c.greater), c.opened) << int(c.before);
        EXPECT_EQ(tile.foreground, c.after) << int(c.before);
        // The grid is indexed by x first, [6][5] for {6, 5}. A woken mimic is removed at the end
        // of its row, or later rows would find it on the tile.
        auto const woke = level().getMonsterGrid()[6][5];
        EXPECT_EQ(woke != nullptr, c.wakes) << int(c.before);
        if (!woke) continue;
        EXPECT_EQ(woke->getMonsterID(), vorrak::Creatures::MonsterID::MIMIC);
        level().removeMonster(*woke);
    }
}

TEST_F(PlayerTest, AFormsEndLeavesTheSongPlaying) {
    running.song = SpellID::WAR_DRUMS;
    player->setTrait(TraitID::SPELLSONGS);
    {
        // The bat has its owner's SPELLSONGS trait, so its end is a case that could stop the song.
        // The inner block drops the pointer held here, and the song must outlive it.
        auto bat = std::make_shared<vorrak::Creatures::SummonedCreature>(vorrak::Creatures::SummonType::BAT, 20, player);
        EXPECT_EQ(bat->getTraitLevel(TraitID::SPELLSONGS), 1);
    }
    EXPECT_EQ(running.song, SpellID::WAR_DRUMS);
}

TEST_F(PlayerTest, SharedRoutines) {
    vorrak::Creatures::SummonedCreature crab(vorrak::Creatures::SummonType::WOLF, 10, {6, 5}, 1);
    // Applying the status twice must leave both its duration and its modifier as after the first
    // time: fire resistance is 25 above the base value, not 50.
    applyWetStatus(crab);
    int const first = crab.getSpellEffectDuration(SpellID::STATUS_WET);
    EXPECT_GE(first, 10);
    applyWetStatus(crab);
    EXPECT_EQ(crab.getSpellEffectDuration(SpellID::STATUS_WET), first) << "renewed, not added up";
    EXPECT_EQ(crab.getAttribute(A::FIRE_RESISTANCE) - crab.getBaseAttribute(A::FIRE_RESISTANCE), 25);

    auto monster = monsterAt({6, 6});
    EXPECT_FALSE(rollDoubleDamage(*monster)) << "monsters never";
    int doubled = 0;
    player->baseAttributes[A::LUCK] = 100;
    // About 140 of 400 rolls are expected at 35 per cent, with a standard deviation near 9.5. The
    // bounds 100 and 180 lie about four deviations away, so a failure by bad luck is very rare.
    for (int i = 0; i < 400; ++i) doubled += rollDoubleDamage(*player) ? 1 : 0;
    EXPECT_GT(doubled, 100);  // about 35 per cent
    EXPECT_LT(doubled, 180);
}

TEST_F(CastingTest, ForkMagicAndTileChecks) {
    auto monster = monsterAt({8, 5});
    monster->setHitPoints(100);
    player->addSpellEffect(SpellID::FORK_MAGIC, 10, false, {});
    player->prepareSpell(SpellID::ARCANE_BOLT, nullptr);
    player->castSpell(SpellID::ARCANE_BOLT, {8, 5}, nullptr);
    // Both bolts share one casting roll, so the total is twice the plain harm, 20, or twice the
    // critical harm, 30; a mix of 10 and 15 is not accepted.
    int const power = player->getAttribute(A::SPELL_POWER);
    int const dealt = 100 - monster->getHitPoints();
    EXPECT_TRUE(dealt == 2 * power || dealt == 2 * (power + power / 2)) << dealt << " the bolt twice";
    EXPECT_FALSE(player->hasSpellEffect(SpellID::FORK_MAGIC));

    // A tile spell without ALLOW_DIAGONAL aimed off its row and column: refused, nothing paid.
    bool hit = false;
    SpellProfile::spellProfiles[SpellID::REMOVE_TRAP] = std::make_unique<TileTargetSpell>(
        SpellID::REMOVE_TRAP, 8, SpellSchool::BASIC_MAGIC, 5, false,
        std::initializer_list<TargetingBits::Enum>{TargetingBits::STRAIGHT_LINE},
        [&](Creature&, int, Position2D<short> const&) { return hit = true; });
    player->spellLevels[SpellID::REMOVE_TRAP] = 100;
    // The forked bolt ended the turn and was paid for, so energy is restored and the mana is read
    // now rather than assumed to be 20.
    player->energy = 35;
    int const mana = player->getMana();
    player->prepareSpell(SpellID::REMOVE_TRAP, nullptr);
    player->castSpell(SpellID::REMOVE_TRAP, {7, 7}, nullptr);
    EXPECT_FALSE(hit);
    EXPECT_EQ(player->getMana(), mana);
    EXPECT_EQ(player->getEnergy(), 35);
    EXPECT_EQ(shown.sounds.back(), SOUND_ERROR);
    player->prepareSpell(SpellID::REMOVE_TRAP, nullptr);
    player->castSpell(SpellID::REMOVE_TRAP, {5, 8}, nullptr);
    EXPECT_TRUE(hit);
}

TEST(CombatStanceIds, InvalidStanceFallsBackWithAnError) {
    LogCapture capture;
    // COMBAT_STYLE_DEFENSIVE is also the right answer for a valid stance, so the returned id alone
    // does not reveal the fallback; the logged errors do. NONE is 0, and 15 is one past the last
    // stance.
    EXPECT_EQ(CombatStanceSpell::getSpellIDForStance(CombatStance::NONE), SpellID::COMBAT_STYLE_DEFENSIVE);
    EXPECT_EQ(CombatStanceSpell::getSpellIDForStance(CombatStance::Enum(15)), SpellID::COMBAT_STYLE_DEFENSIVE);
    EXPECT_EQ(capture.texts(LogLevel::ERROR),
              (std::vector<std::string>{"Request for invalid combat style 0", "Request for invalid combat style 15"}));
    // Values 1 to 14 in order map to the stance abilities' ids.
    constexpr SpellID::Enum ids[] = {SpellID::COMBAT_STYLE_OFFENSIVE, SpellID::COMBAT_STYLE_DEFENSIVE,
                                     SpellID::COMBAT_STYLE_BLADE_FLURRY, SpellID::COMBAT_STYLE_HIDDEN_BLADE,
                                     SpellID::COMBAT_STYLE_COUNTERSTRIKE, SpellID::COMBAT_STYLE_DEFENSIVE_STANCE,
                                     SpellID::COMBAT_STYLE_VITAL_STRIKE, SpellID::COMBAT_STYLE_LUNGE,
                                     SpellID::COMBAT_STYLE_RECKLESS_ATTACK, SpellID::COMBAT_STYLE_SHIELDBREAKER,
                                     SpellID::COMBAT_STYLE_SAVAGE_STRIKE, SpellID::COMBAT_STYLE_CRUSHING_BLOW,
                                     SpellID::COMBAT_STYLE_DIRTY_BLOW, SpellID::COMBAT_STYLE_GO_FOR_THE_EYES};
    for (int value = 1; value <= 14; ++value) {
        EXPECT_EQ(CombatStanceSpell::getSpellIDForStance(CombatStance::Enum(value)), ids[value - 1]) << value;
    }
}

namespace {
// Records what spell code asks the scene to show. Constructing one installs it and destroying it
// installs null, so it must be alive while the spell code under test runs, and a second one alive
// at the same time would displace the first.
struct RecordingScene : SpellScene {
    RecordingScene() { install(this); }
    ~RecordingScene() override { install(nullptr); }
    void showBolt(std::shared_ptr<vorrak::graphics::BoltParticle> const&) override { ++bolts; }
    void addLight(std::shared_ptr<Particle> const&, vorrak::graphics::Colour const& colour,
                  Position2D<short> const& position) override {
        lights.emplace_back(colour, position);
    }
    void invalidateLightMap() override { ++invalidations; }
    int bolts = 0, invalidations = 0;
    std::vector<std::pair<vorrak::graphics::Colour, Position2D<short>>> lights;
};
}  // namespace

TEST_F(PlayerTest, LightningBoltTrailAndDamage) {
    RecordingScene scene;
    auto monster = monsterAt({5, 8});  // straight below: a vertical bolt
    monster->setHitPoints(50);
    shown.clear();
    spawnLightningBolt(*player, player->getPosition(), *monster, 7);
    EXPECT_EQ(shown.sounds.front(), SOUND_LIGHTNING);
    EXPECT_EQ(scene.bolts, 1);
    EXPECT_EQ(scene.invalidations, 2);
    EXPECT_EQ(monster->getHitPoints(), 43);
    // Steps -1..3 along the column, each with side stars left and right.
    ASSERT_EQ(scene.lights.size(), 15u);
    // The bolt runs from {5, 5} to {5, 8}, with steps -1 to 3 at rows 4 to 8. A step adds its
    // centre light at 128, then a left and a right one; the right one is checked at 64, half as
    // bright. Five steps of three make the 15 lights, kept in the order they were added.
    EXPECT_EQ(scene.lights[0].second, (Position2D<short>{5, 4}));
    EXPECT_EQ(scene.lights[0].first, (vorrak::graphics::Colour{128, 128, 128}));
    EXPECT_EQ(scene.lights[1].second, (Position2D<short>{4, 4}));
    EXPECT_EQ(scene.lights[2].second, (Position2D<short>{6, 4}));
    EXPECT_EQ(scene.lights[2].first, (vorrak::graphics::Colour{64, 64, 64}));
    EXPECT_EQ(scene.lights.back().second, (Position2D<short>{6, 8}));
    ASSERT_GE(shown.particles.size(), 15u);  // the hit may show more
    for (size_t i = 0; i < 15; ++i) EXPECT_FLOAT_EQ(shown.particles[i]->getSize(), 0.1f);
}

namespace {
// The player's level drawn by a headless renderer, in a fresh folder holding a
// plain white "cursor.png".
class SpellCursorTest : public PlayerTest {
protected:
    // The order matters. The working directory moves first because the image is written by a
    // relative path, and the video subsystem is up before the renderer is created. Emptying the
    // resource manager keeps pictures loaded by earlier tests from being used instead of those
    // written here.
    void SetUp() override {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ResourceManager::cleanUp();
        writeImage("graphics/cursor.png", 32, 32, [](int, int) { return Pixel{255, 255, 255, 255}; });
        PlayerTest::SetUp();
        renderer = std::make_unique<Renderer>(800, 600, false, "auto", false);
    }
    void TearDown() override {
        PlayerTest::TearDown();
        // The renderer goes before the video subsystem it depends on is shut down, and the old
        // working directory is restored before dir is destroyed with the fixture.
        renderer.reset();
        ResourceManager::cleanUp();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        std::filesystem::current_path(previous);
    }
    // The colour the spell's cursor leaves in the middle of the tile.
    Pixel cursorOver(SpellID::Enum spell, Position2D<short> tile) {
        SpellProfile const* profile = SpellProfile::getSpellProfile(spell);
        renderer->setCamera(tile.x, tile.y);  // the tile then starts at (368, 268)
        renderer->beginFrame();
        // Clearing to black makes a half-transparent cursor come out at half its colour. A
        // profile's cursorRenderer may be empty, as for BAT_SHAPE, so this helper must be given a
        // spell that aims. The pixel read is the middle of the 800 by 600 window: 368 + 32 = 400
        // and 268 + 32 = 300.
        SDL_SetRenderDrawColor(renderer->getSDLRenderer(), 0, 0, 0, 255);
        SDL_RenderClear(renderer->getSDLRenderer());
        profile->cursorRenderer(*renderer, *player, tile);
        Pixel const pixel = readPixel(*renderer, 368 + 32, 268 + 32);
        renderer->endFrame();
        return pixel;
    }

    TempDir dir;
    std::filesystem::path previous;
    std::unique_ptr<Renderer> renderer;
};
}  // namespace

// A tile skill aims by its kind's rule; burning webs draws its own faint
// cursor instead: a flame over a web, the plain cursor elsewhere, never red.
TEST_F(SpellCursorTest, FishingAimsLikeATileSpellAndBurningWebsShowsAFlameOverAWeb) {
    writeImage("graphics/particles/target_cursor_flame.png", 32, 32, [](int, int) { return Pixel{255, 128, 0, 255}; });
    Pixel const red{255, 0, 0, 255}, white{255, 255, 255, 255};
    EXPECT_EQ(cursorOver(SpellID::FISHING, {6, 5}), white) << "next to the caster, in line";
    EXPECT_EQ(cursorOver(SpellID::FISHING, {7, 8}), red) << "out of reach";
    EXPECT_EQ(cursorOver(SpellID::FISHING, {-1, 5}), red) << "outside the level";
    EXPECT_FALSE(SpellProfile::getSpellProfile(SpellID::BAT_SHAPE)->cursorRenderer) << "a caster spell aims at nothing";

    level().getTile({6, 5}).foreground = fg::WEB;
    // Half strength over black gives 127.5 for 255, so rounding may go either way; two steps of
    // slack per channel allow for it. Alpha is not compared.
    auto const near = [](Pixel const& p, Pixel const& q) {
        return std::abs(p.r - q.r) <= 2 && std::abs(p.g - q.g) <= 2 && std::abs(p.b - q.b) <= 2;
    };
    Pixel const flame = cursorOver(SpellID::BURN_SPIDERWEBS, {6, 5});
    EXPECT_TRUE(near(flame, Pixel{128, 64, 0, 255})) << flame << ": the flame at half strength over the web";
    Pixel const plain = cursorOver(SpellID::BURN_SPIDERWEBS, {9, 9});
    EXPECT_TRUE(near(plain, Pixel{128, 128, 128, 255})) << plain << ": the plain cursor, faint and never red, elsewhere";
}

// An archer's crosshair is yellow on a tile the shot reaches along a row or a
// column, red on one it could reach only diagonally or past a wall.
TEST_F(SpellCursorTest, TheCrosshairIsRedOnATileReachedOnlyDiagonally) {
    // A white picture takes on the tint unchanged, so the pixel read back is the tint itself. The
    // wall at {5, 7} stands between the hero and {5, 9}, which would otherwise be in line along
    // the column.
    writeImage("graphics/crosshair.png", 32, 32, [](int, int) { return Pixel{255, 255, 255, 255}; });
    ASSERT_EQ(player->getPosition(), (Position2D<short>{5, 5}));
    level().getTile({5, 7}).background = vorrak::level::tiles::bg::BRICKWALL;
    Pixel const yellow{255, 255, 0, 255}, red{255, 0, 0, 255};
    struct Case {
        Position2D<short> tile;
        Pixel colour;
        char const* what;
    };
    for (Case const& c : {Case{{8, 5}, yellow, "along the row"}, Case{{5, 2}, yellow, "along the column"},
                          Case{{6, 6}, red, "the next diagonal"}, Case{{8, 8}, red, "along a diagonal"},
                          Case{{5, 9}, red, "past a wall"}}) {
        EXPECT_EQ(cursorOver(SpellID::SHOOT_ARROW, c.tile), c.colour) << c.what;
    }
}

}  // namespace vorrak::ability

namespace vorrak::ability {

// The cast from an item draws once against the chance the item box shows
// (items::breakChance): at the chance the item is used up, one above it wand
// lore has kept it (a wand says so), above the share wand lore took it simply
// holds. Each row seeds the generator so that the draw lands where it names.
TEST_F(CastingTest, ACastFromAnItemBreaksItAtTheChanceTheBoxShows) {
    // The expected message is compared in English, so the language files are loaded first; cleanUp
    // at the end drops them again for later tests.
    auto const english = std::filesystem::path(VORRAK_SOURCE_DIR) / "data/languages/english";
    ResourceManager::loadLanguageFile(english / "items.txt");
    ResourceManager::loadLanguageFile(english / "language.txt");
    // Seeds the generator so that its next draws from 1 to 100 fall in the ranges given.
    using Draws = std::vector<std::pair<int, int>>;
    auto seedDrawing = [](Draws const& draws) {
        // Tries seeds upward, making one draw per range in order, until one fits; seeding with it
        // again rewinds the sequence, so the cast sees the same draws. There is no upper limit, so
        // a range must overlap 1 to 100 or the search does not end. The item's draw has to come
        // first in the cast: a new random draw ahead of it would shift the rows.
        for (uint64_t seed = 1;; ++seed) {
            globalRandom.seed(seed);
            bool const fits = std::all_of(draws.begin(), draws.end(), [](auto const& range) {
                int const draw = globalRandom.uniformInt(1, 100);
                return draw >= range.first && draw <= range.second;
            });
            if (fits) return globalRandom.seed(seed);
        }
    };
    struct Row {
        char const* name;
        ItemID item;
        bool thaumaturgy, wandlore, arcaneWritings;
        int chance;
        Draws draws;
        bool usedUp, heldMessage;
    };
    // From a break chance of 20, thaumaturgy halves to 10, wand lore takes a quarter off to 15,
    // and both give 7.5, cut to 7. With both, draws 8 to 10 are the lore's share and a wand says
    // it held; 11 is above the 10 of thaumaturgy alone, so it holds silently. A rod kept by the
    // lore, at 16, says nothing. In the last row a halved chance would keep the scroll at 51 or
    // more.
    std::vector<Row> const rows{
        {"wand", ItemKind::MAGIC_WAND_COMMON, false, false, false, 20, {{20, 20}}, true, false},
        {"wand above", ItemKind::MAGIC_WAND_COMMON, false, false, false, 20, {{21, 21}}, false, false},
        {"rod, thaumaturgy", ItemKind::MAGIC_ROD_COMMON, true, false, false, 10, {{10, 10}}, true, false},
        {"rod, thaumaturgy above", ItemKind::MAGIC_ROD_COMMON, true, false, false, 10, {{11, 11}}, false, false},
        {"rod, wand lore", ItemKind::MAGIC_ROD_COMMON, false, true, false, 15, {{15, 15}}, true, false},
        {"rod, wand lore above", ItemKind::MAGIC_ROD_COMMON, false, true, false, 15, {{16, 16}}, false, false},
        {"wand, both", ItemKind::MAGIC_WAND_COMMON, true, true, false, 7, {{7, 7}}, true, false},
        {"wand, both, kept by the lore", ItemKind::MAGIC_WAND_COMMON, true, true, false, 7, {{8, 8}}, false, true},
        {"wand, both, last kept by the lore", ItemKind::MAGIC_WAND_COMMON, true, true, false, 7, {{10, 10}}, false, true},
        {"wand, both, above the lore's share", ItemKind::MAGIC_WAND_COMMON, true, true, false, 7, {{11, 11}}, false, false},
        // Arcane writings keep a spent scroll on a second chance of 25, and only a scroll.
        {"wand, arcane writings", ItemKind::MAGIC_WAND_COMMON, false, false, true, 20, {{20, 20}, {1, 25}}, true, false},
        {"scroll, arcane writings", ItemKind::SPELL_SCROLL, false, false, true, 100, {{25, 25}}, false, true},
        {"scroll, arcane writings above", ItemKind::SPELL_SCROLL, false, false, true, 100, {{26, 26}}, true, false},
        {"scroll", ItemKind::SPELL_SCROLL, false, false, false, 100, {{1, 25}}, true, false},
        // Thaumaturgy halves a break, not the spending of a consumed thing.
        {"scroll, thaumaturgy", ItemKind::SPELL_SCROLL, true, false, false, 100, {{51, 100}}, true, false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        auto item = std::make_shared<Item>(row.item);
        item->setProperty(ItemProperty::EFFECT, SpellID::MAGE_ARMOUR);
        item->setProperty(ItemProperty::BREAK_CHANCE_ON_USE, 20);
        // A durability cost of 0 keeps wear out of the test, so the draw alone decides whether the
        // item goes.
        item->setProperty(ItemProperty::MIN_DURABILITY_COST, 0);
        item->setProperty(ItemProperty::MAX_DURABILITY_COST, 0);
        player->getInventory().addItem(item);
        player->setTrait(TraitID::THAUMATURGY, row.thaumaturgy);
        player->learnedPerks[PerkID::WANDLORE] = row.wandlore;
        player->setTrait(TraitID::ARCANE_WRITINGS, row.arcaneWritings);
        // Fatal, because the row's draws mean nothing against another chance.
        ASSERT_EQ(items::breakChance(*player, *item).percent, row.chance);
        shown.clear();
        seedDrawing(row.draws);
        player->energy = 35;
        player->prepareSpell(SpellID::MAGE_ARMOUR, item);
        player->castSpell(SpellID::MAGE_ARMOUR, {5, 5}, nullptr);
        EXPECT_EQ(!player->getInventory().contains(item), row.usedUp);
        std::string const held = item->getName() + " holds together.";
        bool const told = std::any_of(shown.messages.begin(), shown.messages.end(), [&](auto const& m) { return m.text == held; });
        EXPECT_EQ(told, row.heldMessage) << held;
        // A kept item would otherwise stay in the inventory for the next row.
        player->getInventory().removeItem(item);
    }
    ResourceManager::cleanUp();
}

}  // namespace vorrak::ability

namespace vorrak::ability {

// The casting roll of one's own spell fails above the cast chance the spell
// box shows (getSpellCastChance: the attribute and the skill in the spell), not
// above the attribute alone. The generator is seeded so that the roll lands
// just at or just above that chance.
TEST_F(CastingTest, AnOwnSpellFailsAboveTheCastChanceTheBoxShows) {
    auto const english = std::filesystem::path(VORRAK_SOURCE_DIR) / "data/languages/english";
    ResourceManager::loadLanguageFile(english / "language.txt");
    player->baseAttributes[A::MAX_MANA] = 100;
    auto seedRolling = [](float low, float high) {
        // The interval is open below and closed above, to match a roll that fails above the chance
        // and not at it. With a chance of 60, the first pass would roll in (59.5, 60] and the
        // second in (60, 60.5].
        for (uint64_t seed = 1;; ++seed) {
            globalRandom.seed(seed);
            float const w = vorrak::Creatures::uniformReal() * 100.0f;
            if (w > low && w <= high) return globalRandom.seed(seed);
        }
    };
    for (bool const above : {false, true}) {
        SCOPED_TRACE(above ? "just above the chance" : "just at the chance");
        // The effect is the sign of success, so one left by the first pass must go. The skill is
        // set back to 50 because that pass raised it, which would move the chance.
        player->removeSpellEffect(SpellID::MAGE_ARMOUR);
        player->spellLevels[SpellID::MAGE_ARMOUR] = 50;  // a cast practises it
        int const chance = player->getSpellCastChance(SpellID::MAGE_ARMOUR);
        ASSERT_EQ(chance, player->getAttribute(A::SPELL_CAST_CHANCE) + 50) << "the skill counts";
        // Half a point above the chance must still lie under the miscast line, or the second pass
        // would miscast instead of fail.
        ASSERT_LT(chance, 94);
        player->mana = 20;
        player->energy = 35;
        shown.clear();
        if (above) seedRolling(float(chance), float(chance) + 0.5f);
        else seedRolling(float(chance) - 0.5f, float(chance));
        player->prepareSpell(SpellID::MAGE_ARMOUR, nullptr);
        player->castSpell(SpellID::MAGE_ARMOUR, {0, 0}, nullptr);
        EXPECT_EQ(player->hasSpellEffect(SpellID::MAGE_ARMOUR), !above);
        bool const fizzled = std::any_of(shown.messages.begin(), shown.messages.end(),
                                         [](auto const& m) { return m.text == "The spell fizzles out."; });
        EXPECT_EQ(fizzled, above);
    }
    // Sorcery moves the line of a critical cast from 5 to 10.
    for (bool const sorcery : {false, true}) {
        SCOPED_TRACE(sorcery ? "a sorcerer rolls 5 to 10" : "a caster rolls 5 to 10");
        player->setTrait(TraitID::SORCERY, sorcery);
        player->mana = 20;
        player->energy = 35;
        shown.clear();
        // The roll falls in (5, 10]: above the usual critical line of 5, but within the 10 of
        // SORCERY.
        seedRolling(5.0f, 10.0f);
        player->prepareSpell(SpellID::MAGE_ARMOUR, nullptr);
        player->castSpell(SpellID::MAGE_ARMOUR, {0, 0}, nullptr);
        bool const critical = std::any_of(shown.messages.begin(), shown.messages.end(),
                                          [](auto const& m) { return m.text == "The spell surges with extra power!"; });
        EXPECT_EQ(critical, sorcery);
    }
    ResourceManager::cleanUp();
}

// The chance a spell's box shows is the one the casting roll uses, within 0
// to 100 as the roll treats it: the attribute and the skill summed past either
// end (Animate Skeleton's box read 101 %) stand at that end.
TEST_F(CastingTest, TheCastChanceShownIsTheRollsWithinZeroAndAHundred) {
    player->baseAttributes[A::LUCK] = 0;
    // Read before a modifier is added, so a row can solve for the one it needs: sum - skill -
    // attribute. In the first row the attribute has to become 101 - 100 = 1.
    int const attribute = player->getAttribute(A::SPELL_CAST_CHANCE);
    struct Case {
        int sum;
        uint8_t skill;
        int shown;
    };
    // The last row shows that the sum is limited and not the attribute alone: -40 and skill 10
    // make -30, shown as 0, whereas an attribute first raised to 0 would give 10.
    Case const cases[] = {{101, 100, 100}, {100, 100, 100}, {99, 99, 99}, {1, 1, 1}, {0, 0, 0}, {-1, 0, 0}, {-30, 10, 0}};
    for (Case const& c : cases) {
        SCOPED_TRACE(::testing::Message() << "attribute and skill " << c.sum);
        // Drops the modifier of the row before, which would otherwise count in this sum.
        // MAGE_ARMOUR serves here just to carry it.
        player->removeSpellEffect(SpellID::MAGE_ARMOUR);
        player->addSpellEffect(SpellID::MAGE_ARMOUR, 10, false,
                               {{A::SPELL_CAST_CHANCE, int16_t(c.sum - c.skill - attribute)}});
        player->spellLevels[SpellID::ANIMATE_SKELETON] = c.skill;
        ASSERT_EQ(player->getAttribute(A::SPELL_CAST_CHANCE) + c.skill, c.sum);
        EXPECT_EQ(player->getSpellCastChance(SpellID::ANIMATE_SKELETON), c.shown);
        SpellDescriptionBox box(*player);
        box.setSpell(SpellID::ANIMATE_SKELETON);
        // The label is looked up on both sides, so the check does not depend on which language is
        // loaded.
        EXPECT_EQ(box.castChanceLine(),
                  fmt::format("{} {}%", ResourceManager::getString(StringID("[ATTRIBUTE_SPELL_CAST_CHANCE]")), c.shown));
    }
}

}  // namespace vorrak::ability
