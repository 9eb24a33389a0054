// The special skills (initializeSpecialMagic, special_magic.cpp and the
// special_skills_*.cpp files) and what they need of the screens above them.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "ability/spell_id.h"

#include "engine/position.h"
#include "items/item_definition.h"

class Item;
class Level;

namespace vorrak::ability {
class SpellProfile;
}

namespace vorrak::Creatures {
class Creature;
}

namespace vorrak::ability {

// EXAMINE_TILE's effect: opens the inspect screen of the tile on the caster's
// level. True whenever the caster stands on a level.
bool examineTile(Creatures::Creature& caster, int power, Position2D<short> const& tile);

// The profile of a status effect that other rules put on creatures (a bare
// profile that names, describes and pictures it).
std::unique_ptr<SpellProfile> createStatusEffectSpell(SpellID::Enum id);

// Stores a profile in its registry slot; handed over by initializeSpecialMagic.
using ProfileStore = std::function<void(std::unique_ptr<SpellProfile>)>;
// The skills on creatures and on the caster, and the status effect profiles
// (special_skills_creatures.cpp).
void defineCreatureSkills(ProfileStore const& store);
// The skills that open a crafting dialog (crafting_skills.cpp).
void defineCraftingSkills(ProfileStore const& store);

// The skills aimed at one of the player's items (special_skills_items.cpp) and
// at a map tile (special_skills_tiles.cpp).
void defineItemSkills(ProfileStore const& store);
void defineTileSkills(ProfileStore const& store);

// The crafts' tables: the drink a brewable food gives, the arrows a gem gives
// (piercing ones for a gem outside the twelve), the wands, rods and staves a
// thaumaturgy score may give (in draw order), and the gold a repair costs.
ItemID breweryDrinkFor(ItemID food);
ItemID fletchingArrowsFor(ItemID gem);
std::vector<ItemID> thaumaturgyCandidates(int score);
int repairCost(Item const& item);

}  // namespace vorrak::ability
