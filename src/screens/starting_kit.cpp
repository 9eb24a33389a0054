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

namespace vorrak::screens {

namespace {

using vorrak::ability::SpellID;

constexpr ItemID LAMP = 3, TORCH = 2, CANDLE = 1, BREAD = 9, TOFU = 21, CRYSTAL_BLUE = 30;
constexpr ItemID MORNINGSTAR = 43, DAGGER = 46, BROAD_AXE = 59, LONGSWORD = 62, WHIP = 65, WARHAMMER = 68;
constexpr ItemID HALBERD = 73, SHORTBOW = 140, SLING = 150, ARROWS = 158, ROCKS = 166, BOOTS_LEATHER = 177;
constexpr ItemID ARMOUR_LEATHER = 185, PLATE_MAIL = 189, SHIELD_ROUND = 216, HELM_LEATHER = 226;
constexpr ItemID WAND_COMMON = 286, ROD_COMMON = 289, SPELL_SCROLL = 295, POTION = 296, GOLD_KEY = 305;
constexpr ItemID PICKAXE = 308, ROPE = 309, SHOVEL = 310, FISHING_ROD = 311, TRAP_KIT = 312, OIL = 313;
constexpr ItemID WATERSKIN = 315, HERB = 316;
constexpr ItemID DRINKS[] = {24, 25, 26, 27};  // beer, wine, cider, schnapps
constexpr uint8_t QUICK_BAR_KIT_SLOTS = 9;   // slot 9 keeps EXAMINE_TILE

bool has(StartingKitHero const& hero, TraitID::Enum trait) { return hero.getTraitLevel(trait) != 0; }

void give(StartingKitHero& hero, ItemID id, uint8_t count = 1) {
    if (auto item = createItem(id, count)) hero.pickUpItem(item);
}

void giveEach(StartingKitHero& hero, std::initializer_list<std::pair<ItemID, uint8_t>> items) {
    for (auto [id, count] : items) give(hero, id, count);
}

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

void equipWhatFits(StartingKitHero& hero) {
    Inventory& inventory = hero.getInventory();
    bool const dualWielder = has(hero, TraitID::DUAL_WEAPON_FIGHTING);
    bool twoHanded = false;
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
        bool const offHand = !twoHanded && dualWielder && type == ItemType::MELEE_WEAPON &&
                             !inventory.getEquipmentSlot(ItemType::SHIELD);
        if (!inventory.getEquipmentSlot(type) || offHand) {
            inventory.equip(item, dualWielder);
            inventory.removeOne(item);
        }
    }
    inventory.sortBackpack();
}

}  // namespace

void giveStartingEquipment(StartingKitHero& hero) {
    using T = TraitID;
    if (has(hero, T::ARCHERY)) giveEach(hero, {{SHORTBOW, 1}, {ARROWS, 10}});
    if (has(hero, T::SPELUNKER)) giveEach(hero, {{PICKAXE, 1}, {ROPE, 3}, {OIL, 3}, {LAMP, 1}, {SHOVEL, 1}});
    if (has(hero, T::THAUMATURGY)) {
        int const gems = globalRandom.uniformInt(0, 3);
        for (int i = 0; i < gems; ++i) give(hero, randomItemId(ItemRarity::UNCOMMON, ItemType::GEM));
        for (int i = gems; i < 5; ++i) give(hero, globalRandom.uniformInt(1, 100) <= 25 ? ROD_COMMON : WAND_COMMON);
    }
    if (has(hero, T::VETERAN)) giveEach(hero, {{ARMOUR_LEATHER, 1}, {BOOTS_LEATHER, 1}, {HELM_LEATHER, 1}, {MORNINGSTAR, 1}});
    if (has(hero, T::ARCANE_WRITINGS)) {
        for (int i = 0; i < 5; ++i) give(hero, SPELL_SCROLL);
    }
    if (has(hero, T::ALCHEMY)) {
        for (int i = 0; i < 5; ++i) give(hero, POTION);
    }
    if (has(hero, T::RING_MASTER)) give(hero, randomItemId(ItemRarity::RARE, ItemType::RING));
    if (has(hero, T::CRYSTAL_MAGE)) {
        if (auto crystals = createItem(CRYSTAL_BLUE, 1)) {
            crystals->addCount(4);
            hero.pickUpItem(crystals);
        }
    }
    if (has(hero, T::SURVIVALIST)) giveEach(hero, {{FISHING_ROD, 1}, {TRAP_KIT, 1}});
    if (has(hero, T::TRAP_EXPERTISE)) give(hero, TRAP_KIT);
    if (has(hero, T::HEIRLOOM)) hero.addGold(5000);
    if (has(hero, T::POVERTY)) {
        // A candle and nothing of the ordinary kit.
        give(hero, CANDLE);
        equipWhatFits(hero);
        return;
    }
    if (has(hero, T::SLING_MASTERY)) giveEach(hero, {{SLING, 1}, {ROCKS, 20}});
    if (has(hero, T::VEGETARIAN)) give(hero, TOFU, 3);
    if (has(hero, T::HERBALISM)) give(hero, HERB, 3);
    if (has(hero, T::FLETCHERY)) {
        give(hero, ARROWS, 10);
        if (auto special = createRandomSpecialArrows()) hero.pickUpItem(special);
    }
    if (has(hero, T::TREASURE_HUNTER)) giveEach(hero, {{GOLD_KEY, 3}, {SHOVEL, 1}, {WHIP, 1}});
    if (has(hero, T::SHIELD_MASTERY)) give(hero, SHIELD_ROUND);
    if (has(hero, T::ARMOUR_MASTERY)) give(hero, PLATE_MAIL);
    if (has(hero, T::SWORD_MASTER)) give(hero, LONGSWORD);
    if (has(hero, T::BLUNT_MASTER)) give(hero, WARHAMMER);
    if (has(hero, T::AXE_MASTER)) give(hero, BROAD_AXE);
    if (has(hero, T::POLEARM_MASTER)) give(hero, HALBERD);
    if (has(hero, T::WEAPON_GRANDMASTER)) give(hero, randomItemId(ItemRarity::MUNDANE, ItemType::MELEE_WEAPON));
    if (has(hero, T::DUAL_WEAPON_FIGHTING)) give(hero, DAGGER);
    if (has(hero, T::DRUNKEN_MASTER)) {
        for (int i = 0; i < 4; ++i) give(hero, DRINKS[globalRandom.uniformInt<size_t>(0, std::size(DRINKS) - 1)]);
    }
    int magicTraits = 0;
    for (uint8_t id = 0; id < TraitID::COUNT; ++id) {
        auto const trait = static_cast<TraitID::Enum>(id);
        if (traitDefinitions[id].getType() == TraitType::WAY_OF_MAGIC && has(hero, trait)) ++magicTraits;
    }
    if (magicTraits > 0) give(hero, CRYSTAL_BLUE, static_cast<uint8_t>(std::min(magicTraits, 255)));
    giveEach(hero, {{TORCH, 3}, {DAGGER, 1}, {WATERSKIN, 1}, {BREAD, 2}});
    if (auto potion = createItem(POTION, 1)) {
        potion->setProperty(ItemProperty::EFFECT, SpellID::RESTORE_MODERATE_HEALTH);
        potion->setProperty(ItemProperty::UNIDENTIFIED, 0);
        hero.pickUpItem(potion);
    }
    equipWhatFits(hero);
}

void giveStartingQuickBar(StartingKitHero& hero) {
    QuickBarData& bar = hero.getQuickBar();
    uint8_t slot = 0;
    for (auto const& item : hero.getInventory().getBackpack()) {
        if (!item) continue;
        ItemType::Enum const type = item->getType();
        bool const usable = type == ItemType::AMMO || type == ItemType::MAGIC ||
                            (type == ItemType::TOOL && item->getId() != WATERSKIN);
        if (!usable) continue;
        bar.getSlot(slot).setItem(item);
        if (++slot == QUICK_BAR_KIT_SLOTS) return;
    }
    std::vector<SpellID::Enum> abilities;
    using T = TraitID;
    auto add = [&](T::Enum trait, std::initializer_list<SpellID::Enum> spells) {
        if (has(hero, trait)) abilities.insert(abilities.end(), spells);
    };
    add(T::THIEVERY, {SpellID::PICK_POCKETS});
    add(T::STEALTHY, {SpellID::STEALTH});
    add(T::SPELL_WEAVING, {SpellID::WEAVE_MAGIC});
    add(T::VAMPIRISM, {SpellID::BLOOD_SENSE, SpellID::BAT_SHAPE});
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
        if (slot == QUICK_BAR_KIT_SLOTS) return;
        bar.getSlot(slot++).setSpell(spell);
    }
}

}  // namespace vorrak::screens
