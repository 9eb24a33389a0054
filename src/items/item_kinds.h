// The start-up loader of the item kinds and the lists from which random items
// are drawn, one per rarity and type.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "items/item_definition.h"

// For each rarity (6) and type (19), the kinds of that rarity and type in
// ascending id order.
using RandomItemLists = std::array<std::array<std::vector<ItemID>, ItemType::COUNT>, NUMBER_OF_ITEM_RARITIES>;

// Filled once at the end of initializeItems; read-only afterwards.
extern RandomItemLists RandomItemTable;

// The kinds of one rarity and type, ascending; empty for none.
std::vector<ItemID> const& getRandomItemList(ItemRarity rarity, ItemType::Enum type);

// Fills the definition table (exactly 319 entries, kinds 1..318), checks every
// entry and files each kind into RandomItemTable. Called once on the main thread
// during start-up, after spells, attributes and tile kinds and before traits and
// monsters; logs "Initializing items...".
void initializeItems();

// Looks up the name of every kind 1..318 once, so that the language check
// after a language load reports missing item names at once.
void lookUpItemNames();

// Every picture the item kinds name (sprites, then the pictures while equipped),
// as paths under the graphics folder, each once, without loading anything; for
// the asset build's manifest and its check that every file exists.
std::vector<std::string> itemPicturePaths();

// The start-up checks over a filled table, entry 1 to 318 in order: a kind left
// unfilled is an ERROR, inconsistent durability settings are WARNINGs. Every
// sound entry is filed into `lists`; an unfilled one is not, so it can never be
// drawn as a random item.
void checkItemDefinitions(std::vector<ItemDefinition> const& table, RandomItemLists& lists);
