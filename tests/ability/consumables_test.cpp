// The consumables in a seeded game as the menus start it: one row per effect,
// cast by the hero through the casting path an item's use takes.
#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ability_game.h"
#include "creatures/summoned_creature.h"
#include "engine/sound_ids.h"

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
    // The value the hero's effect of the spell adds to the attribute; 0 without one.
    int modifier(SpellID::Enum id, AttributeID::Enum attribute) const {
        for (auto const& effect : hero->getSpellEffects())
            if (effect.getSpellID() == id) return effect.getAttributeModifier(attribute);
        return 0;
    }
};

TEST_F(Consumables, EachEffectChangesWhatItShould) {
    struct Row {
        SpellID::Enum id;
        std::function<void(Consumables&)> check;
    };
    int maxHealth = 0, maxMana = 0, maxEnergy = 0;
    auto const healed = [](int low, int high) {
        return [low, high](Consumables& t) {
            EXPECT_GE(t.hero->getHitPoints(), 1 + low);
            EXPECT_LE(t.hero->getHitPoints(), 1 + high);
        };
    };
    // Mana restored from none, within the range (capped at the maximum); a
    // quarter of the maximum is added where `quarter` is set.
    auto const mana = [](int low, int high, bool quarter = false) {
        return [=](Consumables& t) {
            int const most = t.hero->getAttribute(AttributeID::MAX_MANA);
            int const q = quarter ? most / 4 : 0;
            EXPECT_GE(t.hero->getMana(), std::min(q + low, most));
            EXPECT_LE(t.hero->getMana(), std::min(q + high, most));
        };
    };
    // The effect of the spell, its turns and the attribute modifiers it carries.
    using Modifiers = std::vector<std::pair<AttributeID::Enum, int>>;
    auto const lasting = [](SpellID::Enum effect, int lowest, int highest, Modifiers modifiers = {}) {
        return [=](Consumables& t) {
            int const turns = t.effectTurns(effect) - 1;  // one more is stored than given
            EXPECT_GE(turns, lowest) << vorrak::ability::spellIDNames[effect];
            EXPECT_LE(turns, highest) << vorrak::ability::spellIDNames[effect];
            for (auto const& [attribute, value] : modifiers)
                EXPECT_EQ(t.modifier(effect, attribute), value) << attributeIDNames[attribute];
        };
    };
    auto const poisoned = [](int lowest, int highest) {
        return [=](Consumables& t) {
            if (t.logged("[CREATURE_RESIST_POISON]")) return;
            int const turns = t.effectTurns(SpellID::STATUS_POISONED) - 1;
            EXPECT_GE(turns, lowest);
            EXPECT_LE(turns, highest);
        };
    };
    using A = AttributeID;
    Row const rows[] = {
        {SpellID::REGAIN_MINOR_HEALTH, healed(3, 12)},
        {SpellID::RESTORE_MODERATE_HEALTH, [](Consumables& t) {
             int const most = t.hero->getAttribute(AttributeID::MAX_HEALTH);
             int const quarter = most / 4;
             EXPECT_GE(t.hero->getHitPoints(), std::min<int>(1 + quarter + 12, most));
             EXPECT_LE(t.hero->getHitPoints(), std::min<int>(1 + quarter + 18, most));
         }},
        {SpellID::REGAIN_MINOR_MANA, mana(4, 12)},
        {SpellID::REGAIN_MANA, mana(14, 24)},
        {SpellID::RESTORE_MODERATE_MANA, mana(12, 18, true)},
        {SpellID::RESTORE_FULL_MANA, [](Consumables& t) {
             EXPECT_EQ(t.hero->getMana(), t.hero->getAttribute(AttributeID::MAX_MANA));
             EXPECT_TRUE(t.logged("[CHARACTER_RESTORE_ALL_MANA]"));
         }},
        {SpellID::MANA_CRYSTAL, mana(3, 10)},
        {SpellID::WEAK_POISON, poisoned(4, 8)},
        {SpellID::STRONG_POISON, poisoned(14, 18)},
        {SpellID::PARALYSIS, lasting(SpellID::STATUS_PARALYZED, 5, 10)},
        {SpellID::WEAKNESS, lasting(SpellID::WEAKNESS, 30, 30, {{A::STRENGTH, -20}})},
        {SpellID::POISON_WEAKNESS, lasting(SpellID::POISON_WEAKNESS, 30, 30, {{A::POISON_RESISTANCE, -50}})},
        {SpellID::POWER, lasting(SpellID::POWER, 30, 30,
                                 {{A::ATTACK, 30}, {A::DODGE_CHANCE, 30}, {A::MELEE_DAMAGE_BONUS, 4},
                                  {A::RANGED_DAMAGE_BONUS, 4}})},
        {SpellID::VIGOUR, lasting(SpellID::VIGOUR, 30, 30, {{A::MAX_ENERGY, 25}})},
        {SpellID::UNGUENT_OF_UNDEATH, lasting(SpellID::UNGUENT_OF_UNDEATH, 30, 30)},
        {SpellID::INTOXICATE, lasting(SpellID::INTOXICATE, 5, 1000,
                                      {{A::PHYSICAL_RESISTANCE, 20}, {A::DEXTERITY, -10}, {A::PERCEPTION, -10},
                                       {A::SPELL_CAST_CHANCE, -25}, {A::LUCK, 0}})},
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
        // Large maxima, so that no heal or restore is capped.
        hero->addSpellEffect(SpellID::GUIDANCE, 1000, false, {{AttributeID::MAX_HEALTH, 200}, {AttributeID::MAX_MANA, 200}});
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

// A single drink shows one draw; seeded drinks (the fixture's seed, 150 of
// each) show the least and the most a draw gives, the rule's own bounds.
TEST_F(Consumables, TheDrawsReachBothEndsOfTheirRange) {
    struct Draw {
        SpellID::Enum id;
        bool mana;  // mana restored, or else hit points healed
        int least, most;
    };
    Draw const draws[] = {
        {SpellID::REGAIN_MINOR_HEALTH, false, 3, 12},
        {SpellID::REGAIN_MINOR_MANA, true, 4, 12},
        {SpellID::REGAIN_MANA, true, 14, 24},
        {SpellID::MANA_CRYSTAL, true, 3, 10},
    };
    hero->addSpellEffect(SpellID::GUIDANCE, 1000, false, {{AttributeID::MAX_HEALTH, 200}, {AttributeID::MAX_MANA, 200}});
    for (Draw const& draw : draws) {
        SCOPED_TRACE(vorrak::ability::spellIDNames[draw.id]);
        int least = 1000, most = -1000;
        for (int i = 0; i < 150; ++i) {
            weaken();
            drink(draw.id);
            int const gained = draw.mana ? hero->getMana() : hero->getHitPoints() - 1;
            least = std::min(least, gained);
            most = std::max(most, gained);
        }
        EXPECT_EQ(least, draw.least);
        EXPECT_EQ(most, draw.most);
    }
}

// The traits that add a second share: HERBALISM a second 3..10 to the herbs'
// heal, CRYSTAL_MAGE a second 3..10 to the crystal's mana; each end of both
// ranges is seen over seeded uses.
TEST_F(Consumables, HerbalistsAndCrystalMagesDrawASecondShare) {
    auto const* herbs =
        dynamic_cast<vorrak::ability::CreatureTargetSpell const*>(SpellProfile::getSpellProfile(SpellID::HEALING_HERBS));
    auto const* crystal =
        dynamic_cast<vorrak::ability::CasterTargetSpell const*>(SpellProfile::getSpellProfile(SpellID::MANA_CRYSTAL));
    ASSERT_TRUE(herbs && crystal);
    struct Row {
        char const* what;
        std::optional<TraitID::Enum> trait;
        bool mana;
        int least, most;
    };
    Row const rows[] = {
        {"herbs", std::nullopt, false, 3, 10},
        {"herbs of a herbalist", TraitID::HERBALISM, false, 6, 20},
        {"a crystal", std::nullopt, true, 3, 10},
        {"a crystal of a crystal mage", TraitID::CRYSTAL_MAGE, true, 6, 20},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        SetUp();
        hero->addSpellEffect(SpellID::GUIDANCE, 1000, false,
                             {{AttributeID::MAX_HEALTH, 200}, {AttributeID::MAX_MANA, 200}});
        if (row.trait) hero->addTrait(*row.trait);
        int least = 1000, most = -1000;
        for (int i = 0; i < 600; ++i) {
            weaken();
            EXPECT_TRUE(row.mana ? crystal->cast(*hero, 0) : herbs->applyEffect(*hero, 0, *hero));
            int const gained = row.mana ? hero->getMana() : hero->getHitPoints() - 1;
            least = std::min(least, gained);
            most = std::max(most, gained);
        }
        EXPECT_EQ(least, row.least);
        EXPECT_EQ(most, row.most);
        TearDown();
    }
}

// A hero without magic uses a crystal only as a mystic, and is then healed by
// the crystal's draw of 3..10; its mana, whose maximum is 0, stays at 0.
TEST_F(Consumables, AMysticWithoutMagicIsHealedByTheCrystal) {
    hero->addSpellEffect(SpellID::GUIDANCE, 1000, false, {{AttributeID::MAX_HEALTH, 200}, {AttributeID::MAX_MANA, 200}});
    hero->addTrait(TraitID::NO_MAGIC);
    hero->addTrait(TraitID::MYSTIC);
    ASSERT_EQ(hero->getAttribute(AttributeID::MAX_MANA), 0);
    auto const* crystal =
        dynamic_cast<vorrak::ability::CasterTargetSpell const*>(SpellProfile::getSpellProfile(SpellID::MANA_CRYSTAL));
    ASSERT_NE(crystal, nullptr);
    int least = 1000, most = -1000;
    for (int i = 0; i < 150; ++i) {
        weaken();
        ASSERT_TRUE(crystal->cast(*hero, 0));
        least = std::min(least, hero->getHitPoints() - 1);
        most = std::max(most, hero->getHitPoints() - 1);
        EXPECT_EQ(hero->getMana(), 0);
    }
    EXPECT_EQ(least, 3);
    EXPECT_EQ(most, 10);
}

// A drunken master's drink heals 4..(MAX_HEALTH / 5 + 8) first, and its effect
// trades the sober drinker's clumsiness for luck, dexterity and attack.
TEST_F(Consumables, ADrunkenMasterIsHealedAndSharpenedByTheDrink) {
    int const raise = 100 - hero->getAttribute(AttributeID::MAX_HEALTH);
    hero->addSpellEffect(SpellID::GUIDANCE, 1000, false, {{AttributeID::MAX_HEALTH, int16_t(raise)}});
    ASSERT_EQ(hero->getAttribute(AttributeID::MAX_HEALTH), 100);
    hero->addTrait(TraitID::DRUNKEN_MASTER);
    int least = 1000, most = -1000;
    for (int i = 0; i < 300; ++i) {
        hero->removeSpellEffect(SpellID::INTOXICATE);
        hero->setHitPoints(1);
        drink(SpellID::INTOXICATE);
        least = std::min(least, hero->getHitPoints() - 1);
        most = std::max(most, hero->getHitPoints() - 1);
    }
    EXPECT_EQ(least, 4);
    EXPECT_EQ(most, 100 / 5 + 8);
    using A = AttributeID;
    for (auto const& [attribute, value] : {std::pair{A::PHYSICAL_RESISTANCE, 20}, std::pair{A::LUCK, 20},
                                           std::pair{A::DEXTERITY, 10}, std::pair{A::ATTACK, 10},
                                           std::pair{A::PERCEPTION, -10}, std::pair{A::SPELL_CAST_CHANCE, -25}})
        EXPECT_EQ(modifier(SpellID::INTOXICATE, attribute), value) << attributeIDNames[attribute];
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
    EXPECT_EQ(shown.sounds.front(), SOUND_HORSE);
    EXPECT_FALSE(shown.particles.empty());
}

// LOSE_LIFE deals its point of true damage, then lowers the maximum by one,
// which takes a second point: a hero below full health loses both. The
// damage comes first: a hero at 2 lives on with 1, where the maximum lowered
// first would have left the damage the last point.
TEST_F(Consumables, LoseLifeWoundsBeforeItLowersTheMaximum) {
    hero->addSpellEffect(SpellID::GUIDANCE, 1000, false, {{AttributeID::MAX_HEALTH, 200}});
    struct Case {
        int before;  // hit points before the drink; 0: full health
        int after;   // and after it (full health: two below the old maximum)
    };
    for (Case c : {Case{10, 8}, Case{2, 1}, Case{0, 0}}) {
        SCOPED_TRACE(c.before);
        int const maximum = hero->getAttribute(AttributeID::MAX_HEALTH);
        hero->setHitPoints(c.before == 0 ? maximum : c.before);
        drink(SpellID::LOSE_LIFE);
        EXPECT_TRUE(hero->isAlive());
        EXPECT_EQ(hero->getHitPoints(), c.before == 0 ? maximum - 2 : c.after);
        EXPECT_EQ(hero->getAttribute(AttributeID::MAX_HEALTH), maximum - 1);
    }
}

// A second drink of a cumulative potion adds its 30 turns to the one effect;
// of any other, it leaves the effect's turns as they were (30 is not longer).
TEST_F(Consumables, ASecondDrinkAddsTheTurnsOfTheCumulativeOnly) {
    struct Case {
        SpellID::Enum id;
        bool adds;
    };
    for (Case c : {Case{SpellID::WEAKNESS, true}, Case{SpellID::POISON_WEAKNESS, true}, Case{SpellID::POWER, false},
                   Case{SpellID::VIGOUR, false}, Case{SpellID::UNGUENT_OF_UNDEATH, false}}) {
        SCOPED_TRACE(vorrak::ability::spellIDNames[c.id]);
        drink(c.id);
        int const once = effectTurns(c.id);
        ASSERT_GT(once, 0);
        drink(c.id);
        EXPECT_EQ(effectTurns(c.id), c.adds ? once + 30 : once);
        EXPECT_EQ(std::count(hero->getSpellEffects().begin(), hero->getSpellEffects().end(), c.id), 1);
    }
}

// Under CURSE_OF_FRIGG no mana is restored, but the full-mana potion sets the
// mana to the maximum all the same.
TEST_F(Consumables, UnderTheCurseOfFriggOnlyTheFullManaPotionFills) {
    hero->addSpellEffect(SpellID::GUIDANCE, 1000, false, {{AttributeID::MAX_MANA, 200}});
    hero->addSpellEffect(SpellID::CURSE_OF_FRIGG, 100, true, {});
    int const most = hero->getAttribute(AttributeID::MAX_MANA);
    struct Case {
        SpellID::Enum id;
        bool fills;
    };
    for (Case c : {Case{SpellID::RESTORE_FULL_MANA, true}, Case{SpellID::REGAIN_MANA, false},
                   Case{SpellID::RESTORE_MODERATE_MANA, false}}) {
        SCOPED_TRACE(vorrak::ability::spellIDNames[c.id]);
        hero->setMana(0);
        drink(c.id);
        EXPECT_EQ(hero->getMana(), c.fills ? most : 0);
    }
}

// The mana potions act on players only: a summoned ally that drinks one keeps
// its mana as it was, and the potion still counts as drunk. The mana crystal
// serves every playable character, the ally too.
TEST_F(Consumables, ManaPotionsActOnPlayersOnly) {
    auto ally = std::make_shared<vorrak::Creatures::SummonedCreature>(vorrak::Creatures::SummonType::SATYR, 10,
                                                                      besideHero(1), hero->getLevelId());
    SaveGame::getCurrent()->addSummonedCreature(*hero, ally);
    ally->addSpellEffect(SpellID::GUIDANCE, 1000, false, {{AttributeID::MAX_MANA, 200}});
    ASSERT_GT(ally->getAttribute(AttributeID::MAX_MANA), 100);
    struct Case {
        SpellID::Enum id;
        bool restores;
    };
    for (Case c : {Case{SpellID::REGAIN_MINOR_MANA, false}, Case{SpellID::REGAIN_MANA, false},
                   Case{SpellID::RESTORE_MODERATE_MANA, false}, Case{SpellID::RESTORE_FULL_MANA, false},
                   Case{SpellID::MANA_CRYSTAL, true}}) {
        SCOPED_TRACE(vorrak::ability::spellIDNames[c.id]);
        auto const* potion = dynamic_cast<vorrak::ability::CasterTargetSpell const*>(SpellProfile::getSpellProfile(c.id));
        ASSERT_NE(potion, nullptr);
        ally->setMana(0);
        shown.clear();
        EXPECT_TRUE(potion->cast(*ally, 0));
        EXPECT_EQ(ally->getMana() > 0, c.restores);
        if (!c.restores) {
            EXPECT_TRUE(shown.messages.empty());
        }
    }
}

// Each drink's own sound, heard by the player: the heal effect's holy chime,
// the mana chime, and the sounds of the lasting and timed changes. The
// crystal also pauses a quarter second before the mana comes, and a mystic's
// crystal half a second more after its heal. What each shows: the heal
// effect's one circle, or the sixteen sparkles of a star (both for a mystic's
// crystal, none for the drink).
TEST_F(Consumables, EachEffectPlaysItsSoundAndShowsItsSparkle) {
    using Sounds = std::vector<SoundID>;
    using Pauses = std::vector<std::chrono::milliseconds>;
    using std::chrono::milliseconds;
    struct Row {
        SpellID::Enum id;
        bool mystic;
        Sounds sounds;
        Pauses pauses;
        size_t particles;
    };
    Row const rows[] = {
        {SpellID::REGAIN_MINOR_HEALTH, false, {SOUND_HOLY}, {}, 1},
        {SpellID::RESTORE_MODERATE_HEALTH, false, {SOUND_HOLY}, {}, 1},
        {SpellID::REGAIN_MINOR_MANA, false, {SOUND_SUCCESS}, {}, 16},
        {SpellID::REGAIN_MANA, false, {SOUND_SUCCESS}, {}, 16},
        {SpellID::RESTORE_MODERATE_MANA, false, {SOUND_SUCCESS}, {}, 16},
        {SpellID::RESTORE_FULL_MANA, false, {SOUND_SUCCESS}, {}, 16},
        {SpellID::MANA_CRYSTAL, false, {SOUND_SUCCESS}, {milliseconds(250)}, 16},
        {SpellID::MANA_CRYSTAL, true, {SOUND_HOLY, SOUND_SUCCESS}, {milliseconds(500), milliseconds(250)}, 17},
        {SpellID::WEAK_POISON, false, {}, {}, 16},
        {SpellID::STRONG_POISON, false, {}, {}, 16},
        {SpellID::PARALYSIS, false, {SOUND_DARKNESS}, {}, 16},
        {SpellID::GAIN_LIFE, false, {SOUND_HARP}, {}, 16},
        {SpellID::LOSE_MANA, false, {SOUND_DARKNESS}, {}, 16},
        {SpellID::GAIN_MANA, false, {SOUND_HARP}, {}, 16},
        {SpellID::LETHARGY, false, {SOUND_DARKNESS}, {}, 16},
        {SpellID::WEAKNESS, false, {SOUND_DARKNESS}, {}, 16},
        {SpellID::POISON_WEAKNESS, false, {SOUND_DARKNESS}, {}, 16},
        {SpellID::POWER, false, {SOUND_HORSE}, {}, 16},
        {SpellID::VIGOUR, false, {SOUND_HORSE}, {}, 16},
        {SpellID::UNGUENT_OF_UNDEATH, false, {SOUND_EXORCISM}, {}, 16},
        {SpellID::INTOXICATE, false, {}, {}, 0},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(std::string(vorrak::ability::spellIDNames[row.id]) + (row.mystic ? " of a mystic" : ""));
        SetUp();
        if (row.mystic) hero->addTrait(TraitID::MYSTIC);
        weaken();
        shown.clear();
        drink(row.id);
        EXPECT_EQ(shown.sounds, row.sounds);
        EXPECT_EQ(shown.pauses, row.pauses);
        EXPECT_EQ(shown.particles.size(), row.particles);
        TearDown();
    }
}

TEST_F(Consumables, ANoMagicHeroCannotUseACrystalUnlessMystic) {
    hero->addTrait(TraitID::NO_MAGIC);
    hero->setMana(0);
    auto const* crystal =
        dynamic_cast<vorrak::ability::CasterTargetSpell const*>(SpellProfile::getSpellProfile(SpellID::MANA_CRYSTAL));
    ASSERT_NE(crystal, nullptr);
    EXPECT_FALSE(crystal->cast(*hero, 0));
    EXPECT_EQ(shown.sounds.back(), SOUND_ERROR);
}

}  // namespace
