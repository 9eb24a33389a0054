// Theft between creatures: a hero picks a monster's pocket for a new item; a
// monster robs a hero of gold, water or a piece from the backpack. The skill
// PICK_POCKETS and the monster ability PILFERING_HAND share it.
#include <algorithm>
#include <memory>
#include <vector>

#include "ability/spell_kinds.h"
#include "creatures/creature_rules.h"
#include "creatures/monster.h"
#include "creatures/player.h"
#include "engine/format_translated.h"
#include "engine/frame_lock.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "graphics/particle.h"
#include "items/item.h"
#include "items/item_creation.h"
#include "items/item_definition.h"
#include "items/item_ids.h"

namespace vorrak::ability {

using Creatures::Creature;
namespace colours = Creatures::colours;

namespace {

constexpr graphics::Colour ORANGE{255, 140, 0};

void pickPocketsPause(int milliseconds) { presentation().pause(std::chrono::milliseconds(milliseconds)); }

// Does not wait for the particle, so the caller goes on while it fades; callers that want it seen
// pause themselves. A growth of 0 keeps its size.
void pickPocketsSpawnAt(Texture* sprite, Position2D<short> const& at, float growth) {
    graphics::ParticleProperties loot;
    loot.sprite = sprite;
    loot.position = Position2D<float>{float(at.x), float(at.y)};
    loot.alpha = 255;
    loot.fadeSpeed = 8;
    loot.size = 1.0f;
    loot.growth = growth;
    presentation().spawnParticle(loot);
}

// May be null when the skill has no profile.
Texture* pickPocketsIcon() {
    SpellProfile const* profile = SpellProfile::getSpellProfile(SpellID::PICK_POCKETS);
    return profile ? profile->getIcon() : nullptr;
}

// Turns the victim's treasure trait into a rarity. The mundane trait is checked first and decides
// alone if a creature has both; without either the loot is MUNDANE.
ItemRarity rarityOfLoot(Creature const& victim) {
    if (victim.getTraitLevel(TraitID::MONSTER_DROP_MUNDANE_TREASURE) != 0) {
        return Creatures::rollRange(1, 100) <= 20 ? ItemRarity::UNCOMMON : ItemRarity::MUNDANE;
    }
    if (victim.getTraitLevel(TraitID::MONSTER_DROP_UNCOMMON_TREASURE) != 0) {
        // The second roll happens only when the first fails: 10 in 100 are RARE, 40 percent of the
        // other 90 makes 36 UNCOMMON, and 54 stay MUNDANE.
        if (Creatures::rollRange(1, 100) <= 10) return ItemRarity::RARE;
        return Creatures::rollRange(1, 100) <= 40 ? ItemRarity::UNCOMMON : ItemRarity::MUNDANE;
    }
    return ItemRarity::MUNDANE;
}

}  // namespace

// Skill plus bonus less the victim's resistance: 40 + 10 - 25 gives a chance of 25.
int SpellProfile::pickPocketChance(Creature const& thief, Creature const& victim, int bonus) {
    int const skill =
        thief.getAttribute(AttributeID::PICK_POCKETS) + bonus - victim.getAttribute(AttributeID::THEFT_RESISTANCE);
    // At 0 or below every roll of 1 to 100 catches the thief, at 100 or above none.
    return std::clamp(skill, 0, 100);
}

// One attempt from the checks to the loot. True means the attempt was played out, even when the
// thief was caught; false means it was refused or there was nothing to take.
bool SpellProfile::pickPocket(Creature& thief, Creature& victim, int bonus) {
    auto* robbedMonster = dynamic_cast<Creatures::Monster*>(&victim);
    if (robbedMonster && robbedMonster->wasStolenFrom()) {
        Creatures::logMessage(formatTranslated("[CREATURE_ALREADY_STOLEN_FROM]", victim.getName()), colours::BLUE);
        return false;
    }
    auto* thiefPlayer = dynamic_cast<Creatures::Player*>(&thief);
    // The limit holds for players only; a monster thief has none. It is checked before the hop, so
    // a refused player does not move.
    if (thiefPlayer && thiefPlayer->getPickpocketsLeft() == 0) {
        Creatures::logMessage(Creatures::translate("[PICKPOCKET_LIMIT]"), colours::RED);
        presentation().playSound(SOUND_ERROR);
        return false;
    }
    // The thief hops up and down while it reaches for the purse.
    bool const fast = presentation().hasFastAnimations();
    // Only the drawn position moves during the hop; the creature's place on the level stays the
    // same.
    Position2D<short> const home = thief.getPosition();
    for (int i = 0; i < 10; ++i) {
        {
            std::lock_guard frame(frameLock());
            // Rises by 0.05 of a tile per step, up to 0.45. The lock is released before each
            // pause.
            thief.getDrawPosition() = Position2D<float>{float(home.x), float(home.y) - float(i) * 0.05f};
        }
        pickPocketsPause(fast ? 7 : 20);
    }
    {
        std::lock_guard frame(frameLock());
        // Puts the figure back exactly on its tile, so that no offset is left.
        thief.getDrawPosition() = Position2D<float>{float(home.x), float(home.y)};
    }

    int const chance = pickPocketChance(thief, victim, bonus);
    // With a chance of 25 the rolls 26 to 100 fail, which is the 75 shown in the message. Failure
    // wakes the victim but neither uses up a player's pickpocket nor marks the monster as robbed.
    if (chance < Creatures::rollRange(1, 100)) {
        victim.wakeUp();
        Creatures::logMessage(
            formatTranslated("[CREATURE_RESIST_THIEVERY]", victim.getName(), thief.getName(), 100 - chance),
            colours::BLUE);
        presentation().playSound(SOUND_MISSED);
        pickPocketsPause(fast ? 150 : 300);
        return true;
    }

    auto* victimPlayer = dynamic_cast<Creatures::Player*>(&victim);
    if (!victimPlayer) {
        auto* character = dynamic_cast<Creatures::PlayableCharacter*>(&thief);
        // From here the thief must be a player: one monster cannot rob another.
        if (!thiefPlayer || !character) return false;
        // The attempt is spent and the monster marked before the item is made, so both hold even
        // when no item comes of it.
        character->usePickpocket();
        if (robbedMonster) robbedMonster->setStolenFrom(true);
        auto loot = createItem(randomItemId(rarityOfLoot(victim), ItemType::OTHER), 1);
        if (!loot) return true;
        thiefPlayer->pickUpItem(loot, false);
        pickPocketsSpawnAt(loot->getTexture(), thief.getPosition(), 0.05f);
        pickPocketsSpawnAt(pickPocketsIcon(), victim.getPosition(), 0.0f);
        Creatures::logMessage(formatTranslated("[ITEM_WAS_STOLEN]", thief.getName(), loot->getName()), ORANGE);
        presentation().playSound(SOUND_SUCCESS);
        pickPocketsPause(300);
        return true;
    }

    // Empty slots are left out, so each held item has the same chance below.
    std::vector<std::shared_ptr<Item>> held;
    for (auto const& item : victimPlayer->getInventory().getBackpack()) {
        if (item) held.push_back(item);
    }
    // An empty backpack ends the theft here, before the gold is considered.
    if (held.empty()) return false;
    presentation().playSound(SOUND_DARKNESS);
    if (bonus == 0) {
        pickPocketsSpawnAt(pickPocketsIcon(), victim.getPosition(), 0.0f);
    } else {
        drawStarEffect(victim.getPosition(), graphics::Colour{50, 50, 200});
    }
    pickPocketsPause(fast ? 400 : 800);
    if (victimPlayer->getGold() >= 1 && Creatures::rollRange(1, 100) <= 25) {
        // With 100 gold g is 15, so 8 to 18 coins are taken.
        int const g = int(float(victimPlayer->getGold()) * 0.15f);
        int const high = g + 3, low = g / 2 + 1;
        int const amount = low < high ? Creatures::rollRange(low, high) : low;
        victimPlayer->removeGold(amount);
        Creatures::logMessage(formatTranslated("[GOLD_WAS_STOLEN]", thief.getName(), amount), colours::RED);
        pickPocketsSpawnAt(getItemDefinition(ItemKind::COINS_MEDIUM).getTexture(), thief.getPosition(), 0.05f);
        return true;
    }
    auto const item = held.size() == 1 ? held.front() : held[size_t(Creatures::rollRange(0, int(held.size()) - 1))];
    Texture* const sprite = item->getTexture();
    // A waterskin that still has water loses 1 to 3 of it and stays with the hero; an empty one is
    // stolen like any other item.
    if (item->getId() == ItemKind::TOOL_WATERSKIN && item->getDurability() >= 1) {
        item->reduceDurability(Creatures::rollRange(1, 3));
        Creatures::logMessage(formatTranslated("[WATER_WAS_STOLEN]", thief.getName()), colours::RED);
    } else {
        // The name is copied before the item leaves the backpack, for the message after it.
        std::string const name = item->getName();
        victimPlayer->removeOneItem(item);
        Creatures::logMessage(formatTranslated("[ITEM_WAS_STOLEN]", thief.getName(), name), colours::RED);
    }
    pickPocketsSpawnAt(sprite, thief.getPosition(), 0.05f);
    return true;
}

}  // namespace vorrak::ability
