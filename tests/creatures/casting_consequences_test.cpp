// What each outcome of the casting roll costs a hero who casts a known spell
// (mana, skill, life, the turn), and the two curses that act inside the damage
// and effect rules: CURSE_OF_TIAMAT's point of harm at each tick and
// CURSE_OF_HOD's armour that absorbs nothing. The roll's draw is the first of
// the cast, so a seed is picked whose first draw lands where a case wants it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "ability/spell_effect.h"
#include "ability/spell_id.h"
#include "ability/spell_kinds.h"
#include "ability/spell_profile.h"
#include "creatures/creature_rules.h"
#include "creatures/damage_type.h"
#include "creatures/trait_id.h"
#include "engine/random.h"
#include "engine/sound_ids.h"
#include "player_fixture.h"

namespace vorrak::ability {
namespace {

using vorrak::Creatures::Creature;
using A = AttributeID;
namespace CreatureType = vorrak::Creatures::CreatureType;

// The spell's level and mana cost; the bolt harms by its power.
constexpr int BOLT_LEVEL = 6, BOLT_COST = 3, POWER = 10, MANA = 20;

class CastingConsequences : public vorrak::testing::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        SpellProfile::spellProfiles[SpellID::ARCANE_BOLT] = std::make_unique<CreatureTargetSpell>(
            SpellID::ARCANE_BOLT, BOLT_LEVEL, SpellSchool::BASIC_MAGIC, SpellTargetType::ENEMY,
            AbilityDuration::NOT_APPLICABLE, BOLT_COST, false, false,
            std::initializer_list<TargetingBits::Enum>{TargetingBits::STRAIGHT_LINE}, CreatureType::NONE,
            [](Creature& caster, int power, Creature& target) {
                target.takeDamage(&caster, "bolt", power, DamageType::MAGIC, true, true);
                return true;
            });
        player->baseAttributes[A::LUCK] = 100;  // a miscast only from 99.5 on
        player->baseAttributes[A::SPELL_POWER] = POWER;
        player->baseAttributes[A::MAX_HEALTH] = 100;
        player->baseAttributes[A::MAX_MANA] = 30;
        player->setHitPoints(100);
        target = monsterAt({8, 5});
    }
    void TearDown() override {
        SpellProfile::initializeSpells();
        PlayerTest::TearDown();
    }

    // Prepares the bolt, seeds the generator so that the roll's draw W lies in
    // [low, high), and casts it at the monster.
    void castWithRollIn(float low, float high) {
        player->mana = MANA;
        player->energy = 35;
        target->setHitPoints(100);
        player->prepareSpell(SpellID::ARCANE_BOLT, nullptr);
        ASSERT_EQ(player->getPreparedSpell(), SpellID::ARCANE_BOLT);
        uint64_t seed = 1;
        for (;; ++seed) {
            globalRandom.seed(seed);
            float const w = vorrak::Creatures::uniformReal() * 100.0f;
            if (w >= low && w < high) break;
            ASSERT_LT(seed, 200000u) << "no seed draws into [" << low << ", " << high << ")";
        }
        globalRandom.seed(seed);
        shown.clear();
        player->castSpell(SpellID::ARCANE_BOLT, {8, 5}, nullptr);
    }
    bool logged(char const* key) const {
        return std::any_of(shown.messages.begin(), shown.messages.end(),
                           [&](auto const& m) { return m.text == vorrak::Creatures::translate(key); });
    }

    std::shared_ptr<vorrak::testing::TestMonster> target;
};

// A miscast harms the caster by the spell's level and power, spends the mana
// and ends the turn; the spell does nothing and the skill does not rise.
TEST_F(CastingConsequences, AMiscastCostsTheManaAndHarmsTheCaster) {
    player->spellLevels[SpellID::ARCANE_BOLT] = 50;
    castWithRollIn(99.5f, 100.0f);
    ASSERT_TRUE(logged("[CHARACTER_MISCAST_SPELL]"));
    EXPECT_EQ(player->getMana(), MANA - BOLT_COST);
    // f = power / 100 + 1; low = (level / 2 + 1) f, high = (level + 1) f.
    int const lost = 100 - player->getHitPoints();
    EXPECT_GE(lost, int((BOLT_LEVEL * 0.5f + 1.0f) * 1.1f));
    EXPECT_LE(lost, int(float(BOLT_LEVEL + 1) * 1.1f));
    EXPECT_EQ(target->getHitPoints(), 100);
    EXPECT_EQ(player->getEnergy(), 0);
    EXPECT_EQ(player->getSpellLevel(SpellID::ARCANE_BOLT), 50);
}

// A failed cast spends the mana, ends the turn and still teaches: the skill of
// a known spell below 100 rises by five, up to 100; an unknown one stays 0.
TEST_F(CastingConsequences, AFailedCastPaysAndRaisesTheSkill) {
    // Every W above 5 fails (an effect without a rule of its own lowers the chance).
    player->addSpellEffect(SpellID::BLESSING_OF_WEALTH, SpellEffect::PERMANENT, false,
                           {AttributeModifier{A::SPELL_CAST_CHANCE, -300}});
    ASSERT_LT(player->getAttribute(A::SPELL_CAST_CHANCE) + 100, 10);
    struct Row {
        int skill, after;
    };
    for (Row const row : {Row{0, 0}, Row{1, 6}, Row{50, 55}, Row{97, 100}, Row{99, 100}, Row{100, 100}}) {
        SCOPED_TRACE(row.skill);
        player->spellLevels[SpellID::ARCANE_BOLT] = uint8_t(row.skill);
        castWithRollIn(10.0f, 99.0f);
        ASSERT_TRUE(logged("[CHARACTER_FAILS_SPELL]"));
        EXPECT_EQ(player->getSpellLevel(SpellID::ARCANE_BOLT), row.after);
        EXPECT_EQ(player->getMana(), MANA - BOLT_COST);
        EXPECT_EQ(target->getHitPoints(), 100);
        EXPECT_EQ(player->getEnergy(), 0);
        EXPECT_EQ(player->getHitPoints(), 100);
    }
}

// A critical cast adds half the power; under SORCERY (whose critical line is
// 10, not 5) it costs no mana, and says so. A plain cast under SORCERY pays.
TEST_F(CastingConsequences, ACriticalCastUnderSorceryIsFree) {
    struct Row {
        char const* what;
        bool sorcery;
        float low, high;
        bool critical, paid;
    };
    for (Row const row : {Row{"critical, SORCERY", true, 0.0f, 5.0f, true, false},
                          Row{"critical by SORCERY's line", true, 5.5f, 10.0f, true, false},
                          Row{"critical without SORCERY", false, 0.0f, 5.0f, true, true},
                          Row{"plain, SORCERY", true, 10.5f, 60.0f, false, true}}) {
        SCOPED_TRACE(row.what);
        if (row.sorcery) player->setTrait(TraitID::SORCERY);
        else player->setTrait(TraitID::SORCERY, 0);
        player->spellLevels[SpellID::ARCANE_BOLT] = 100;
        castWithRollIn(row.low, row.high);
        EXPECT_EQ(logged("[CHARACTER_CRITICAL_SPELL]"), row.critical);
        EXPECT_EQ(100 - target->getHitPoints(), row.critical ? POWER + POWER / 2 : POWER);
        EXPECT_EQ(player->getMana(), row.paid ? MANA - BOLT_COST : MANA);
        EXPECT_EQ(logged("[SPELL_FREE_MANA_COST]"), !row.paid);
        EXPECT_EQ(player->getEnergy(), 0);
    }
}

// CURSE_OF_TIAMAT: one point of true harm at every tick, which armour does not
// absorb; without it the tick harms nothing.
TEST_F(CastingConsequences, TiamatHarmsOnePointAtEachTick) {
    for (bool const cursed : {true, false}) {
        SCOPED_TRACE(cursed ? "cursed" : "not cursed");
        auto const m = monsterAt({12, 12});
        m->setHitPoints(50);
        m->attributes[A::ARMOUR] = 5;  // the tick keeps it full, not more
        m->setArmour(5);
        if (cursed) m->addSpellEffect(SpellID::CURSE_OF_TIAMAT, 10, false, {});
        m->Creature::takeTurn();
        EXPECT_EQ(m->getHitPoints(), cursed ? 49 : 50);
        EXPECT_EQ(m->getArmour(), 5);
        level().removeMonster(*m);
    }
}

// CURSE_OF_HOD: the armour points absorb no physical harm and are kept;
// without the curse they absorb what they can and are used up by it.
TEST_F(CastingConsequences, HodStopsTheArmour) {
    struct Row {
        bool cursed;
        int armour, lost, armourAfter;
    };
    for (Row const row : {Row{false, 4, 6, 0}, Row{false, 15, 0, 5}, Row{true, 4, 10, 4}, Row{true, 15, 10, 15}}) {
        SCOPED_TRACE(::testing::Message() << (row.cursed ? "cursed" : "not cursed") << ", armour " << row.armour);
        auto const m = monsterAt({12, 12});
        m->setHitPoints(50);
        m->setArmour(row.armour);
        if (row.cursed) m->addSpellEffect(SpellID::CURSE_OF_HOD, 10, false, {});
        m->takeDamage(nullptr, "blow", 10, DamageType::PHYSICAL, true, false);
        EXPECT_EQ(50 - m->getHitPoints(), row.lost);
        EXPECT_EQ(m->getArmour(), row.armourAfter);
        level().removeMonster(*m);
    }
}

}  // namespace
}  // namespace vorrak::ability
