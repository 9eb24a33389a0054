// The fixed table of the traits: names, descriptions, icons, costs, groups and
// the traits each cannot be combined with. Filled once at start-up by
// initializeTraits and read-only afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "creatures/trait_id.h"
#include "engine/string_id.h"
#include "graphics/colour.h"

class Texture;

class TraitDefinition {
public:
    std::string const& getName() const;
    std::string const& getDescription() const;
    int32_t getCost() const { return cost; }
    TraitType::Enum getType() const { return static_cast<TraitType::Enum>(type); }
    Texture* getIcon() const { return icon; }
    bool isInitialized() const { return initialized; }
    std::vector<uint8_t> const& getExclusions() const { return exclusions; }

    // Stores group and cost and marks the record as filled.
    void initialize(TraitType::Enum traitType, int32_t traitCost);

    Texture* icon = nullptr;
    StringID name = UNINITIALIZED_STRING;
    StringID description = UNINITIALIZED_STRING;

private:
    friend void addTraitExclusion(TraitID::Enum a, TraitID::Enum b);

    int32_t cost = 0;
    uint8_t type = TraitType::ANY;
    bool initialized = false;
    // TraitID values, in the order the pairs were added.
    std::vector<uint8_t> exclusions;
};

// One record per TraitID, indexed by the id.
extern std::array<TraitDefinition, TraitID::COUNT> traitDefinitions;

// Fills traitDefinitions and reports every player trait left without group and cost.
void initializeTraits();

// Appends b to the exclusions of a and a to those of b.
void addTraitExclusion(TraitID::Enum a, TraitID::Enum b);

// The translated group name; any value above FLAW gives that of ANY.
std::string const& getTraitTypeName(uint8_t type);
// The group's colour; any value above FLAW gives white.
vorrak::graphics::Colour const* getTraitTypeColour(uint8_t type);
