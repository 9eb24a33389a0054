// The hero's turn (run counter, troll blood, ambushes, hunger and thirst,
// burning and conjured equipment, the song of affluence), equipment wear in
// combat and taking items.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "ability/spell_profile.h"
#include "creatures/character_world.h"
#include "creatures/creature_rules.h"
#include "creatures/player.h"
#include "engine/format_translated.h"
#include "engine/frame_lock.h"
#include "engine/random.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "items/item.h"
#include "items/item_ids.h"
#include "world/level.h"

namespace vorrak::Creatures {

using ability::SpellID;

namespace {
// Wear that damageRandomEquipment may pick, in this order.
constexpr ItemType::Enum WORN_ARMOUR[] = {ItemType::ARMOUR, ItemType::GLOVES, ItemType::SHIELD,
                                         ItemType::BOOTS, ItemType::HELM, ItemType::BELT};
}  // namespace

// The damage doubles with each further 50 points below zero, because the integer division makes
// the exponent rise in steps: a value from -1 to -99 costs 1, -100 to -149 costs 2 and -150 costs
// 4. Hunger and thirst both use it.
int starvationDamage(int value) {
    // Past 2^30 the number would no longer fit; the hero is long dead by then.
    int const exponent = std::min(std::abs(value + 50) / 50, 30);
    return 1 << exponent;
}

void Player::takeTurn() {
    questLog.addToCounter(QuestLog::TURNS_SURVIVED, 1);
    PlayableCharacter::takeTurn();

    // The trait is tested first, so heroes without it draw no random number here. With it, about
    // every second turn gives back one point. Food and water are the amounts before
    // hungerAndThirst takes this turn's share.
    if (getTraitLevel(TraitID::TROLL_BLOOD) != 0 && uniformReal() < 0.5f && isAlive() && food > 0 && water > 0 &&
        hitPoints < getAttribute(AttributeID::MAX_HEALTH) && !hasSpellEffect(SpellID::STATUS_POISONED)) {
        heal(1);
    }

    // The level may be null, so each use below tests it.
    Level* level = getCurrentLevel();
    // The count stops at its top: a long ballad on a level of ambushes would
    // otherwise wrap it to the bottom and keep every ambush away for ages.
    if (level && level->hasModifier(LevelModifier::AMBUSHES)) ambushCounter = int16_t(std::min(ambushCounter + 2, 32767));
    // Either effect stops the ordinary count and the roll, but not the extra 2 above: on a level
    // of ambushes the count rises by 3 a turn without them and still by 2 with them.
    if (!isSpellsongActive(SpellID::BALLAD_OF_LONELINESS) && !hasSpellEffect(SpellID::FUTURE_SIGHT)) {
        ambushCounter = int16_t(std::min(ambushCounter + 1, 32767));
        if (ambushCounter >= -9) {
            int const roll = rollRange(1, 100);
            // A count of 30 with a reduction of 10 passes for rolls 1 to 20, a chance of 20 in
            // 100. Monsters are summoned only after the roll has passed, and a summoning that
            // returns false leaves the count as it is, so the next turn rolls again.
            if (ambushCounter - getAttribute(AttributeID::AMBUSH_REDUCTION) >= roll && level &&
                CharacterWorld::current().summonMonstersAround(*level, getPosition(), CharacterWorld::ANY_MONSTER)) {
                ambushCounter = AMBUSH_COUNTER_START;
                logMessage(translate("[CHARACTER_AMBUSHED]"), colours::RED);
            }
        }
    }

    hungerAndThirst();
    wearAndConjuredItems();

    if (getTraitLevel(TraitID::SPELLSONGS) != 0 && isSpellsongActive(SpellID::MELODY_OF_AFFLUENCE)) {
        addGold(1, true);
        presentation().playSound(SOUND_COIN);
    }
}

void Player::hungerAndThirst() {
    if (getTraitLevel(TraitID::GENIEKIND) != 0) return;
    bool const glutton = getTraitLevel(TraitID::GLUTTONY) != 0;
    // A glutton pays 2 food instead of 1 and the curse doubles either, so both together cost 4.
    int cost = glutton ? 2 : 1;
    if (hasSpellEffect(SpellID::CURSE_OF_FREYR)) cost *= 2;
    changeFood(-cost);
    // The blessing stops the damage, not the hunger: food has already gone down.
    if (!hasSpellEffect(SpellID::BLESSING_OF_EDEN) && food <= 0) {
        takeDamage(nullptr, translate("[STARVATION]"), starvationDamage(food), DamageType::TRUE, false, false);
    }
    // This return comes after the food part, so a vampire still has to eat but needs no water.
    if (getTraitLevel(TraitID::VAMPIRISM) != 0) return;
    changeWater(hasSpellEffect(SpellID::CURSE_OF_SAGA) ? -2 : -1);
    if (water <= 0) {
        takeDamage(nullptr, translate("[THIRST]"), starvationDamage(water), DamageType::TRUE, false, false);
    }
}

// Conjured items are gathered first and aged last, because removing one changes the containers
// being walked. The backpack is read before the slots, so an item that breaks here and goes back
// into the pack is not aged twice in one turn.
void Player::wearAndConjuredItems() {
    std::vector<std::shared_ptr<Item>> conjured;
    for (auto const& item : inventory.getBackpack()) {
        if (item && item->getProperty(ItemProperty::CONJURED_TURNS) != 0) conjured.push_back(item);
    }
    for (size_t slot = 0; slot < Inventory::EQUIPMENT_SLOTS; ++slot) {
        // A copy of the pointer, not a reference to the slot, since unequip empties the slot while
        // the item is still needed.
        std::shared_ptr<Item> const item = inventory.getEquipmentSlots()[slot];
        if (!item) continue;
        if (item->getProperty(ItemProperty::BURNS_WHEN_EQUIPPED) != 0) item->reduceDurability(1);
        if (item->getProperty(ItemProperty::CONJURED_TURNS) != 0) conjured.push_back(item);
        // Items with no maximum durability do not wear out, so a durability of 0 means nothing for
        // them.
        if (item->getProperty(ItemProperty::MAX_DURABILITY) > 0 && item->getDurability() <= 0) {
            {
                // The lock ends before pickUpItem, which takes frameLock itself.
                std::lock_guard lock(frameLock());
                inventory.unequip(item);
            }
            if (item->getProperty(ItemProperty::DESTROYED_AT_ZERO_DURABILITY) == 0) pickUpItem(item, false);
        }
    }
    for (auto const& item : conjured) {
        int16_t const lifetime = item->getProperty(ItemProperty::CONJURED_TURNS);
        // An item with 3 turns goes to 2, then 1, and is removed on the pass that finds 1. The
        // quick bar must let go of it too, or a slot would still point to an item the hero no
        // longer has.
        if (lifetime == 1) {
            std::lock_guard lock(frameLock());
            inventory.unequip(item);
            inventory.removeItem(item);
            quickBar.removeItem(item);
        } else {
            item->setProperty(ItemProperty::CONJURED_TURNS, int16_t(lifetime - 1));
        }
    }
}

// Returns the wear after the curse has doubled it, 3 becoming 6, and does so for an empty slot as
// well. A broken item is taken off and handed to pickUpItem, which puts it on the floor if the
// pack is full.
int Player::damageEquipment(ItemType::Enum slot, int amount) {
    if (hasSpellEffect(SpellID::CURSE_OF_THE_DWARVES)) amount *= 2;
    std::shared_ptr<Item> const item = getEquippedItem(slot);
    if (!item) return amount;
    item->reduceDurability(amount);
    if (item->getDurability() <= 0) {
        {
            std::lock_guard lock(frameLock());
            inventory.unequip(item);
        }
        pickUpItem(item, false);
        logMessage(formatTranslated("[ITEM_WAS_BROKEN]", item->getName()), colours::RED);
    }
    return amount;
}

std::pair<int, std::shared_ptr<Item>> Player::damageRandomEquipmentItem(int amount) {
    std::vector<ItemType::Enum> candidates;
    for (ItemType::Enum type : WORN_ARMOUR) {
        auto const item = getEquippedItem(type);
        if (!item || item->getProperty(ItemProperty::MAX_DURABILITY) <= 0) continue;
        // A belt enters the draw only half the time. With boots and a belt worn, the boots are hit
        // in 75 of 100 cases and the belt in 25.
        if (type == ItemType::BELT && uniformReal() < 0.5f) continue;
        candidates.push_back(type);
    }
    if (candidates.empty()) return {0, nullptr};
    ItemType::Enum const slot =
        candidates.size() == 1 ? candidates.front() : candidates[size_t(rollRange(0, int(candidates.size()) - 1))];
    // Fetched before the damage, because a broken item leaves its slot and the caller still needs
    // to know which one was hit.
    std::shared_ptr<Item> item = getEquippedItem(slot);
    int const applied = damageEquipment(slot, amount);
    return {applied, std::move(item)};
}

// True means the item is in the inventory, also when it was there already. False may still mean
// that it now lies at the hero's feet. Identification comes before the attempt to add, so it holds
// for an item that ends up on the floor too.
bool Player::pickUpItem(std::shared_ptr<Item> item, bool announce) {
    if (!item) return false;
    if (inventory.contains(item)) return true;
    bool const identify = (item->getId() == ItemKind::POTION && getTraitLevel(TraitID::ALCHEMY) != 0) ||
                          (item->getId() == ItemKind::SPELL_SCROLL && getTraitLevel(TraitID::ILLITERATE) == 0) ||
                          (item->getType() == ItemType::HERB && getTraitLevel(TraitID::HERBALISM) != 0);
    if (identify) item->setProperty(ItemProperty::UNIDENTIFIED, 0);
    bool added = false;
    {
        std::lock_guard lock(frameLock());
        added = inventory.addItem(item);
    }
    if (added) {
        PlayableCharacter::pickUpItem(item, announce);
        return true;
    }
    logMessage(formatTranslated("[CHARACTER_NO_INVENTORY_SPACE]", getName()), colours::RED);
    presentation().playSound(SOUND_ERROR);
    // A conjured item is not dropped when there is no room, since only carried items are aged by
    // wearAndConjuredItems and one on the floor would not run out.
    if (item->getProperty(ItemProperty::CONJURED_TURNS) == 0) {
        if (Level* level = getCurrentLevel()) {
            std::lock_guard lock(frameLock());
            level->addItem(getPosition(), item);
        }
    }
    return false;
}

}  // namespace vorrak::Creatures
