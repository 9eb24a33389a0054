/*
 * Works out the figures of using an item by starting from its own properties and applying the
 * user's traits and perks in a fixed order. The sequence matters because the steps use
 * whole-number division and some return early. Nourishment and cast power list the traits and
 * perks that took part, while the break chance marks them with flags. The functions take user and
 * item as const and share no state, so the calls may come in any order.
 */
#include "items/item_figures.h"

#include "ability/spell_id.h"
#include "ability/spell_profile.h"
#include "creatures/creature.h"
#include "items/item.h"
#include "items/item_ids.h"

namespace vorrak::items {

namespace {

bool hasTrait(vorrak::Creatures::Creature const& user, TraitID::Enum trait) { return user.getTraitLevel(trait) != 0; }

}  // namespace

bool isCastFrom(Item const& item) {
    int const effect = item.getProperty(ItemProperty::EFFECT);
    using vorrak::ability::SpellID;
    // The range test runs first, so only numbers from 1 to COUNT - 1 are turned into a SpellID and
    // looked up.
    return effect >= 1 && effect < SpellID::COUNT && vorrak::ability::SpellProfile::getSpellProfile(SpellID::Enum(effect));
}

BreakChance breakChance(vorrak::Creatures::Creature const& user, Item const& item) {
    bool const consumed = item.getProperty(ItemProperty::CONSUMED_ON_USE) != 0;
    BreakChance chance;
    // A consumed item starts at 100, whatever its BREAK_CHANCE_ON_USE says.
    chance.percent = consumed ? 100 : item.getProperty(ItemProperty::BREAK_CHANCE_ON_USE);
    chance.withoutWandlore = chance.percent;
    if (isCastFrom(item) && user.hasPerk(PerkID::WANDLORE)) {
        // The quarter is rounded down, not the result: 30 loses 7 and becomes 23, while 3 loses
        // nothing though the flag is still set.
        chance.percent -= chance.percent / 4;
        chance.wandlore = true;
    }
    if (!consumed && hasTrait(user, TraitID::THAUMATURGY)) {
        chance.percent /= 2;
        // Both figures are halved so the band between them stays WANDLORE's share: 30 with both
        // gives 11 and 15, so draws 12 to 15 are kept by the perk.
        chance.withoutWandlore /= 2;
        chance.thaumaturgy = true;
    }
    return chance;
}

Nourishment nourishment(vorrak::Creatures::Creature const& user, Item const& item) {
    Nourishment gain;
    int const food = item.getProperty(ItemProperty::NUTRITION);
    int const water = item.getProperty(ItemProperty::HYDRATION);
    // Returns before the vegetarian test, so a vampire gets zeros but never `refused`.
    if (hasTrait(user, TraitID::VAMPIRISM)) {
        if (food != 0) gain.foodBy.push_back(FigureSource::trait(TraitID::VAMPIRISM));
        if (water != 0) gain.waterBy.push_back(FigureSource::trait(TraitID::VAMPIRISM));
        return gain;
    }
    ItemID const id = item.getId();
    if (food != 0) {
        bool const plantFood = item.getProperty(ItemProperty::VEGETARIAN_FOOD) != 0;
        bool const vegetarian = hasTrait(user, TraitID::VEGETARIAN);
        // Tested only for items with food value, so a pure drink is not refused.
        if (vegetarian && !plantFood) {
            gain.refused = true;
            gain.foodBy.push_back(FigureSource::trait(TraitID::VEGETARIAN));
            if (water != 0) gain.waterBy.push_back(FigureSource::trait(TraitID::VEGETARIAN));
            return gain;
        }
        gain.food = food;
        // For a mushroom this perk replaces the ELVEN_COOKING bonus instead of adding to it.
        if (user.hasPerk(PerkID::DWARVEN_COOKING) && id == ItemKind::MUSHROOM) {
            gain.food *= 2;
            gain.foodBy.push_back(FigureSource::perk(PerkID::DWARVEN_COOKING));
        } else {
            if (user.hasPerk(PerkID::ELVEN_COOKING) && !plantFood) {
                gain.food += gain.food / 2;
                gain.foodBy.push_back(FigureSource::perk(PerkID::ELVEN_COOKING));
            }
            if (id == ItemKind::FOOD_TOFU && vegetarian) {
                gain.food *= 2;
                gain.foodBy.push_back(FigureSource::trait(TraitID::VEGETARIAN));
            }
        }
        // Doubles the figure already raised above: a mushroom of 10 with DWARVEN_COOKING becomes
        // 20, then 40.
        if (hasTrait(user, TraitID::SURVIVALIST)) {
            gain.food *= 2;
            gain.foodBy.push_back(FigureSource::trait(TraitID::SURVIVALIST));
        }
        if (user.hasPerk(PerkID::FUNGUS_JUICE) && id == ItemKind::MUSHROOM) {
            // Copies the final food figure, so it must follow every food bonus.
            gain.juice = gain.food;
            gain.waterBy.push_back(FigureSource::perk(PerkID::FUNGUS_JUICE));
        }
    }
    gain.water = water;
    // A drunkard drinks only strong drink in full.
    if (water > 0 && hasTrait(user, TraitID::DRUNKARD) &&
        item.getProperty(ItemProperty::EFFECT) != vorrak::ability::SpellID::INTOXICATE) {
        gain.water /= 2;
        gain.waterBy.push_back(FigureSource::trait(TraitID::DRUNKARD));
    }
    return gain;
}

CastPower castPower(vorrak::Creatures::Creature const& user, Item const& item) {
    CastPower cast{item.getProperty(ItemProperty::EFFECT_POWER), {}};
    if (item.getId() == ItemKind::POTION && user.hasPerk(PerkID::ALCHEMICAL_AUGUMENTATION)) {
        // Half is rounded down: 15 becomes 22.
        cast.power += cast.power / 2;
        cast.by.push_back(FigureSource::perk(PerkID::ALCHEMICAL_AUGUMENTATION));
    } else if (item.getId() == ItemKind::SPELL_SCROLL && hasTrait(user, TraitID::ARCANE_WRITINGS)) {
        cast.power += 15;
        cast.by.push_back(FigureSource::trait(TraitID::ARCANE_WRITINGS));
    }
    return cast;
}

}  // namespace vorrak::items
