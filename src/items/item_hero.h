// What using and trading items ask of a hero beyond the playable character:
// its backpack, quick bar, water, lore perks, prepared spell, gold and standing
// with merchants. The hero class answers these with members of the same names
// (it derives this seam and returns itself from `character`); tests answer with
// a small fixture. The running game's side (making and finding merchants, and
// opening the merchant screen) is the second seam below.
//
// Game thread only, under the frame lock.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "ability/spell_id.h"
#include "creatures/perk_id.h"
#include "engine/position.h"

class Item;
class Inventory;
class QuickBarData;

namespace vorrak {
class Merchant;
namespace Creatures {
class PlayableCharacter;
}
}  // namespace vorrak

namespace vorrak::items {

class ItemHero {
public:
    virtual ~ItemHero() = default;

    // The creature itself: name, traits, perks, attributes, level, energy.
    virtual Creatures::PlayableCharacter& character() = 0;
    virtual Inventory& getInventory() = 0;
    // The quick bar, null for a hero without one (the playable character's own slot).
    virtual QuickBarData* getQuickBar() = 0;
    virtual void changeWater(int delta) = 0;
    // Learns the perk; usePendingChoice spends one of the choices a level-up gave.
    virtual bool learnPerk(PerkID::Enum perk, bool usePendingChoice) = 0;
    // Readies the spell with the item as its source; casting it uses the item.
    virtual void prepareSpell(ability::SpellID::Enum spell, std::shared_ptr<Item> source) = 0;

    virtual int32_t getGold() const = 0;
    virtual void addGold(int amount, bool countAsFound) = 0;
    virtual void removeGold(int amount) = 0;
    virtual int16_t getMerchantStanding() const = 0;
    virtual void changeMerchantStanding(int delta) = 0;
};

// The running game's merchant list and the screen that trades with one.
class MerchantDirectory {
public:
    virtual ~MerchantDirectory() = default;

    // Adds a merchant of the type at the depth; its merchant id (index + 1).
    virtual int addMerchant(int type, uint8_t depth) = 0;
    // The merchant of the id; null for an id the game does not hold.
    virtual Merchant* getMerchant(int id) = 0;
    // Pushes a merchant screen for the hero; it runs after the caller returns.
    virtual void openMerchantScreen(ItemHero& hero, Merchant& merchant,
                                    std::optional<Position2D<short>> shopTile) = 0;

    // The directory of the running game; null while no game runs.
    static MerchantDirectory* current();
    // Installed by the running game (and tests); null removes it.
    static void install(MerchantDirectory* directory);
};

}  // namespace vorrak::items
