/*
 * Turns a new hero's traits into items, gold and a first quick bar, reaching the hero only through
 * StartingKitHero. The equipment step hands out items trait by trait, then wears what fits and
 * sorts the backpack. The quick-bar step reads that backpack in its sorted order, so it has to run
 * second. Random items are drawn as the traits are checked, so moving a check that draws can
 * change what the same seed yields.
 */
#include "screens/starting_kit.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "creatures/trait_table.h"
#include "engine/random.h"
#include "gui/quickbar_data.h"
#include "gui/quickbar_slot.h"
#include "items/inventory.h"
#include "items/item.h"
#include "items/item_creation.h"
#include "items/item_ids.h"

namespace vorrak::screens {

namespace {

using vorrak::ability::SpellID;

constexpr ItemID DRINKS[] = {ItemKind::FOOD_BEER, ItemKind::FOOD_WINE, ItemKind::FOOD_CIDER, ItemKind::FOOD_SCHNAPPS};

bool has(StartingKitHero const& hero, TraitID::Enum trait) { return hero.getTraitLevel(trait) != 0; }

// When createItem() yields null, that item is left out and the rest of the kit goes on.
void give(StartingKitHero& hero, ItemID id, uint8_t count = 1) {
    if (auto item = createItem(id, count)) hero.pickUpItem(item);
}

void giveEach(StartingKitHero& hero, std::initializer_list<std::pair<ItemID, uint8_t>> items) {
    for (auto [id, count] : items) give(hero, id, count);
}

// Types not listed, such as AMMO, TOOL and MAGIC, stay in the backpack and are not passed to
// equip().
bool isWearable(ItemType::Enum type) {
    switch (type) {
    case ItemType::MELEE_WEAPON:
    case ItemType::RANGED_WEAPON:
    case ItemType::ARMOUR:
    case ItemType::RING:
    case ItemType::HELM:
    case ItemType::CLOAK:
    case ItemType::GLOVES:
    case ItemType::AMULET:
    case ItemType::BOOTS:
    case ItemType::BELT:
    case ItemType::SHIELD:
        return true;
    default:
        return false;
    }
}

// Walks the backpack in order and fills empty equipment slots, so of two helms the earlier one is
// worn and the later one stays packed.
void equipWhatFits(StartingKitHero& hero) {
    Inventory& inventory = hero.getInventory();
    bool const dualWielder = has(hero, TraitID::DUAL_WEAPON_FIGHTING);
    bool twoHanded = false;
    // A single two-handed item anywhere in the backpack rules out an off-hand weapon for the whole
    // pass, even if another weapon ends up being worn. MONKEY_GRIP skips the search and so leaves
    // the off hand open.
    if (!has(hero, TraitID::MONKEY_GRIP)) {
        twoHanded = std::any_of(inventory.getBackpack().begin(), inventory.getBackpack().end(), [](auto const& item) {
            return item && item->getProperty(ItemProperty::TWO_HANDED) != 0;
        });
    }
    // The slots as they are now: equipping takes items out as it goes.
    std::vector<std::shared_ptr<Item>> const slots = inventory.getBackpack();
    for (auto const& item : slots) {
        if (!item) continue;
        ItemType::Enum const type = item->getType();
        if (!isWearable(type)) continue;
        // Lets a dual wielder equip a melee weapon although the weapon slot is taken: with a
        // longsword and then a dagger, the longsword goes in through the empty slot and the dagger
        // through this flag. It no longer holds once something occupies the SHIELD slot.
        bool const offHand = !twoHanded && dualWielder && type == ItemType::MELEE_WEAPON &&
                             !inventory.getEquipmentSlot(ItemType::SHIELD);
        if (!inventory.getEquipmentSlot(type) || offHand) {
            inventory.equip(item, dualWielder);
            // The copied list shares ownership of the item, so it stays alive while the backpack
            // gives it up.
            inventory.removeOne(item);
        }
    }
    // Sorting waits until the end because the order of the backpack decides which items are worn.
    inventory.sortBackpack();
}

}  // namespace

// The POVERTY test splits the kit in two: traits checked above it pay out for every hero, those
// below it only for heroes without POVERTY. A poor hero with ARCHERY still gets the bow and
// arrows, but a poor one with SLING_MASTERY gets no sling.
void giveStartingEquipment(StartingKitHero& hero) {
    using T = TraitID;
    if (has(hero, T::ARCHERY)) giveEach(hero, {{ItemKind::RANGED_SHORTBOW_MUNDANE, 1}, {ItemKind::AMMO_ARROW_NORMAL, 10}});
    if (has(hero, T::SPELUNKER)) giveEach(hero, {{ItemKind::TOOL_PICKAXE, 1}, {ItemKind::TOOL_ROPE, 3}, {ItemKind::TOOL_OIL, 3}, {ItemKind::LIGHT_LAMP, 1}, {ItemKind::TOOL_SHOVEL, 1}});
    if (has(hero, T::THAUMATURGY)) {
        // Gems and magic devices share five gifts, since the second loop starts where the first
        // stopped. If 2 gems are drawn, three devices follow, each with a 25 in 100 chance of
        // being a rod instead of a wand.
        int const gems = globalRandom.uniformInt(0, 3);
        for (int i = 0; i < gems; ++i) give(hero, randomItemId(ItemRarity::UNCOMMON, ItemType::GEM));
        for (int i = gems; i < 5; ++i) give(hero, globalRandom.uniformInt(1, 100) <= 25 ? ItemKind::MAGIC_ROD_COMMON : ItemKind::MAGIC_WAND_COMMON);
    }
    if (has(hero, T::VETERAN)) giveEach(hero, {{ItemKind::ARMOUR_LEATHER, 1}, {ItemKind::BOOTS_LEATHER, 1}, {ItemKind::HELM_LEATHER, 1}, {ItemKind::WEAPON_MORNINGSTAR_MUNDANE, 1}});
    if (has(hero, T::ARCANE_WRITINGS)) {
        // Five calls with a count of one make each scroll on its own, instead of one stack of
        // five.
        for (int i = 0; i < 5; ++i) give(hero, ItemKind::SPELL_SCROLL);
    }
    if (has(hero, T::ALCHEMY)) {
        for (int i = 0; i < 5; ++i) give(hero, ItemKind::POTION);
    }
    if (has(hero, T::RING_MASTER)) give(hero, randomItemId(ItemRarity::RARE, ItemType::RING));
    if (has(hero, T::CRYSTAL_MAGE)) {
        if (auto crystals = createItem(ItemKind::CRYSTAL_BLUE, 1)) {
            // The stack starts at 1, so adding 4 gives five crystals in a single pick-up.
            crystals->addCount(4);
            hero.pickUpItem(crystals);
        }
    }
    if (has(hero, T::SURVIVALIST)) giveEach(hero, {{ItemKind::TOOL_FISHING_ROD, 1}, {ItemKind::TOOL_TRAP_TOOL_KIT, 1}});
    if (has(hero, T::TRAP_EXPERTISE)) give(hero, ItemKind::TOOL_TRAP_TOOL_KIT);
    if (has(hero, T::HEIRLOOM)) hero.addGold(5000);
    if (has(hero, T::POVERTY)) {
        // A candle and nothing of the ordinary kit.
        give(hero, ItemKind::CANDLE);
        // The early return skips the call at the end of the function, so gear from the traits
        // above, such as a veteran's leather armour, has to be put on here.
        equipWhatFits(hero);
        return;
    }
    if (has(hero, T::SLING_MASTERY)) giveEach(hero, {{ItemKind::RANGED_SLING_MUNDANE, 1}, {ItemKind::AMMO_BULLET_ROCK, 20}});
    if (has(hero, T::VEGETARIAN)) give(hero, ItemKind::FOOD_TOFU, 3);
    if (has(hero, T::HERBALISM)) give(hero, ItemKind::HERB, 3);
    if (has(hero, T::FLETCHERY)) {
        give(hero, ItemKind::AMMO_ARROW_NORMAL, 10);
        if (auto special = createRandomSpecialArrows()) hero.pickUpItem(special);
    }
    if (has(hero, T::TREASURE_HUNTER)) giveEach(hero, {{ItemKind::TOOL_GOLD_KEY, 3}, {ItemKind::TOOL_SHOVEL, 1}, {ItemKind::WEAPON_WHIP_MUNDANE, 1}});
    if (has(hero, T::SHIELD_MASTERY)) give(hero, ItemKind::SHIELD_ROUND);
    if (has(hero, T::ARMOUR_MASTERY)) give(hero, ItemKind::ARMOUR_PLATE_MAIL);
    if (has(hero, T::SWORD_MASTER)) give(hero, ItemKind::WEAPON_LONGSWORD);
    if (has(hero, T::BLUNT_MASTER)) give(hero, ItemKind::WEAPON_WARHAMMER);
    if (has(hero, T::AXE_MASTER)) give(hero, ItemKind::WEAPON_BROAD_AXE_MUNDANE);
    if (has(hero, T::POLEARM_MASTER)) give(hero, ItemKind::WEAPON_HALBRED_MUNDANE);
    if (has(hero, T::WEAPON_GRANDMASTER)) give(hero, randomItemId(ItemRarity::MUNDANE, ItemType::MELEE_WEAPON));
    if (has(hero, T::DUAL_WEAPON_FIGHTING)) give(hero, ItemKind::WEAPON_DAGGER);
    if (has(hero, T::DRUNKEN_MASTER)) {
        // Both bounds are inclusive, so the index runs from 0 to 3 over the four drinks. Each draw
        // is independent and the same drink can come up again.
        for (int i = 0; i < 4; ++i) give(hero, DRINKS[globalRandom.uniformInt<size_t>(0, std::size(DRINKS) - 1)]);
    }
    int magicTraits = 0;
    for (uint8_t id = 0; id < TraitID::COUNT; ++id) {
        auto const trait = static_cast<TraitID::Enum>(id);
        if (traitDefinitions[id].getType() == TraitType::WAY_OF_MAGIC && has(hero, trait)) ++magicTraits;
    }
    // One crystal for each WAY_OF_MAGIC trait, so three such traits give three. The cap keeps the
    // count within uint8_t, where 256 would wrap to 0.
    if (magicTraits > 0) give(hero, ItemKind::CRYSTAL_BLUE, static_cast<uint8_t>(std::min(magicTraits, 255)));
    giveEach(hero, {{ItemKind::LIGHT_TORCH, 3}, {ItemKind::WEAPON_DAGGER, 1}, {ItemKind::TOOL_WATERSKIN, 1}, {ItemKind::FOOD_BREAD, 2}});
    if (auto potion = createItem(ItemKind::POTION, 1)) {
        // Effect and identification are set before the pick-up, because picking up may merge the
        // potion into a stack.
        potion->setProperty(ItemProperty::EFFECT, SpellID::RESTORE_MODERATE_HEALTH);
        potion->setProperty(ItemProperty::UNIDENTIFIED, 0);
        hero.pickUpItem(potion);
    }
    equipWhatFits(hero);
}

void giveStartingQuickBar(StartingKitHero& hero) {
    QuickBarData& bar = hero.getQuickBar();
    // Items and abilities share this counter, so items crowd out spells: six usable items take
    // slots 0 to 5 and leave three slots for abilities.
    uint8_t slot = 0;
    for (auto const& item : hero.getInventory().getBackpack()) {
        if (!item) continue;
        ItemType::Enum const type = item->getType();
        bool const usable = type == ItemType::AMMO || type == ItemType::MAGIC ||
                            (type == ItemType::TOOL && item->getId() != ItemKind::TOOL_WATERSKIN);
        if (!usable) continue;
        bar.getSlot(slot).setItem(item);
        // The bar stops short of EXAMINE_TILE_SLOT, which is not written here. Returning ends the
        // whole function, so a backpack that fills the bar leaves no room for abilities.
        if (++slot == QuickBarData::EXAMINE_TILE_SLOT) return;
    }
    // The order of this list is the order of priority: trait abilities come before known spells,
    // and whatever finds no free slot is dropped.
    std::vector<SpellID::Enum> abilities;
    using T = TraitID;
    auto add = [&](T::Enum trait, std::initializer_list<SpellID::Enum> spells) {
        if (has(hero, trait)) abilities.insert(abilities.end(), spells);
    };
    add(T::THIEVERY, {SpellID::PICK_POCKETS});
    add(T::STEALTHY, {SpellID::STEALTH});
    add(T::SPELL_WEAVING, {SpellID::WEAVE_MAGIC});
    add(T::VAMPIRISM, {SpellID::BLOOD_SENSE, SpellID::BAT_SHAPE});
    // Handled outside add() because the second ability also depends on the hero lacking NO_MAGIC.
    if (has(hero, T::MYSTIC)) {
        abilities.push_back(SpellID::MYSTIC_ATTACK);
        if (!has(hero, T::NO_MAGIC)) abilities.push_back(SpellID::MYSTIC_POWER);
    }
    add(T::ALCHEMY, {SpellID::MIX_POTIONS});
    add(T::ARCANE_SHOT, {SpellID::ARCANE_SHOT});
    add(T::BLACKSMITHING, {SpellID::REPAIR_EQUIPMENT, SpellID::ENCHANT_WEAPON});
    add(T::TRAP_EXPERTISE, {SpellID::AUTO_DISARM_TRAPS});
    for (uint16_t id = 0; id < SpellID::COUNT; ++id) {
        auto const spell = static_cast<SpellID::Enum>(id);
        if (hero.knowsSpell(spell)) abilities.push_back(spell);
    }
    for (SpellID::Enum spell : abilities) {
        if (slot == QuickBarData::EXAMINE_TILE_SLOT) return;
        bar.getSlot(slot++).setSpell(spell);
    }
}

}  // namespace vorrak::screens
