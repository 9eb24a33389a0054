/*
 * Turns an item kind into a finished item and picks kinds by rarity and type. createItem builds
 * the item from its definition, then settles bonuses, spell or effect, power, lore perk and count
 * in that order, with the power worked out from the effect stored before it. The helpers at the
 * top gather candidate lists, and pick draws an index into them. randomItemId searches the random
 * item lists and drops to lower rarities when one is empty. The draws share one global generator,
 * so adding, removing or reordering one shifts the later results of the same seed.
 */
#include "items/item_creation.h"

#include <initializer_list>

#include "ability/spell_profile.h"
#include "engine/log.h"
#include "engine/random.h"
#include "items/appearances.h"
#include "items/item_ids.h"
#include "items/item_kinds.h"

using A = AttributeID;
using vorrak::ability::SpellProfile;
using vorrak::ability::SpellSchool;

namespace {

// Both ends are included, so a test of the form roll <= p succeeds in exactly p cases of 100.
int itemCreationD100() { return globalRandom.uniformInt(1, 100); }

// A uniform index into a list of n entries; a single entry is taken without a draw.
size_t pick(size_t n) { return n == 1 ? 0 : static_cast<size_t>(globalRandom.uniformInt<uint64_t>(0, n - 1)); }

// The attributes a random bonus of the type may raise. A conditional candidate
// costs its d100 whatever the outcome, in its place in the list.
std::vector<uint8_t> bonusCandidates(ItemType::Enum type) {
    std::vector<uint8_t> list;
    auto always = [&](std::initializer_list<A::Enum> attributes) {
        for (A::Enum a : attributes) list.push_back(a);
    };
    // The roll comes before the test, so the number of draws for a type does not depend on which
    // candidates get in.
    auto chance = [&](int percent, A::Enum attribute) {
        if (itemCreationD100() <= percent) list.push_back(attribute);
    };
    switch (type) {
    case ItemType::MELEE_WEAPON:
        always({A::MELEE_DAMAGE_BONUS, A::MELEE_CRITICAL_CHANCE, A::MELEE_HIT_CHANCE});
        // A conditional candidate still has to win the final pick: LIGHT_LEVEL is listed in 15 of
        // 100 cases and then competes with three to five others.
        chance(15, A::LIGHT_LEVEL);
        chance(50, A::STRENGTH);
        chance(25, A::DEXTERITY);
        break;
    case ItemType::RANGED_WEAPON:
        always({A::RANGED_DAMAGE_BONUS, A::RANGED_CRITICAL_CHANCE, A::RANGED_HIT_CHANCE, A::DEXTERITY, A::PERCEPTION});
        break;
    case ItemType::ARMOUR:
        // The one unconditional entry keeps the list from being empty. If all ten rolls below
        // miss, it is the sole candidate and pick takes it without a further draw.
        always({A::MAGIC_ARMOUR});
        chance(20, A::SNEAK_CHANCE);
        chance(10, A::FIRE_RESISTANCE);
        chance(10, A::COLD_RESISTANCE);
        chance(10, A::POISON_RESISTANCE);
        chance(10, A::LIGHTNING_RESISTANCE);
        chance(1, A::PHYSICAL_RESISTANCE);
        chance(10, A::MAGIC_RESISTANCE);
        chance(20, A::DODGE_CHANCE);
        chance(10, A::ENCUMBERANCE);
        chance(25, A::ARMOUR_REGENERATION);
        break;
    case ItemType::RING:
        always({A::MELEE_DAMAGE_BONUS, A::RANGED_DAMAGE_BONUS, A::MELEE_CRITICAL_CHANCE, A::MELEE_HIT_CHANCE,
                A::RANGED_CRITICAL_CHANCE, A::RANGED_HIT_CHANCE, A::LIGHT_LEVEL, A::MAGIC_ARMOUR, A::DODGE_CHANCE,
                A::GOLD_FIND, A::MAX_CARRY_WEIGHT, A::STRENGTH, A::DEXTERITY, A::PERCEPTION, A::LUCK, A::ATTACK,
                A::SPELL_POWER, A::MAX_ENERGY, A::MAX_HEALTH, A::MAX_MANA, A::SPELL_CAST_CHANCE, A::FIND_TRAPS,
                A::FIND_SECRETS, A::SNEAK_CHANCE, A::PICK_POCKETS});
        // The rolls stand between the fixed groups on purpose of order: a hit here moves each
        // later attribute up one index, so regrouping the calls would change what a given seed
        // picks.
        chance(25, A::ENCUMBERANCE);
        always({A::FIRE_RESISTANCE, A::COLD_RESISTANCE, A::POISON_RESISTANCE, A::LIGHTNING_RESISTANCE});
        chance(25, A::PHYSICAL_RESISTANCE);
        always({A::MAGIC_RESISTANCE});
        chance(33, A::LORE_GAIN);
        break;
    case ItemType::CLOAK:
        always({A::MAGIC_ARMOUR, A::LUCK, A::DODGE_CHANCE, A::SNEAK_CHANCE, A::FIRE_RESISTANCE, A::THEFT_RESISTANCE,
                A::LIGHTNING_RESISTANCE, A::MAGIC_RESISTANCE, A::COLD_RESISTANCE});
        chance(25, A::ARMOUR_REGENERATION);
        break;
    case ItemType::GLOVES:
        always({A::MAGIC_ARMOUR, A::SPELL_CAST_CHANCE, A::DEXTERITY, A::STRENGTH, A::ATTACK, A::MELEE_HIT_CHANCE,
                A::RANGED_HIT_CHANCE, A::MELEE_DAMAGE_BONUS, A::RANGED_DAMAGE_BONUS, A::PICK_POCKETS,
                A::RANGED_CRITICAL_CHANCE, A::MAX_CARRY_WEIGHT});
        break;
    case ItemType::AMULET:
        always({A::SPELL_POWER, A::PERCEPTION, A::FIND_TRAPS, A::FIND_SECRETS, A::MAGIC_RESISTANCE,
                A::FIRE_RESISTANCE, A::COLD_RESISTANCE, A::POISON_RESISTANCE, A::LIGHTNING_RESISTANCE,
                A::RANGED_HIT_CHANCE, A::DODGE_CHANCE, A::ARMOUR, A::LUCK, A::SPELL_CAST_CHANCE, A::MAX_ENERGY,
                A::MAX_HEALTH, A::MAX_MANA});
        chance(33, A::LORE_GAIN);
        chance(25, A::GOLD_FIND);
        break;
    case ItemType::BOOTS:
        always({A::MAGIC_ARMOUR, A::DEXTERITY, A::MAX_ENERGY, A::COLD_RESISTANCE, A::POISON_RESISTANCE,
                A::DODGE_CHANCE, A::SNEAK_CHANCE});
        break;
    case ItemType::BELT:
        always({A::MELEE_DAMAGE_BONUS, A::RANGED_DAMAGE_BONUS, A::DEXTERITY, A::STRENGTH, A::SNEAK_CHANCE,
                A::DODGE_CHANCE, A::ENCUMBERANCE, A::MAX_CARRY_WEIGHT});
        chance(25, A::MAX_ENERGY);
        chance(25, A::MAX_HEALTH);
        chance(25, A::SPELL_POWER);
        chance(25, A::PHYSICAL_RESISTANCE);
        chance(50, A::MAGIC_ARMOUR);
        break;
    case ItemType::SHIELD:
        always({A::BLOCK_CHANCE, A::MAGIC_ARMOUR});
        // One roll decides all five resistances together, so the list holds either two or seven
        // entries.
        if (itemCreationD100() <= 35) {
            always({A::MAGIC_RESISTANCE, A::COLD_RESISTANCE, A::FIRE_RESISTANCE, A::LIGHTNING_RESISTANCE,
                    A::POISON_RESISTANCE});
        }
        break;
    default:  // light sources, tools, food, ammunition, helms, gems, magic, herbs, other
        always({A::STRENGTH, A::DEXTERITY, A::PERCEPTION, A::LUCK, A::ATTACK, A::SPELL_POWER});
        break;
    }
    return list;
}

// The spells a scroll, wand, rod or staff may hold: spells of the schools a
// trait opens (songs excepted) with a level in lo..hi, ascending by id.
std::vector<uint16_t> spellCandidates(int lo, int hi) {
    // Stays empty when no spell fits, for instance when lo is above hi; the caller must check
    // before calling pick, which needs at least one entry.
    std::vector<uint16_t> list;
    for (SpellProfile::ItemSpell const& spell : SpellProfile::getItemSpells()) {
        if (spell.level >= lo && spell.level <= hi) list.push_back(spell.id);
    }
    return list;
}

// Level 0 stands for an effect number outside the spell range or a spell without a profile. The
// range test has to precede the cast to SpellID and the lookup.
int spellLevelOf(int16_t effect) {
    if (effect < 0 || effect >= vorrak::items::NUMBER_OF_SPELLS) return 0;
    SpellProfile const* profile = SpellProfile::getSpellProfile(vorrak::ability::SpellID::Enum(effect));
    return profile ? profile->getLevel() : 0;
}

}  // namespace

std::shared_ptr<Item> createItem(ItemID id, uint8_t count) {
    ItemDefinition const& definition = getItemDefinition(id);
    auto item = std::make_shared<Item>(definition);

    // The property is read once, before the first bonus is added. Each pass draws independently,
    // so the same attribute can come up more than once.
    for (int16_t n = item->getProperty(ItemProperty::RANDOM_ATTRIBUTE_BONUSES); n > 0; --n) addRandomAttributeBonus(item);

    int hi = item->getProperty(ItemProperty::MAX_SPELL_LEVEL);
    // An absent MAX_SPELL_LEVEL reads as 0, which means the kind holds no random spell and nothing
    // is drawn for one.
    if (hi != 0) {
        int const lo = item->getProperty(ItemProperty::MIN_SPELL_LEVEL);
        if (id == ItemKind::SPELL_SCROLL) {
            int const roll = itemCreationD100();
            // For scrolls the kind's own maximum only opens this branch; the roll replaces it with
            // 4 (50%), 8 (25%), 12 (20%) or 15 (5%). The minimum still comes from the kind, so a
            // roll of 80 allows levels lo to 12.
            hi = roll <= 50 ? 4 : roll <= 75 ? 8 : roll <= 95 ? 12 : 15;
        }
        std::vector<uint16_t> const spells = spellCandidates(lo, hi);
        if (spells.empty()) {
            // Only a spell table without a single spell of the range gets here.
            writeLogf(LogLevel::WARNING, "No spell of level {} to {} for item {}", lo, hi, id);
        } else {
            item->setProperty(ItemProperty::EFFECT, static_cast<int16_t>(spells[pick(spells.size())]));
        }
    }
    if (id == ItemKind::MUSHROOM) {
        auto const index = globalRandom.uniformInt<size_t>(0, vorrak::items::mushroomEffects.size() - 1);
        item->setProperty(ItemProperty::EFFECT, static_cast<int16_t>(vorrak::items::mushroomEffects[index]));
    }
    if (id == ItemKind::POTION) {
        auto const index = globalRandom.uniformInt<size_t>(0, vorrak::items::potionEffects.size() - 1);
        item->setProperty(ItemProperty::EFFECT, static_cast<int16_t>(vorrak::items::potionEffects[index]));
    }
    // Read only now, after the spell, mushroom and potion steps have had their chance to set it.
    int16_t const effect = item->getProperty(ItemProperty::EFFECT);
    if (effect != 0 && item->getProperty(ItemProperty::EFFECT_POWER) <= 0) {
        // A positive power set by the kind is kept. Otherwise a level 3 spell gets 5 * 3 + 10 =
        // 25, and an effect for which spellLevelOf gives 0 gets the base of 10.
        item->setProperty(ItemProperty::EFFECT_POWER, static_cast<int16_t>(5 * spellLevelOf(effect) + 10));
    }
    if (item->getProperty(ItemProperty::LORE_PERK) == RANDOM_LORE_PERK) {
        // The draw covers 0 to COUNT - 1 and is stored one higher, as 1 to COUNT, because 0 means
        // no perk. The highest result therefore equals the marker tested above.
        int const perk = globalRandom.uniformInt(0, PerkID::COUNT - 1);
        item->setProperty(ItemProperty::LORE_PERK, static_cast<int16_t>(perk + 1));
    }
    // A count above 1 is ignored for kinds that do not stack, and 0 adds nothing.
    if (count > 1 && definition.isStackable()) item->addCount(count - 1);
    // The test is for exactly 1, so a caller asking for a larger stack of ammunition gets that
    // number without a draw.
    if (definition.getType() == ItemType::AMMO && count == 1) item->addCount(globalRandom.uniformInt(5, 20));
    return item;
}

ItemID randomItemId(ItemRarity rarity, ItemType::Enum type) {
    using R = ItemRarity;
    if (rarity == R::SPECIAL) {
        int const roll = itemCreationD100();
        // Gives 50% MUNDANE, 30% UNCOMMON, 10% RARE, 5% UNIQUE and 5% LEGENDARY. SPECIAL is never
        // a result, so the code below works with the five ordinary rarities.
        rarity = roll <= 50 ? R::MUNDANE : roll <= 80 ? R::UNCOMMON : roll <= 90 ? R::RARE : roll <= 95 ? R::UNIQUE
                                                                                                      : R::LEGENDARY;
    }
    if (type != ItemType::OTHER) {
        // Steps down until a list has an entry: a RARE cloak request tries RARE, then UNCOMMON,
        // then MUNDANE. The loop never goes up in rarity.
        for (int r = static_cast<int>(rarity); r >= 0; --r) {
            auto const& list = getRandomItemList(ItemRarity(r), type);
            if (!list.empty()) return list[pick(list.size())];
        }
        // No list of the type had anything at or below the rarity, so the request becomes one for
        // any mundane kind.
        rarity = R::MUNDANE;
    }
    if (rarity == R::MUNDANE) {
        // Each test rolls afresh and is reached only if the ones before it failed. Scrolls get 9%,
        // food 19% of the remaining 91%, about 17%, and light sources 19% of what is left then,
        // about 14%.
        if (itemCreationD100() <= 9) return ItemKind::SPELL_SCROLL;
        if (itemCreationD100() <= 19) return randomItemId(R::MUNDANE, ItemType::FOOD);
        if (itemCreationD100() <= 19) return randomItemId(R::MUNDANE, ItemType::LIGHT_SOURCE);
        if (itemCreationD100() <= 19) return randomItemId(R::MUNDANE, ItemType::TOOL);
        if (itemCreationD100() <= 9) return ItemKind::POTION;
    } else if (rarity == R::UNCOMMON) {
        if (itemCreationD100() <= 9) return ItemKind::POTION;
    }
    ItemType::Enum const randomType = randomItemTypeForRarity(rarity);
    auto const& list = getRandomItemList(rarity, randomType);
    if (!list.empty()) return list[pick(list.size())];
    writeLogf(LogLevel::WARNING, "Unable to spawn random item (empty table), rarity: {}, type: {}",
              itemRarityNames[static_cast<size_t>(rarity)], ItemType::names[randomType]);
    // The rarity falls by one with each call, so this recursion ends at MUNDANE at the latest.
    if (rarity != R::MUNDANE) return randomItemId(ItemRarity(static_cast<int>(rarity) - 1), randomType);
    // Without any mundane food the table itself is missing: no kind to give.
    if (getRandomItemList(R::MUNDANE, ItemType::FOOD).empty()) return 0;
    return randomItemId(R::MUNDANE, ItemType::FOOD);
}

ItemType::Enum randomItemTypeForRarity(ItemRarity rarity) {
    std::vector<ItemType::Enum> types;
    for (int t = 0; t < ItemType::OTHER; ++t) {
        // Types are weighted equally however many kinds they have, so a kind in a short list turns
        // up more often than one in a long list.
        if (!getRandomItemList(rarity, ItemType::Enum(t)).empty()) types.push_back(ItemType::Enum(t));
    }
    // A rarity without a single kind (only an empty table) names no type.
    if (types.empty()) return ItemType::OTHER;
    return types[pick(types.size())];
}

std::vector<ItemID> getItemIdsOfType(ItemType::Enum type) {
    std::vector<ItemID> ids;
    for (size_t r = 0; r < NUMBER_OF_ITEM_RARITIES; ++r) {
        auto const& list = getRandomItemList(ItemRarity(r), type);
        ids.insert(ids.end(), list.begin(), list.end());
    }
    return ids;
}

std::shared_ptr<Item> createRandomCoins() {
    auto const& coins = vorrak::items::coinItemIds;
    return createItem(coins[globalRandom.uniformInt<size_t>(0, coins.size() - 1)], 1);
}

std::shared_ptr<Item> createRandomSpecialArrows() {
    auto const& arrows = vorrak::items::specialArrowItemIds;
    // The count of 1 matters: for a kind of type AMMO it makes createItem add 5 to 20 more.
    return createItem(arrows[globalRandom.uniformInt<size_t>(0, arrows.size() - 1)], 1);
}

void addRandomAttributeBonus(std::shared_ptr<Item> const& item) {
    if (!item) {
        writeLog(LogLevel::WARNING, "Tried to add a random attribute bonus to a nullptr item");
        return;
    }
    std::vector<uint8_t> const candidates = bonusCandidates(item->getType());
    uint8_t const attribute = candidates[pick(candidates.size())];
    int lo = vorrak::items::randomBonusMinimum[attribute];
    int hi = vorrak::items::randomBonusMaximum[attribute];
    // Keeps the table maximum, since the cases below overwrite hi. With a maximum of 5, RARE gives
    // 5 to 7 and LEGENDARY or UNIQUE 7 to 10, as halves round down; other rarities keep the table
    // range.
    int const m = hi;
    switch (item->getRarity()) {
    case ItemRarity::RARE:
        lo = m;
        hi = m + m / 2;
        break;
    case ItemRarity::LEGENDARY:
    case ItemRarity::UNIQUE:
        lo = m + m / 2;
        hi = 2 * m;
        break;
    default:
        break;
    }
    // Equal ends take no draw: a RARE item with a table maximum of 1 has the range 1 to 1.
    int const value = hi > lo ? globalRandom.uniformInt(lo, hi) : lo;
    item->addAttributeBonus(attribute, static_cast<int16_t>(value));
}
