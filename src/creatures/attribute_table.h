// The fixed table of the forty attributes: names, descriptions, icons, text
// colours and how a value is printed. Filled once at start-up by
// initializeAttributes, before any creature exists, and read-only afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "creatures/attribute_id.h"
#include "engine/string_id.h"
#include "graphics/colour.h"

class Texture;

struct AttributeDefinition {
    // COUNT (one past the last id) marks a record that was never filled.
    uint8_t id = AttributeID::COUNT;
    // 1: the value is shown as "{}%"; 0: as "{}".
    int32_t isPercentage = 0;
    StringID name = UNINITIALIZED_STRING;
    StringID description = UNINITIALIZED_STRING;
    Texture* icon = nullptr;

    std::string const& getName() const;
    std::string const& getDescription() const;
    vorrak::graphics::Colour getColour() const;
    // The value as the screens print it: "{}%" or "{}".
    std::string formatValue(int value) const;
};

// One record per AttributeID, indexed by the id.
extern std::array<AttributeDefinition, AttributeID::COUNT> attributeDefinitions;

// Fills attributeDefinitions and checks that every index got its record.
void initializeAttributes();
