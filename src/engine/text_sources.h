// What the text macros and the language cross-check need to know of the game's
// tables (spells, traits, and the keys the game data use). Those tables live in
// other subsystems: each registers its lookups here when it is initialised, so
// the engine never depends on them. Without a registration the macros of that
// kind name nothing (with the usual warning) and the check is skipped.
//
// Attributes, damage kinds, spell schools, items and tile sprites need no
// registration: their keys and icon paths follow fixed patterns.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "graphics/colour.h"

namespace vorrak::text_sources {

// A translated name and the icon code of the object's picture.
struct NameAndIcon {
    std::string name;
    std::string iconCode;
};

// A trait as its macro shows it: the colour of its group, name and icon.
struct TraitText {
    vorrak::graphics::Colour colour;
    std::string name;
    std::string iconCode;
};

// From the enumerator name of a spell (byte for byte), its translated name and
// icon; empty when no spell has that name.
using SpellLookup = std::function<std::optional<NameAndIcon>(std::string const& enumName)>;
// From the enumerator name of a trait; empty when no trait has that name
// (NR_OF_PLAYER_TRAITS included).
using TraitLookup = std::function<std::optional<TraitText>(std::string const& enumName)>;

void setSpellLookup(SpellLookup lookup);
void setTraitLookup(TraitLookup lookup);

// The lookups of every key the game data use, run after each language load
// (through ResourceManager::getString) so that missing keys are reported at
// once. They run in this order, whatever the order of registration.
enum class KeyCheck { SPELLS, SUMMONED_CREATURES, MONSTERS, TRAITS, ROOMS, TILES, ITEMS, COUNT };
void setKeyCheck(KeyCheck stage, std::function<void()> check);

// Internal: the registered lookups (empty when none), copied out under the
// registry's leaf lock.
SpellLookup spellLookup();
TraitLookup traitLookup();
void runKeyChecks();

}  // namespace vorrak::text_sources
