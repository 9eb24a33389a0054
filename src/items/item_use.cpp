// Using an item from a hero's backpack: books, food and drink, the genie lamp,
// items that carry a spell, and tools that wear out or break.
#include <fmt/format.h>

#include "ability/spell_profile.h"
#include "creatures/playable_character.h"
#include "engine/format_translated.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "gui/quickbar_data.h"
#include "items/inventory.h"
#include "items/item.h"
#include "items/item_events.h"
#include "items/item_figures.h"
#include "items/item_hero.h"
#include "items/item_ids.h"
#include "items/merchant.h"
#include "world/level.h"

namespace {

using vorrak::ability::SpellID;
using vorrak::graphics::Colour;

constexpr Colour REFUSAL_COLOUR{150, 150, 150};
constexpr Colour BROKEN_COLOUR{32, 32, 255};
constexpr int FEEDING_ENERGY = 25;
constexpr int LEARNING_ENERGY = 100;

// A refusal: the player hears the error sound and reads why.
bool refuse(std::string const& text) {
    // The result is false so that callers can write "return refuse(...)" and leave before the item
    // is worn, used up or charged for.
    vorrak::items::ItemEvents::current().message(text, REFUSAL_COLOUR);
    vorrak::presentation().playSound(SOUND_ERROR);
    return false;
}

std::string perkName(PerkID::Enum perk) {
    return ResourceManager::getString(StringID(std::string_view(fmt::format("[PERK_{}]", perkNames[perk]))));
}

// The merchant the lamp calls up: made on the first rub, the same one afterwards.
void callMerchant(Item& item, vorrak::items::ItemHero& hero) {
    auto* directory = vorrak::items::MerchantDirectory::current();
    if (!directory) {
        writeLog(LogLevel::WARNING, "No running game to call a merchant from");
        return;
    }
    // The property holds three states: 0 is an item that calls nobody (Item::use tests for that),
    // a negative value is a lamp not yet rubbed, and a positive value is the merchant's id. A lamp
    // at -1 that gets merchant 7 stores 7, and the next rub opens 7 again with its stock as it was
    // left. The id has to fit the property's 16 bits, hence the upper limit before it is stored.
    int id = item.getProperty(ItemProperty::MERCHANT_ID);
    if (id < 0) {
        Level* level = hero.character().GameObject::getLevel();
        id = directory->addMerchant(vorrak::MerchantType::GENIE, level ? level->getDepth() : 1);
        if (id <= 0 || id > INT16_MAX) return;
        item.setProperty(ItemProperty::MERCHANT_ID, int16_t(id));
    }
    if (auto* merchant = directory->getMerchant(id)) {
        directory->openMerchantScreen(hero, *merchant, std::nullopt);
    } else {
        writeLogf(LogLevel::WARNING, "The lamp's merchant {} is not in the game", id);
    }
}

}  // namespace

bool Item::use(vorrak::items::ItemHero& hero) {
    auto& character = hero.character();
    auto has = [&](TraitID::Enum trait) { return character.getTraitLevel(trait) != 0; };
    // Holding a shared pointer for the whole call keeps this item alive after the inventory and
    // quick bar let go of it, since its name and use sound are still read afterwards. It is null
    // when no shared pointer owns the item, and the removal below is then skipped.
    auto const self = std::static_pointer_cast<Item>(weak_from_this().lock());

    if (has(TraitID::ILLITERATE) && (id == ItemKind::SPELL_SCROLL || id == ItemKind::TOOL_LORE_BOOK))
        return refuse(vorrak::formatTranslated("[PLAYER_IS_ILLITERATE]", character.getName()));
    // Only items with a maximum durability can be worn out; for the others a durability of 0 means
    // nothing and they pass.
    if (getProperty(ItemProperty::MAX_DURABILITY) > 0 && durability <= 0)
        return refuse(vorrak::formatTranslated("[ITEM_HAS_NO_DURABILITY]", getName()));

    int energyCost = 0;
    if (int const lorePerk = getProperty(ItemProperty::LORE_PERK); lorePerk != 0) {
        if (lorePerk < 1 || lorePerk > PerkID::COUNT) {
            writeLogf(LogLevel::WARNING, "Item {} teaches no perk {}", id, lorePerk);
        } else {
            // The property counts perks from 1 so that 0 can mean "teaches nothing": a value of 1
            // is the perk with enum value 0, and PerkID::COUNT is the last valid one.
            auto const perk = PerkID::Enum(lorePerk - 1);
            if (character.hasPerk(perk))
                return refuse(vorrak::formatTranslated("[LORE_PERK_ALREADY_KNOWN]", getName(), perkName(perk)));
            hero.learnPerk(perk, false);
            energyCost = LEARNING_ENERGY;
        }
    }

    // Food and water as the hero's traits and perks make them; the item box shows the same.
    vorrak::items::Nourishment const gain = vorrak::items::nourishment(character, *this);
    if (gain.refused) return refuse(vorrak::formatTranslated("[PLAYER_IS_VEGETARIAN]", character.getName()));
    // A hero with VAMPIRISM gains neither food nor water and pays no feeding energy, yet the steps
    // below still run on the item. For others the two parts are independent, and the cost is
    // assigned, not added: an apricot both feeds and waters for 25 energy, not 50.
    if (!has(TraitID::VAMPIRISM)) {
        if (getProperty(ItemProperty::NUTRITION) != 0) {
            if (gain.juice != 0) hero.changeWater(gain.juice);
            character.changeFood(gain.food);
            energyCost = FEEDING_ENERGY;
        }
        if (getProperty(ItemProperty::HYDRATION) != 0) {
            hero.changeWater(gain.water);
            energyCost = FEEDING_ENERGY;
        }
    }

    if (getProperty(ItemProperty::MERCHANT_ID) != 0) callMerchant(*this, hero);

    // Values from 1 to SpellID::COUNT - 1 name a spell. Anything else, 0 included, goes to the
    // branch that wears and consumes the item here.
    int const effect = getProperty(ItemProperty::EFFECT);
    if (effect >= 1 && effect < SpellID::COUNT) {
        // The spell is only readied here; casting it (through its profile) is
        // what uses the item. A spell without a profile cannot be cast at all.
        if (vorrak::ability::SpellProfile::getSpellProfile(SpellID::Enum(effect)))
            hero.prepareSpell(SpellID::Enum(effect), self);
        else
            writeLogf(LogLevel::WARNING, "Item {} carries spell {}, which has no profile", id, effect);
    } else {
        int const leastCost = getProperty(ItemProperty::MIN_DURABILITY_COST);
        int const mostCost = getProperty(ItemProperty::MAX_DURABILITY_COST);
        // A most cost of 0 means use causes no wear. Costs of 2 and 5 draw from 2 to 5, while 3
        // and 3 take 3 without a draw.
        if (mostCost > 0)
            setDurability(durability - (leastCost >= mostCost ? leastCost : globalRandom.uniformInt(leastCost, mostCost)));

        bool const consumed = getProperty(ItemProperty::CONSUMED_ON_USE) != 0;
        bool usedUp = consumed;
        if (!consumed) {
            // The roll runs from 1 to 100, so a chance of 0 never breaks the item and a chance of
            // 5 breaks it on 1 to 5. Durability is tested after the wear above, so the use that
            // brings it to 0 also destroys an item marked for that.
            usedUp = globalRandom.uniformInt(1, 100) <= vorrak::items::breakChance(character, *this).percent ||
                     (getProperty(ItemProperty::DESTROYED_AT_ZERO_DURABILITY) != 0 && durability == 0);
        }
        if (usedUp) {
            if (count > 1) {
                addCount(-1);
            } else {
                if (self) {
                    hero.getInventory().removeItem(self);
                    if (QuickBarData* bar = hero.getQuickBar()) bar->removeItem(self);
                }
                if (!consumed)
                    vorrak::items::ItemEvents::current().message(
                        vorrak::formatTranslated("[ITEM_WAS_BROKEN]", getName()), BROKEN_COLOUR);
            }
        }
    }

    if (auto sound = getDefinition().getUseSound()) vorrak::presentation().playSound(*sound);
    return character.spendEnergy(energyCost);
}

namespace vorrak::items {

namespace {
// A borrowed pointer: nothing here deletes it. Whoever installs a directory must keep it alive
// until another one, or null, is installed; while it is null the lamp only logs a warning.
MerchantDirectory* installedDirectory = nullptr;
}

MerchantDirectory* MerchantDirectory::current() { return installedDirectory; }

void MerchantDirectory::install(MerchantDirectory* directory) { installedDirectory = directory; }

}  // namespace vorrak::items
