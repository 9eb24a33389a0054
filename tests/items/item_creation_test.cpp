// Random item creation: every random part is drawn in its fixed order (checked
// against the same draws made by hand), the invariants hold over many seeds,
// and a few seeded sequences are pinned.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ability/spell_profile.h"
#include "engine/random.h"
#include "items/appearances.h"
#include "items/item_creation.h"
#include "item_world.h"
#include "items/item_ids.h"
#include "support/scripted_draws.h"
#include "support/test_support.h"

using vorrak::ability::SpellProfile;
using vorrak::ability::SpellSchool;
using R = ItemRarity;
using vorrak::testing::plainItem;

namespace {

class ItemCreation : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vorrak::testing::loadItemWorld(); }
};

int16_t effectOf(std::shared_ptr<Item> const& item) { return item->getProperty(ItemProperty::EFFECT); }

SpellProfile const& profile(int16_t spell) {
    return *SpellProfile::getSpellProfile(vorrak::ability::SpellID::Enum(spell));
}

// The candidates of a random bonus by the item's type, in their order: each
// roll adds its attributes when its d100 comes out at most its percent.
struct BonusRoll {
    int percent;  // 100: always candidates, without a roll
    std::vector<AttributeID::Enum> attributes;
};

std::vector<BonusRoll> const& bonusRollsOf(ItemType::Enum type) {
    using A = AttributeID;
    auto always = [](std::vector<A::Enum> attributes) { return BonusRoll{100, std::move(attributes)}; };
    static std::vector<BonusRoll> const base{always({A::STRENGTH, A::DEXTERITY, A::PERCEPTION, A::LUCK, A::ATTACK, A::SPELL_POWER})};
    static std::map<ItemType::Enum, std::vector<BonusRoll>> const tables{
        {ItemType::MELEE_WEAPON,
         {always({A::MELEE_DAMAGE_BONUS, A::MELEE_CRITICAL_CHANCE, A::MELEE_HIT_CHANCE}), {15, {A::LIGHT_LEVEL}},
          {50, {A::STRENGTH}}, {25, {A::DEXTERITY}}}},
        {ItemType::RANGED_WEAPON,
         {always({A::RANGED_DAMAGE_BONUS, A::RANGED_CRITICAL_CHANCE, A::RANGED_HIT_CHANCE, A::DEXTERITY, A::PERCEPTION})}},
        {ItemType::ARMOUR,
         {always({A::MAGIC_ARMOUR}), {20, {A::SNEAK_CHANCE}}, {10, {A::FIRE_RESISTANCE}}, {10, {A::COLD_RESISTANCE}},
          {10, {A::POISON_RESISTANCE}}, {10, {A::LIGHTNING_RESISTANCE}}, {1, {A::PHYSICAL_RESISTANCE}},
          {10, {A::MAGIC_RESISTANCE}}, {20, {A::DODGE_CHANCE}}, {10, {A::ENCUMBERANCE}}, {25, {A::ARMOUR_REGENERATION}}}},
        {ItemType::RING,
         {always({A::MELEE_DAMAGE_BONUS, A::RANGED_DAMAGE_BONUS, A::MELEE_CRITICAL_CHANCE, A::MELEE_HIT_CHANCE,
                  A::RANGED_CRITICAL_CHANCE, A::RANGED_HIT_CHANCE, A::LIGHT_LEVEL, A::MAGIC_ARMOUR, A::DODGE_CHANCE,
                  A::GOLD_FIND, A::MAX_CARRY_WEIGHT, A::STRENGTH, A::DEXTERITY, A::PERCEPTION, A::LUCK, A::ATTACK,
                  A::SPELL_POWER, A::MAX_ENERGY, A::MAX_HEALTH, A::MAX_MANA, A::SPELL_CAST_CHANCE, A::FIND_TRAPS,
                  A::FIND_SECRETS, A::SNEAK_CHANCE, A::PICK_POCKETS}),
          {25, {A::ENCUMBERANCE}},
          always({A::FIRE_RESISTANCE, A::COLD_RESISTANCE, A::POISON_RESISTANCE, A::LIGHTNING_RESISTANCE}),
          {25, {A::PHYSICAL_RESISTANCE}}, always({A::MAGIC_RESISTANCE}), {33, {A::LORE_GAIN}}}},
        {ItemType::CLOAK,
         {always({A::MAGIC_ARMOUR, A::LUCK, A::DODGE_CHANCE, A::SNEAK_CHANCE, A::FIRE_RESISTANCE, A::THEFT_RESISTANCE,
                  A::LIGHTNING_RESISTANCE, A::MAGIC_RESISTANCE, A::COLD_RESISTANCE}),
          {25, {A::ARMOUR_REGENERATION}}}},
        {ItemType::GLOVES,
         {always({A::MAGIC_ARMOUR, A::SPELL_CAST_CHANCE, A::DEXTERITY, A::STRENGTH, A::ATTACK, A::MELEE_HIT_CHANCE,
                  A::RANGED_HIT_CHANCE, A::MELEE_DAMAGE_BONUS, A::RANGED_DAMAGE_BONUS, A::PICK_POCKETS,
                  A::RANGED_CRITICAL_CHANCE, A::MAX_CARRY_WEIGHT})}},
        {ItemType::AMULET,
         {always({A::SPELL_POWER, A::PERCEPTION, A::FIND_TRAPS, A::FIND_SECRETS, A::MAGIC_RESISTANCE, A::FIRE_RESISTANCE,
                  A::COLD_RESISTANCE, A::POISON_RESISTANCE, A::LIGHTNING_RESISTANCE, A::RANGED_HIT_CHANCE,
                  A::DODGE_CHANCE, A::ARMOUR, A::LUCK, A::SPELL_CAST_CHANCE, A::MAX_ENERGY, A::MAX_HEALTH,
                  A::MAX_MANA}),
          {33, {A::LORE_GAIN}}, {25, {A::GOLD_FIND}}}},
        {ItemType::BOOTS,
         {always({A::MAGIC_ARMOUR, A::DEXTERITY, A::MAX_ENERGY, A::COLD_RESISTANCE, A::POISON_RESISTANCE,
                  A::DODGE_CHANCE, A::SNEAK_CHANCE})}},
        {ItemType::BELT,
         {always({A::MELEE_DAMAGE_BONUS, A::RANGED_DAMAGE_BONUS, A::DEXTERITY, A::STRENGTH, A::SNEAK_CHANCE,
                  A::DODGE_CHANCE, A::ENCUMBERANCE, A::MAX_CARRY_WEIGHT}),
          {25, {A::MAX_ENERGY}}, {25, {A::MAX_HEALTH}}, {25, {A::SPELL_POWER}}, {25, {A::PHYSICAL_RESISTANCE}},
          {50, {A::MAGIC_ARMOUR}}}},
        {ItemType::SHIELD,
         {always({A::BLOCK_CHANCE, A::MAGIC_ARMOUR}),
          {35, {A::MAGIC_RESISTANCE, A::COLD_RESISTANCE, A::FIRE_RESISTANCE, A::LIGHTNING_RESISTANCE,
                A::POISON_RESISTANCE}}}},
    };
    auto const found = tables.find(type);
    return found != tables.end() ? found->second : base;
}

// The bonus addRandomAttributeBonus gives a fresh item of the kind: the one
// attribute whose bonus it changed.
int addedBonusOf(ItemID kind) {
    auto item = plainItem(kind);
    auto const before = item->getAttributes();
    addRandomAttributeBonus(item);
    for (auto const& bonus : item->getAttributes()) {
        if (std::find(before.begin(), before.end(), bonus) == before.end()) return bonus.attribute;
    }
    return -1;
}

}  // namespace

TEST_F(ItemCreation, DrawsAreMadeInTheirOrder) {
    // A potion: one draw of its effect.
    globalRandom.seed(77);
    int const potionIndex = globalRandom.uniformInt(0, 45);
    globalRandom.seed(77);
    auto potion = createItem(ItemKind::POTION, 1);
    EXPECT_EQ(effectOf(potion), vorrak::items::potionEffects[size_t(potionIndex)]);
    EXPECT_EQ(potion->getProperty(ItemProperty::EFFECT_POWER), 5 * profile(effectOf(potion)).getLevel() + 10);
    EXPECT_EQ(potion->getCount(), 1);

    // An uncommon helm with one random bonus: six candidates without draws,
    // the pick, then the value within the attribute's plain range.
    ASSERT_EQ(getItemDefinition(ItemKind::HELM_ELVEN).getProperty(ItemProperty::RANDOM_ATTRIBUTE_BONUSES), 1);
    globalRandom.seed(5);
    int const attributeIndex = globalRandom.uniformInt(0, 5);
    int const value = globalRandom.uniformInt(2, 10);
    globalRandom.seed(5);
    auto helm = createItem(ItemKind::HELM_ELVEN, 1);
    AttributeID::Enum const attributes[] = {AttributeID::STRENGTH, AttributeID::DEXTERITY, AttributeID::PERCEPTION,
                                            AttributeID::LUCK,     AttributeID::ATTACK,    AttributeID::SPELL_POWER};
    EXPECT_EQ(helm->getAttributeBonus(attributes[attributeIndex]) - getItemDefinition(ItemKind::HELM_ELVEN).getAttributeBonus(attributes[attributeIndex]),
              value);

    // A scroll: the level d100, then the pick among the spells up to that level.
    // The seed 9, and seeds whose level roll falls on each side of the bounds
    // 50, 75 and 95 (levels up to 4, 8, 12 or 15).
    auto const scrollSpell = [](uint64_t seed) {
        globalRandom.seed(seed);
        int const roll = globalRandom.uniformInt(1, 100);
        int const hi = roll <= 50 ? 4 : roll <= 75 ? 8 : roll <= 95 ? 12 : 15;
        std::vector<int16_t> spells;
        for (uint16_t id = 0; id < vorrak::ability::SpellID::COUNT; ++id) {
            SpellProfile const* p = SpellProfile::getSpellProfile(vorrak::ability::SpellID::Enum(id));
            if (p && p->getSchool().getRequiredTrait() != TraitID::NR_OF_PLAYER_TRAITS &&
                p->getSchool() != SpellSchool::SPELLSONGS && p->getLevel() >= 1 && p->getLevel() <= hi)
                spells.push_back(int16_t(id));
        }
        int const spellIndex = globalRandom.uniformInt(0, int(spells.size()) - 1);
        return spells[size_t(spellIndex)];
    };
    std::map<int, uint64_t> seedOfRoll;
    for (uint64_t seed = 1; seedOfRoll.size() < 6 && seed < 100000; ++seed) {
        globalRandom.seed(seed);
        int const roll = globalRandom.uniformInt(1, 100);
        if (roll == 50 || roll == 51 || roll == 75 || roll == 76 || roll == 95 || roll == 96) seedOfRoll.emplace(roll, seed);
    }
    ASSERT_EQ(seedOfRoll.size(), 6u);
    seedOfRoll.emplace(0, 9);  // the seed 9, whatever its roll
    for (auto const& [roll, seed] : seedOfRoll) {
        SCOPED_TRACE("level roll " + std::to_string(roll) + ", seed " + std::to_string(seed));
        int16_t const expected = scrollSpell(seed);
        globalRandom.seed(seed);
        EXPECT_EQ(effectOf(createItem(ItemKind::SPELL_SCROLL, 1)), expected);
    }

    // Ammunition made as one gets 5 to 20 more; the extra count is the last draw.
    globalRandom.seed(11);
    int const extra = globalRandom.uniformInt(5, 20);
    globalRandom.seed(11);
    EXPECT_EQ(createItem(ItemKind::AMMO_ARROW_NORMAL, 1)->getCount(), 1 + extra);
}

TEST_F(ItemCreation, CountsFollowStackingAndAmmunition) {
    globalRandom.seed(3);
    EXPECT_EQ(createItem(ItemKind::WEAPON_LONGSWORD, 0)->getCount(), 1);
    EXPECT_EQ(createItem(ItemKind::WEAPON_LONGSWORD, 1)->getCount(), 1);
    EXPECT_EQ(createItem(ItemKind::WEAPON_LONGSWORD, 9)->getCount(), 1);  // not stackable
    EXPECT_EQ(createItem(ItemKind::FOOD_BREAD, 7)->getCount(), 7);
    auto const before = globalRandom.state();
    EXPECT_EQ(createItem(ItemKind::AMMO_BULLET_ROCK, 30)->getCount(), 30);  // no draw for the count
    EXPECT_EQ(globalRandom.state(), before);
    for (int i = 0; i < 200; ++i) {
        int const count = createItem(vorrak::items::specialArrowItemIds[size_t(i % 7)], 1)->getCount();
        EXPECT_GE(count, 6);
        EXPECT_LE(count, 21);
    }
}

// Over many seeds: what every random part may hold.
TEST_F(ItemCreation, RandomPartsStayWithinTheirRules) {
    std::set<int16_t> const potionSet(vorrak::items::potionEffects.begin(), vorrak::items::potionEffects.end());
    std::set<int16_t> const mushroomSet(vorrak::items::mushroomEffects.begin(), vorrak::items::mushroomEffects.end());
    std::set<int> scrollLevels, lorePerks;
    for (uint64_t seed = 1; seed <= 400; ++seed) {
        globalRandom.seed(seed);
        auto scroll = createItem(ItemKind::SPELL_SCROLL, 1);
        SpellProfile const& spell = profile(effectOf(scroll));
        EXPECT_GE(spell.getLevel(), 1);
        EXPECT_LE(spell.getLevel(), 15);
        scrollLevels.insert(spell.getLevel());
        for (auto school : {SpellSchool::BASIC_MAGIC, SpellSchool::SPELLSONGS, SpellSchool::DIVINE_MAGIC,
                            SpellSchool::CURSE, SpellSchool::COMBAT_STYLE, SpellSchool::SPECIAL})
            EXPECT_NE(spell.getSchool(), school);
        EXPECT_EQ(scroll->getProperty(ItemProperty::UNIDENTIFIED), 1);

        auto rod = createItem(ItemKind::MAGIC_ROD_COMMON, 1);
        EXPECT_GE(profile(effectOf(rod)).getLevel(), 6);
        EXPECT_LE(profile(effectOf(rod)).getLevel(), 10);

        auto potion = createItem(ItemKind::POTION, 1);
        EXPECT_TRUE(potionSet.count(effectOf(potion)));
        auto mushroom = createItem(ItemKind::MUSHROOM, 1);
        EXPECT_TRUE(mushroomSet.count(effectOf(mushroom)));
        EXPECT_EQ(mushroom->getProperty(ItemProperty::EFFECT_POWER), 5 * profile(effectOf(mushroom)).getLevel() + 10);

        int const perk = createItem(ItemKind::TOOL_LORE_BOOK, 1)->getProperty(ItemProperty::LORE_PERK);
        EXPECT_GE(perk, 1);
        EXPECT_LE(perk, 31);
        lorePerks.insert(perk);

        // A fixed effect without power gets one from its spell's level.
        auto crystal = createItem(ItemKind::CRYSTAL_BLUE, 1);
        EXPECT_EQ(crystal->getProperty(ItemProperty::EFFECT_POWER), 5 * profile(241).getLevel() + 10);
        // A drink keeps the power of its kind.
        EXPECT_EQ(createItem(ItemKind::FOOD_BEER, 1)->getProperty(ItemProperty::EFFECT_POWER), 15);

    }
    EXPECT_GT(*scrollLevels.rbegin(), 12);  // the 5 % of scrolls up to level 15
    EXPECT_EQ(lorePerks.size(), 31u);
}

// The scroll's level roll of 1..100 caps its spell's level: up to 50 at 4, up
// to 75 at 8, up to 95 at 12, above at 15. Seeds are sorted by their roll into
// the bands, and the highest spell level drawn in each band is its cap.
TEST_F(ItemCreation, TheScrollLevelRollCapsTheSpellsLevel) {
    struct Band {
        int firstRoll, lastRoll, cap;
    };
    for (Band const band : {Band{1, 50, 4}, Band{51, 75, 8}, Band{76, 95, 12}, Band{91, 95, 12}, Band{96, 100, 15}}) {
        SCOPED_TRACE("rolls " + std::to_string(band.firstRoll) + " to " + std::to_string(band.lastRoll));
        int highest = 0, scrolls = 0;
        for (uint64_t seed = 1; scrolls < 60 && seed < 100000; ++seed) {
            globalRandom.seed(seed);
            int const roll = globalRandom.uniformInt(1, 100);
            if (roll < band.firstRoll || roll > band.lastRoll) continue;
            globalRandom.seed(seed);
            highest = std::max<int>(highest, profile(effectOf(createItem(ItemKind::SPELL_SCROLL, 1))).getLevel());
            ++scrolls;
        }
        EXPECT_EQ(scrolls, 60);
        EXPECT_EQ(highest, band.cap);
    }
}

TEST_F(ItemCreation, BonusRangesGrowWithRarity) {
    // Rings draw among 31 to 33 attributes, every one allowed for them.
    std::set<int> ringAttributes;
    std::map<int, std::set<int>> values;  // (rarity, attribute) -> values seen
    for (uint64_t seed = 1; seed <= 3000; ++seed) {
        globalRandom.seed(seed);
        for (ItemID ring : {ItemKind::MAGIC_RING_GOLD, ItemKind::MAGIC_RING_GOLD_RED_JEWELED}) {  // RARE, LEGENDARY
            auto item = plainItem(ring);
            addRandomAttributeBonus(item);
            ASSERT_EQ(item->getAttributes().size(), 1u);
            auto const bonus = item->getAttributes()[0];
            ringAttributes.insert(bonus.attribute);
            int const m = vorrak::items::randomBonusMaximum[bonus.attribute];
            int const lo = ring == ItemKind::MAGIC_RING_GOLD ? m : m + m / 2;
            int const hi = ring == ItemKind::MAGIC_RING_GOLD ? m + m / 2 : 2 * m;
            EXPECT_GE(bonus.value, lo);
            EXPECT_LE(bonus.value, hi);
            values[ring * 100 + bonus.attribute].insert(bonus.value);
        }
    }
    EXPECT_EQ(ringAttributes.size(), 33u);
    EXPECT_EQ(values[ItemKind::MAGIC_RING_GOLD * 100 + AttributeID::LIGHT_LEVEL], (std::set<int>{3, 4}));
    EXPECT_EQ(values[ItemKind::MAGIC_RING_GOLD_RED_JEWELED * 100 + AttributeID::LIGHT_LEVEL], (std::set<int>{4, 5, 6}));

    // A helm draws among the six base attributes; a shield among 2 or 7.
    std::set<int> helm, shield;
    for (uint64_t seed = 1; seed <= 500; ++seed) {
        globalRandom.seed(seed);
        auto h = plainItem(ItemKind::HELM_LEATHER);
        addRandomAttributeBonus(h);
        helm.insert(h->getAttributes().back().attribute);
        auto s = plainItem(ItemKind::SHIELD_BUCKLER);
        auto const before = s->getAttributes();
        addRandomAttributeBonus(s);
        for (auto const& b : s->getAttributes()) {
            if (std::find(before.begin(), before.end(), b) == before.end()) shield.insert(b.attribute);
        }
    }
    EXPECT_EQ(helm, (std::set<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(shield, (std::set<int>{AttributeID::BLOCK_CHANCE, AttributeID::MAGIC_ARMOUR, AttributeID::MAGIC_RESISTANCE,
                                     AttributeID::COLD_RESISTANCE, AttributeID::FIRE_RESISTANCE,
                                     AttributeID::LIGHTNING_RESISTANCE, AttributeID::POISON_RESISTANCE}));
}

// Every type's table of bonus candidates: over a fixed-seed run of many items
// of each type, the share of each attribute stays beside the share its table
// gives (worked out exactly over every outcome of the chance rolls), and an
// attribute outside the table never comes.
TEST_F(ItemCreation, EachTypeDrawsItsBonusesByItsTableOfChances) {
    using A = AttributeID;
    auto const sharesOf = [](std::vector<BonusRoll> const& rolls) {
        std::vector<size_t> chances;
        for (size_t i = 0; i < rolls.size(); ++i)
            if (rolls[i].percent < 100) chances.push_back(i);
        std::map<int, double> shares;
        for (unsigned outcome = 0; outcome < (1u << chances.size()); ++outcome) {
            double p = 1;
            std::vector<A::Enum> candidates;
            for (size_t i = 0; i < rolls.size(); ++i) {
                auto const c = std::find(chances.begin(), chances.end(), i);
                bool const taken = c == chances.end() || (outcome >> (c - chances.begin()) & 1u);
                if (c != chances.end()) p *= taken ? rolls[i].percent / 100.0 : 1 - rolls[i].percent / 100.0;
                if (taken) candidates.insert(candidates.end(), rolls[i].attributes.begin(), rolls[i].attributes.end());
            }
            for (A::Enum a : candidates) shares[a] += p / double(candidates.size());
        }
        return shares;
    };
    int const draws = 6000;
    for (int t = 0; t <= ItemType::OTHER; ++t) {
        auto const type = ItemType::Enum(t);
        std::vector<ItemID> const kinds = getItemIdsOfType(type);
        ASSERT_FALSE(kinds.empty()) << ItemType::names[type];
        SCOPED_TRACE(std::string(ItemType::names[type]));
        std::map<int, double> const shares = sharesOf(bonusRollsOf(type));
        std::map<int, int> counts;
        globalRandom.seed(1000 + uint64_t(t));
        for (int i = 0; i < draws; ++i) ++counts[addedBonusOf(kinds.front())];
        for (int a = -1; a < int(vorrak::items::NUMBER_OF_ATTRIBUTES); ++a) {
            auto const s = shares.find(a);
            double const share = s != shares.end() ? s->second : 0.0;
            // Four and a half standard deviations of the count: a candidate
            // dropped from the list falls outside.
            double const spread = 4.5 * std::sqrt(draws * share * (1 - share)) + 0.5;
            EXPECT_NEAR(counts[a], draws * share, spread) << "attribute " << a;
        }
    }
}

// Each chance of the tables at its bound: a d100 at the percent makes the
// attribute a candidate and the pick can take it, one above leaves it out.
// Every other chance of the type is rolled to fail.
TEST_F(ItemCreation, EachBonusChanceTakesItsCandidateUpToItsPercent) {
    using vorrak::testing::rollOf;
    for (int t = 0; t < ItemType::OTHER; ++t) {
        auto const type = ItemType::Enum(t);
        std::vector<BonusRoll> const& rolls = bonusRollsOf(type);
        for (size_t tried = 0; tried < rolls.size(); ++tried) {
            if (rolls[tried].percent == 100) continue;
            size_t alwaysCount = 0;
            for (BonusRoll const& roll : rolls) alwaysCount += roll.percent == 100 ? roll.attributes.size() : 0;
            for (int const roll : {rolls[tried].percent, rolls[tried].percent + 1}) {
                SCOPED_TRACE(std::string(ItemType::names[type]) + ", attribute " +
                             std::to_string(rolls[tried].attributes.back()) + ", roll " + std::to_string(roll));
                std::vector<vorrak::testing::ScriptedDraw> script;
                size_t before = 0;  // the candidates ahead of the tried ones
                for (size_t i = 0; i < rolls.size(); ++i) {
                    if (i < tried && rolls[i].percent == 100) before += rolls[i].attributes.size();
                    if (rolls[i].percent == 100) continue;
                    script.push_back(i == tried ? rollOf(1, 100, roll) : rollOf(1, 100, rolls[i].percent + 1, 100));
                }
                // The pick, made as it would be with the tried ones in: their last.
                size_t const index = before + rolls[tried].attributes.size() - 1;
                script.push_back(rollOf(0, int(alwaysCount + rolls[tried].attributes.size()) - 1, int(index)));
                auto const seed = vorrak::testing::seedForDraws(script);
                ASSERT_TRUE(seed);
                globalRandom.seed(seed->first);
                int const attribute = addedBonusOf(getItemIdsOfType(type).front());
                EXPECT_EQ(attribute == rolls[tried].attributes.back(), roll == rolls[tried].percent) << attribute;
            }
        }
    }
}

TEST_F(ItemCreation, RandomKindsFollowRarityAndType) {
    int potions = 0;
    for (uint64_t seed = 1; seed <= 2000; ++seed) {
        globalRandom.seed(seed);
        ItemID const any = randomItemId(R::SPECIAL, ItemType::OTHER);
        ASSERT_GE(any, 1);
        ASSERT_LE(any, NUMBER_OF_ITEM_KINDS);
        EXPECT_NE(getItemDefinition(any).getRarity(), R::SPECIAL);
        ItemID const weapon = randomItemId(R::SPECIAL, ItemType::MELEE_WEAPON);
        EXPECT_EQ(getItemDefinition(weapon).getType(), ItemType::MELEE_WEAPON);
        EXPECT_NE(getItemDefinition(weapon).getRarity(), R::SPECIAL);
        // No RARE ring exists below... rings exist only RARE and up: a MUNDANE
        // ring asks falls back to any MUNDANE kind.
        ItemID const ring = randomItemId(R::MUNDANE, ItemType::RING);
        EXPECT_EQ(getItemDefinition(ring).getRarity(), R::MUNDANE);
        // No RARE gem: an UNCOMMON one.
        ItemID const gem = randomItemId(R::RARE, ItemType::GEM);
        EXPECT_EQ(getItemDefinition(gem).getType(), ItemType::GEM);
        EXPECT_EQ(getItemDefinition(gem).getRarity(), R::UNCOMMON);
        ItemType::Enum const type = randomItemTypeForRarity(R::LEGENDARY);
        EXPECT_FALSE(getRandomItemList(R::LEGENDARY, type).empty());
        EXPECT_LT(type, ItemType::OTHER);
        globalRandom.seed(seed);
        if (randomItemId(R::UNCOMMON, ItemType::OTHER) == 296 && [&] {
                globalRandom.seed(seed);
                return globalRandom.uniformInt(1, 100) <= 9;
            }())
            ++potions;
    }
    // The potion comes from the first d100 in 9 % of calls.
    EXPECT_GT(potions, 120);
    EXPECT_LT(potions, 240);

    auto const weapons = getItemIdsOfType(ItemType::MELEE_WEAPON);
    EXPECT_EQ(weapons.front(), 43);
    EXPECT_EQ(weapons.back(), 115);  // the SPECIAL conjured ones last
    EXPECT_EQ(getItemIdsOfType(ItemType::OTHER), (std::vector<ItemID>{ItemKind::COINS_SMALL, ItemKind::COINS_MEDIUM,
                                                                      ItemKind::COINS_LARGE, ItemKind::PHYLACTERY}));

    std::set<ItemID> coins, arrows;
    for (uint64_t seed = 1; seed <= 100; ++seed) {
        globalRandom.seed(seed);
        coins.insert(createRandomCoins()->getId());
        arrows.insert(createRandomSpecialArrows()->getId());
    }
    EXPECT_EQ(coins, (std::set<ItemID>{ItemKind::COINS_SMALL, ItemKind::COINS_MEDIUM, ItemKind::COINS_LARGE}));
    EXPECT_EQ(arrows, (std::set<ItemID>{ItemKind::AMMO_ARROW_POISON, ItemKind::AMMO_ARROW_PIERCING, ItemKind::AMMO_ARROW_FROST,
                                     ItemKind::AMMO_ARROW_SHOCK, ItemKind::AMMO_ARROW_FLAME, ItemKind::AMMO_ARROW_GOLDEN,
                                     ItemKind::AMMO_ARROW_ARCANE}));
}

// The rolls of the kind tables at and beside every bound: the rarity a SPECIAL
// asks for (a melee weapon, which every rarity has), and the d100 chain of a
// MUNDANE or UNCOMMON item of any type.
TEST_F(ItemCreation, TheRarityAndKindTablesByRoll) {
    using vorrak::testing::rollOf;
    struct RarityCase {
        int roll;
        R rarity;
    };
    for (RarityCase c : {RarityCase{50, R::MUNDANE}, {51, R::UNCOMMON}, {80, R::UNCOMMON}, {81, R::RARE},
                         {90, R::RARE}, {91, R::UNIQUE}, {95, R::UNIQUE}, {96, R::LEGENDARY}}) {
        SCOPED_TRACE("rarity roll " + std::to_string(c.roll));
        auto const seed = vorrak::testing::seedForDraws({rollOf(1, 100, c.roll)});
        ASSERT_TRUE(seed);
        globalRandom.seed(seed->first);
        ItemDefinition const& weapon = getItemDefinition(randomItemId(R::SPECIAL, ItemType::MELEE_WEAPON));
        EXPECT_EQ(weapon.getType(), ItemType::MELEE_WEAPON);
        EXPECT_EQ(weapon.getRarity(), c.rarity);
    }

    // Each d100 of the chain is drawn only when the one before it failed: a
    // case's last roll lies at or beside its bound, the failed rolls before it
    // anywhere past theirs.
    enum Outcome { SCROLL, FOOD, LIGHT, TOOL, POTION, NEITHER };
    struct Roll {
        int from, to;
    };
    struct ChainCase {
        R rarity;
        std::vector<Roll> rolls;
        Outcome outcome;
    };
    Roll const ten{10, 10}, twenty{20, 20}, failedScroll{10, 100}, failedTwenty{20, 100};
    ChainCase const chains[] = {
        {R::MUNDANE, {{9, 9}}, SCROLL},
        {R::MUNDANE, {ten, {19, 19}}, FOOD},
        {R::MUNDANE, {failedScroll, twenty, {19, 19}}, LIGHT},
        {R::MUNDANE, {failedScroll, failedTwenty, twenty, {19, 19}}, TOOL},
        {R::MUNDANE, {failedScroll, failedTwenty, failedTwenty, twenty, {9, 9}}, POTION},
        {R::MUNDANE, {failedScroll, failedTwenty, failedTwenty, failedTwenty, ten}, NEITHER},
        {R::UNCOMMON, {{9, 9}}, POTION},
        {R::UNCOMMON, {ten}, NEITHER},
    };
    for (ChainCase const& c : chains) {
        std::vector<vorrak::testing::ScriptedDraw> script;
        std::string rolls;
        for (Roll const roll : c.rolls) {
            script.push_back(rollOf(1, 100, roll.from, roll.to));
            rolls += " " + std::to_string(roll.from) + (roll.to != roll.from ? "+" : "");
        }
        SCOPED_TRACE(std::string(c.rarity == R::MUNDANE ? "mundane," : "uncommon,") + rolls);
        auto const seed = vorrak::testing::seedForDraws(script);
        ASSERT_TRUE(seed);
        globalRandom.seed(seed->first);
        ItemID const id = randomItemId(c.rarity, ItemType::OTHER);
        ItemType::Enum const type = getItemDefinition(id).getType();
        EXPECT_EQ(id == ItemKind::SPELL_SCROLL, c.outcome == SCROLL) << id;
        EXPECT_EQ(id == ItemKind::POTION, c.outcome == POTION) << id;
        if (c.outcome == FOOD) {
            EXPECT_EQ(type, ItemType::FOOD);
        } else if (c.outcome == LIGHT) {
            EXPECT_EQ(type, ItemType::LIGHT_SOURCE);
        } else if (c.outcome == TOOL) {
            EXPECT_EQ(type, ItemType::TOOL);
        }
    }
}

// A seeded game makes the same items every time; these sequences pin the order
// of draws across builds.
TEST_F(ItemCreation, SeededSequencesArePinned) {
    auto sequence = [](uint64_t seed) {
        globalRandom.seed(seed);
        std::vector<int> out;
        for (int i = 0; i < 8; ++i) {
            auto item = createItem(randomItemId(R::SPECIAL, ItemType::OTHER), 1);
            out.push_back(item->getId());
            out.push_back(item->getCount());
            out.push_back(item->getProperty(ItemProperty::EFFECT));
        }
        return out;
    };
    EXPECT_EQ(sequence(1), sequence(1));
    // (id, count, effect) of eight items of any kind and rarity.
    EXPECT_EQ(sequence(1), (std::vector<int>{275, 1, 0, 5, 1, 0, 179, 1, 0, 307, 1, 110, 295, 1, 103, 191, 1, 0,
                                            315, 1, 0, 166, 7, 231}));
    EXPECT_EQ(sequence(42), (std::vector<int>{179, 1, 0, 178, 1, 0, 279, 1, 0, 167, 16, 232, 171, 1, 0, 296, 1, 64,
                                             250, 1, 0, 83, 1, 0}));
    EXPECT_EQ(sequence(2024), (std::vector<int>{12, 1, 0, 191, 1, 0, 296, 1, 51, 175, 1, 0, 9, 1, 0, 204, 1, 0,
                                               310, 1, 40, 313, 1, 251}));
}
