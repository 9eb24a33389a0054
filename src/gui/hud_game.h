// What the HUD widgets ask of the running game and its players beyond what the
// running game (levels, message log) and PlayableCharacter answer themselves:
// whose turn it is, that character's quick bar, food and water, pending perk
// choices, preparing a spell, using an item from the backpack and the hints.
// The running game installs its answers (every one) while it is current;
// without them there is no current player, and every widget draws nothing and
// takes nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ability/spell_id.h"
#include "engine/position.h"
#include "graphics/colour.h"

class Inventory;
class Item;
class QuickBarData;

namespace vorrak::Creatures {
class PlayableCharacter;
}

namespace vorrak::GUI {

class HudGame {
public:
    virtual ~HudGame() = default;

    // The character whose turn it is, or null.
    virtual std::shared_ptr<vorrak::Creatures::PlayableCharacter> getCurrentPlayer() const = 0;
    // The character's quick bar (every playable character has one).
    virtual QuickBarData* getQuickBar(vorrak::Creatures::PlayableCharacter& character) = 0;
    // Food and water of a player; empty for characters that eat nothing (summons, forms).
    virtual std::optional<std::pair<int, int>> getFoodAndWater(vorrak::Creatures::PlayableCharacter const&) const = 0;
    virtual int getPendingPerkChoices(vorrak::Creatures::PlayableCharacter const&) const = 0;
    // Checks and stores the spell as the character's prepared spell (with its own refusals).
    virtual void prepareSpell(vorrak::Creatures::PlayableCharacter&, vorrak::ability::SpellID::Enum) = 0;
    virtual bool backpackContains(vorrak::Creatures::PlayableCharacter const&, Item const&) const = 0;
    // Reads, eats, drinks or applies a backpack item as its kind allows.
    virtual void useItem(vorrak::Creatures::PlayableCharacter&, std::shared_ptr<Item> const&) = 0;
    // The ability that stands for a combat stance (1-14) in the effect list.
    virtual std::optional<vorrak::ability::SpellID::Enum> getSpellForStance(uint8_t stance) const = 0;
    // The name of a lore perk's group ("PERK_TYPE_NATURE"), empty while unknown.
    virtual std::string getPerkTypeName(uint8_t perk) const = 0;
    // Opens the choice of a lore perk for the player (the perk selection screen).
    virtual void openPerkSelection(vorrak::Creatures::PlayableCharacter&) = 0;
    // The light on a tile of the current level; black where nothing can be seen.
    virtual vorrak::graphics::Colour getLight(Position2D<short> const&) const = 0;
    // The hints recorded in this game (ids 0-9), in the set's order.
    virtual std::vector<uint8_t> getTriggeredHints() const = 0;

    // --- The play screen's turn flow: the prepared spell, casting and the turn loop ---
    virtual std::optional<vorrak::ability::SpellID::Enum> getPreparedSpell(vorrak::Creatures::PlayableCharacter const&) const = 0;
    virtual std::shared_ptr<Item> getPreparedSpellSource(vorrak::Creatures::PlayableCharacter const&) const = 0;
    virtual void clearPreparedSpell(vorrak::Creatures::PlayableCharacter&) = 0;
    // Releases the prepared spell (or, with an item, that item's spell) at the tile.
    virtual void castSpell(vorrak::Creatures::PlayableCharacter&, Position2D<short> const& target,
                           std::shared_ptr<Item> const& item = {}) = 0;
    // Hands the turn on when the current character is done (the running game's turn loop).
    virtual void endTurn() = 0;
    // The next character acts; the current one acts again after the others.
    virtual void nextPlayableCharacter() = 0;
    // The tile under the character reacts (stairs and portals are followed).
    virtual void activateTile(vorrak::Creatures::PlayableCharacter&) = 0;
    // A player's backpack items, in order; empty for other characters.
    virtual std::vector<std::shared_ptr<Item>> findItems(vorrak::Creatures::PlayableCharacter const&) const = 0;
    // A player's inventory; null for characters without one (summons, forms).
    virtual Inventory* getInventory(vorrak::Creatures::PlayableCharacter&) = 0;
    // Takes an item out of the player's backpack for good.
    virtual void removeItem(vorrak::Creatures::PlayableCharacter&, std::shared_ptr<Item> const&) = 0;
    // Opens the choice of the item a prepared item spell acts on; false when no item fits.
    // The spell's source item (a scroll, a wand), if any, is what the chosen cast spends.
    virtual bool chooseItemFor(vorrak::Creatures::PlayableCharacter&, vorrak::ability::SpellID::Enum,
                               std::shared_ptr<Item> const& source) = 0;

    // The screens the play screen and the quick-bar buttons open.
    enum class Screen { CHARACTER_SHEET, AUTOMAP, SPELL_BOOK, SKILLS, QUEST_LOG, INGAME_MENU };
    virtual void openScreen(Screen, std::shared_ptr<vorrak::Creatures::PlayableCharacter> const&) = 0;
    virtual void openLoreScreen(Position2D<short> const& tile) = 0;
    // Lists the spells a raise of the character's spell power has just taught it
    // (the spell book's list of new spells), in ascending id order.
    virtual void showNewSpells(vorrak::Creatures::PlayableCharacter&, std::vector<vorrak::ability::SpellID::Enum> const&) = 0;

    // The installed game, null when none runs.
    static HudGame* getCurrent();
    static void setCurrent(HudGame* game);

    // Shortcuts over the installed game.
    static std::shared_ptr<vorrak::Creatures::PlayableCharacter> currentPlayer();
    static QuickBarData* currentQuickBar(std::shared_ptr<vorrak::Creatures::PlayableCharacter> const& player);
};

}  // namespace vorrak::GUI
