// The kit a new hero's traits earn when the game starts, and its first quick
// bar. Both run after the running game is made (so every random draw comes
// from the game's seeded generator) and after the traits were given.
//
// The kit talks to the hero through StartingKitHero, the few things it needs
// of one; the running game's hero class answers them.
#pragma once

#include <memory>

#include "ability/spell_id.h"
#include "creatures/trait_id.h"

class Inventory;
class Item;
class QuickBarData;

namespace vorrak::screens {

class StartingKitHero {
public:
    virtual ~StartingKitHero() = default;
    // Non-zero when the hero has the trait (ELEMENTAL_MASTERY counting as each element school).
    virtual uint8_t getTraitLevel(TraitID::Enum trait) const = 0;
    // Puts the item into the backpack without announcing it (merging stacks,
    // identifying what the hero recognises, dealing with a full backpack).
    virtual void pickUpItem(std::shared_ptr<Item> const& item) = 0;
    // Gold that does not count as found.
    virtual void addGold(int amount) = 0;
    virtual bool knowsSpell(vorrak::ability::SpellID::Enum spell) const = 0;
    virtual Inventory& getInventory() = 0;
    virtual QuickBarData& getQuickBar() = 0;
};

// Gives the items of the hero's traits, puts on what it can wear and sorts the backpack.
void giveStartingEquipment(StartingKitHero& hero);
// Fills quick-bar slots 0 to 8: usable items first, then abilities and known spells.
void giveStartingQuickBar(StartingKitHero& hero);

}  // namespace vorrak::screens
