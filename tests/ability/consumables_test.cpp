// The consumables in a seeded game as the menus start it: one row per effect,
// cast by the hero through the casting path an item's use takes.
#include <functional>

#include "ability_game.h"

namespace {

using vorrak::ability::SpellID;
using vorrak::ability::SpellProfile;

class Consumables : public vorrak::testing::AbilityGame {
public:
    void drink(SpellID::Enum id, int power = 0) {
        ASSERT_NE(SpellProfile::getSpellProfile(id), nullptr);
        (void)power;
        hero->prepareSpell(id, nullptr);
        if (hero->getPreparedSpell() == id) hero->castSpell(id, hero->getPosition(), nullptr);
    }
    // Wounded and drained, so that healing and mana show.
    void weaken() {
        hero->setHitPoints(1);
        hero->setMana(0);
    }
    int effectTurns(SpellID::Enum id) const { return hero->getSpellEffectDuration(id); }
};

TEST_F(Consumables, EachEffectChangesWhatItShould) {
    struct Row {
        SpellID::Enum id;
        std::function<void(Consumables&)> check;
    };
    int maxHealth = 0, maxMana = 0, maxEnergy = 0;
    auto const has = [](SpellID::Enum effect) {
        return [effect](Consumables& t) { EXPECT_GT(t.effectTurns(effect), 0); };
    };
    auto const healed = [](int low, int high) {
        return [low, high](Consumables& t) {
            EXPECT_GE(t.hero->getHitPoints(), 1 + low);
            EXPECT_LE(t.hero->getHitPoints(), 1 + high);
        };
    };
    auto const mana = [](int low, int high) {
        return [low, high](Consumables& t) {
            EXPECT_GE(t.hero->getMana(), low);
            EXPECT_LE(t.hero->getMana(), high);
        };
    };
    Row const rows[] = {
        {SpellID::REGAIN_MINOR_HEALTH, healed(3, 12)},
        {SpellID::RESTORE_MODERATE_HEALTH, [](Consumables& t) {
             int const quarter = t.hero->getAttribute(AttributeID::MAX_HEALTH) / 4;
             EXPECT_GE(t.hero->getHitPoints(), std::min<int>(1 + quarter + 12, t.hero->getAttribute(AttributeID::MAX_HEALTH)));
         }},
        {SpellID::REGAIN_MINOR_MANA, mana(1, 12)},
        {SpellID::REGAIN_MANA, mana(1, 24)},
        {SpellID::RESTORE_MODERATE_MANA, mana(1, 1000)},
        {SpellID::RESTORE_FULL_MANA, [](Consumables& t) {
             EXPECT_EQ(t.hero->getMana(), t.hero->getAttribute(AttributeID::MAX_MANA));
             EXPECT_TRUE(t.logged("[CHARACTER_RESTORE_ALL_MANA]"));
         }},
        {SpellID::MANA_CRYSTAL, mana(1, 10)},
        {SpellID::WEAK_POISON, [](Consumables& t) {
             EXPECT_TRUE(t.hero->hasSpellEffect(SpellID::STATUS_POISONED) || t.logged("[CREATURE_RESIST_POISON]"));
         }},
        {SpellID::STRONG_POISON, [](Consumables& t) {
             EXPECT_TRUE(t.hero->hasSpellEffect(SpellID::STATUS_POISONED) || t.logged("[CREATURE_RESIST_POISON]"));
         }},
        {SpellID::PARALYSIS, has(SpellID::STATUS_PARALYZED)},
        {SpellID::WEAKNESS, has(SpellID::WEAKNESS)},
        {SpellID::POISON_WEAKNESS, has(SpellID::POISON_WEAKNESS)},
        {SpellID::POWER, has(SpellID::POWER)},
        {SpellID::VIGOUR, has(SpellID::VIGOUR)},
        {SpellID::UNGUENT_OF_UNDEATH, has(SpellID::UNGUENT_OF_UNDEATH)},
        {SpellID::INTOXICATE, has(SpellID::INTOXICATE)},
        {SpellID::LOSE_LIFE, [&](Consumables& t) {
             EXPECT_EQ(t.hero->getAttribute(AttributeID::MAX_HEALTH), maxHealth - 1);
         }},
        {SpellID::GAIN_LIFE, [&](Consumables& t) {
             EXPECT_EQ(t.hero->getAttribute(AttributeID::MAX_HEALTH), maxHealth + 1);
         }},
        {SpellID::LOSE_MANA, [&](Consumables& t) {
             EXPECT_EQ(t.hero->getAttribute(AttributeID::MAX_MANA), maxMana - 1);
         }},
        {SpellID::GAIN_MANA, [&](Consumables& t) {
             EXPECT_EQ(t.hero->getAttribute(AttributeID::MAX_MANA), maxMana + 1);
         }},
        {SpellID::LETHARGY, [&](Consumables& t) {
             EXPECT_EQ(t.hero->getAttribute(AttributeID::MAX_ENERGY), maxEnergy - 1);
         }},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(vorrak::ability::spellIDNames[row.id]);
        SetUp();
        weaken();
        maxHealth = hero->getAttribute(AttributeID::MAX_HEALTH);
        maxMana = hero->getAttribute(AttributeID::MAX_MANA);
        maxEnergy = hero->getAttribute(AttributeID::MAX_ENERGY);
        if (row.id == SpellID::LOSE_LIFE) hero->setHitPoints(maxHealth);
        drink(row.id);
        row.check(*this);
        TearDown();
    }
}

TEST_F(Consumables, HealingHerbsStopTheBleedingOfAFriendNextDoor) {
    hero->setHitPoints(1);
    hero->addSpellEffect(SpellID::STATUS_BLEEDING, 10, true, {});
    auto const* herbs =
        dynamic_cast<vorrak::ability::CreatureTargetSpell const*>(SpellProfile::getSpellProfile(SpellID::HEALING_HERBS));
    ASSERT_NE(herbs, nullptr);
    EXPECT_TRUE(herbs->applyEffect(*hero, 0, *hero));
    EXPECT_FALSE(hero->hasSpellEffect(SpellID::STATUS_BLEEDING));
    EXPECT_GE(hero->getHitPoints(), 4);
}

TEST_F(Consumables, TwoDrinksAddTheirTurnsAndVigourSoundsBeforeItsStar) {
    drink(SpellID::INTOXICATE);
    int const once = effectTurns(SpellID::INTOXICATE);
    drink(SpellID::INTOXICATE);
    EXPECT_GT(effectTurns(SpellID::INTOXICATE), once);

    shown.clear();
    drink(SpellID::VIGOUR);
    ASSERT_FALSE(shown.sounds.empty());
    EXPECT_EQ(shown.sounds.front(), 126);
    EXPECT_FALSE(shown.particles.empty());
}

TEST_F(Consumables, ANoMagicHeroCannotUseACrystalUnlessMystic) {
    hero->addTrait(TraitID::NO_MAGIC);
    hero->setMana(0);
    auto const* crystal =
        dynamic_cast<vorrak::ability::CasterTargetSpell const*>(SpellProfile::getSpellProfile(SpellID::MANA_CRYSTAL));
    ASSERT_NE(crystal, nullptr);
    EXPECT_FALSE(crystal->cast(*hero, 0));
    EXPECT_EQ(shown.sounds.back(), 26);
}

}  // namespace
