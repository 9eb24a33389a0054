// Combat stances and curses in a seeded game as the menus start it: a stance
// is switched on through the casting path when the weapon in hand fits, off
// when chosen again, never at a cost; a curse on a hero changes the
// attributes its rule names, and the chicken curse leaves monsters be.
#include <optional>

#include "ability/combat_stance.h"
#include "ability_game.h"
#include "creatures/monster_id.h"
#include "engine/sound_ids.h"
#include "items/item.h"
#include "items/item_definition.h"

namespace {

using vorrak::ability::SpellID;
using vorrak::ability::SpellProfile;

class Stances : public vorrak::testing::AbilityGame {
public:
    // The stance ability through the casting path a quick-bar slot takes.
    void choose(SpellID::Enum id) {
        hero->prepareSpell(id, nullptr);
        if (hero->getPreparedSpell() == id) hero->castSpell(id, hero->getPosition(), nullptr);
    }
    // Empty hands, or the first melee weapon of the weapon class in hand.
    void hold(std::optional<int> weaponClass) {
        for (auto const& item : hero->getEquippedItems()) hero->getInventory().unequip(item);
        if (!weaponClass) return;
        for (ItemID id = 1; id < NUMBER_OF_ITEM_KINDS; ++id) {
            auto const& kind = getItemDefinition(id);
            if (kind.getType() != ItemType::MELEE_WEAPON || kind.getProperty(ItemProperty::WEAPON_CLASS) != *weaponClass)
                continue;
            auto weapon = createItem(id, 1);
            if (!weapon) continue;
            hero->getInventory().equip(weapon, false);
            ASSERT_EQ(hero->getEquippedItem(ItemType::MELEE_WEAPON), weapon);
            return;
        }
        ADD_FAILURE() << "no weapon of class " << *weaponClass;
    }
};

// Each stance with the weapon it needs, and with one it does not take.
TEST_F(Stances, EachStanceTakesItsWeaponAndIsDroppedWhenChosenAgain) {
    struct Row {
        SpellID::Enum id;
        CombatStance::Enum stance;
        std::optional<int> fits, misfits;  // weapon classes; none is empty hands
    };
    using S = CombatStance;
    Row const rows[] = {
        {SpellID::COMBAT_STYLE_OFFENSIVE, S::OFFENSIVE, std::nullopt, std::nullopt},
        {SpellID::COMBAT_STYLE_DEFENSIVE, S::DEFENSIVE, 3, std::nullopt},
        {SpellID::COMBAT_STYLE_BLADE_FLURRY, S::BLADE_FLURRY, 1, 2},
        {SpellID::COMBAT_STYLE_HIDDEN_BLADE, S::HIDDEN_BLADE, 1, std::nullopt},
        {SpellID::COMBAT_STYLE_COUNTERSTRIKE, S::COUNTERSTRIKE, 1, 4},
        {SpellID::COMBAT_STYLE_DEFENSIVE_STANCE, S::DEFENSIVE_STANCE, 4, 1},
        {SpellID::COMBAT_STYLE_VITAL_STRIKE, S::VITAL_STRIKE, 4, 3},
        {SpellID::COMBAT_STYLE_LUNGE, S::LUNGE, 4, 0},
        {SpellID::COMBAT_STYLE_RECKLESS_ATTACK, S::RECKLESS_ATTACK, 2, 3},
        {SpellID::COMBAT_STYLE_SHIELDBREAKER, S::SHIELDBREAKER, 2, 1},
        {SpellID::COMBAT_STYLE_SAVAGE_STRIKE, S::SAVAGE_STRIKE, 3, 2},
        {SpellID::COMBAT_STYLE_CRUSHING_BLOW, S::CRUSHING_BLOW, 3, 4},
        {SpellID::COMBAT_STYLE_DIRTY_BLOW, S::DIRTY_BLOW, 0, 1},
        {SpellID::COMBAT_STYLE_GO_FOR_THE_EYES, S::GO_FOR_THE_EYES, 0, std::nullopt},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(vorrak::ability::spellIDNames[row.id]);
        SetUp();
        hold(row.fits);
        int const energy = hero->getEnergy(), mana = hero->getMana();
        choose(row.id);
        EXPECT_EQ(hero->getCombatStance(), row.stance);
        ASSERT_FALSE(shown.sounds.empty());
        EXPECT_EQ(shown.sounds.back(), SOUND_SUCCESS);
        ASSERT_FALSE(shown.messages.empty());
        EXPECT_EQ(shown.messages.back().text, SpellProfile::getSpellProfile(row.id)->getName());
        EXPECT_EQ(hero->getEnergy(), energy) << "a stance ends no turn";
        EXPECT_EQ(hero->getMana(), mana);
        // Chosen again, the stance is dropped without a word.
        size_t const sounds = shown.sounds.size(), lines = shown.messages.size();
        choose(row.id);
        EXPECT_EQ(hero->getCombatStance(), S::NONE);
        EXPECT_EQ(shown.sounds.size(), sounds);
        EXPECT_EQ(shown.messages.size(), lines);
        // A weapon it does not take refuses it and leaves no stance stored.
        if (row.stance != S::OFFENSIVE && row.stance != S::DEFENSIVE) {
            hold(row.misfits);
            choose(row.id);
            EXPECT_EQ(hero->getCombatStance(), S::NONE);
            EXPECT_EQ(shown.sounds.back(), SOUND_ERROR);
            EXPECT_TRUE(logged("[SPELL_MISSING_VALID_ITEM]"));
            hold(row.fits);
            EXPECT_EQ(hero->getCombatStance(), S::NONE) << "the refused stance was not kept";
        }
        TearDown();
    }
}

TEST_F(Stances, ANewStanceReplacesTheActiveOneInOneStep) {
    hold(1);
    choose(SpellID::COMBAT_STYLE_BLADE_FLURRY);
    ASSERT_EQ(hero->getCombatStance(), CombatStance::BLADE_FLURRY);
    choose(SpellID::COMBAT_STYLE_COUNTERSTRIKE);
    EXPECT_EQ(hero->getCombatStance(), CombatStance::COUNTERSTRIKE);
    EXPECT_EQ(shown.sounds.back(), SOUND_SUCCESS);
}

using Curses = vorrak::testing::AbilityGame;

// A curse on the hero changes the attributes its rule names, by the rule's amount.
TEST_F(Curses, EachAttributeCurseChangesItsAttributes) {
    using A = AttributeID;
    struct Row {
        SpellID::Enum id;
        std::vector<std::pair<A::Enum, std::function<int(int)>>> changes;  // from the value without the curse
    };
    auto const minus = [](int n) { return [n](int v) { return v - n; }; };
    Row const rows[] = {
        {SpellID::CURSE_OF_ODIN, {{A::SPELL_POWER, [](int v) { return v + v / 2; }}}},
        {SpellID::CURSE_OF_THOR, {{A::ATTACK, minus(50)}}},
        {SpellID::CURSE_OF_SKADI, {{A::DEXTERITY, [](int v) { return v - v / 2; }}}},
        {SpellID::CURSE_OF_THE_LEPERCHAUN, {{A::GOLD_FIND, minus(100)}}},
        {SpellID::CURSE_OF_HEIMDALL, {{A::AMBUSH_REDUCTION, minus(100)}}},
        {SpellID::CURSE_OF_TYR, {{A::DODGE_CHANCE, minus(50)}, {A::BLOCK_CHANCE, minus(50)}}},
        {SpellID::CURSE_OF_FORTUNA, {{A::LUCK, minus(50)}}},
    };
    // Values that halve to something (an odd spell power and dexterity), and
    // an ambush reduction well above its floor.
    hero->addSpellEffect(SpellID::GUIDANCE, 1000, false,
                         {{A::SPELL_POWER, 21}, {A::DEXTERITY, 15}, {A::AMBUSH_REDUCTION, 300}});
    for (Row const& row : rows) {
        SCOPED_TRACE(vorrak::ability::spellIDNames[row.id]);
        std::vector<int> before;
        for (auto const& change : row.changes) before.push_back(hero->getAttribute(change.first));
        hero->addSpellEffect(row.id, 30, true, {});
        for (size_t i = 0; i < row.changes.size(); ++i)
            EXPECT_EQ(hero->getAttribute(row.changes[i].first), row.changes[i].second(before[i]))
                << attributeIDNames[row.changes[i].first];
        hero->removeSpellEffect(row.id);
    }
}

TEST_F(Curses, TheChickenCurseLeavesAMonsterAsItWas) {
    auto monster = place(vorrak::Creatures::MonsterID::KOBOLD, besideHero(2));
    ASSERT_TRUE(monster);
    auto const* chicken =
        dynamic_cast<vorrak::ability::CreatureTargetSpell const*>(SpellProfile::getSpellProfile(SpellID::CURSE_CHICKEN));
    ASSERT_TRUE(chicken);
    size_t const party = SaveGame::getCurrent()->getPlayableCharacters().size();
    EXPECT_TRUE(chicken->applyToTarget(*hero, 50, monster)) << "it still counts as cast";
    EXPECT_TRUE(monster->isAlive());
    EXPECT_EQ(SaveGame::getCurrent()->getPlayableCharacters().size(), party);
    EXPECT_TRUE(shown.sounds.empty() || shown.sounds.back() != SOUND_CHICKEN);
}

}  // namespace
