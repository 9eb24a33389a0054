// The trait records: built from the player trait rows and the exclusion pairs,
// with the table of the trait groups' names and colours.
#include "creatures/trait_table.h"

#include <algorithm>

#include <fmt/format.h>

#include "creatures/trait_exclusions.h"
#include "creatures/trait_rows.h"
#include "engine/log.h"
#include "engine/resource_manager.h"
#include "engine/text_sources.h"
#include "graphics/texture.h"

std::array<TraitDefinition, TraitID::COUNT> traitDefinitions;

namespace {

using vorrak::graphics::Colour;

struct TraitTypeRow {
    TraitType::Enum type;
    char const* nameKey;
    Colour colour;
};

constexpr std::array<TraitTypeRow, TraitType::COUNT> traitTypeRows{{
    {TraitType::WAY_OF_THE_WARRIOR,    "[TRAIT_TYPE_WAY_OF_THE_WARRIOR]",    {255, 0, 0}},
    {TraitType::WAY_OF_THE_ADVENTURER, "[TRAIT_TYPE_WAY_OF_THE_ADVENTURER]", {0, 255, 0}},
    {TraitType::WAY_OF_THE_SHADOW,     "[TRAIT_TYPE_WAY_OF_THE_SHADOW]",     {32, 32, 255}},
    {TraitType::WAY_OF_THE_MARKSMAN,   "[TRAIT_TYPE_WAY_OF_THE_MARKSMAN]",   {255, 140, 0}},
    {TraitType::WAY_OF_MAGIC,          "[TRAIT_TYPE_WAY_OF_MAGIC]",          {255, 0, 255}},
    {TraitType::WAY_OF_THE_GODS,       "[TRAIT_TYPE_WAY_OF_THE_GODS]",       {0, 255, 255}},
    {TraitType::RACIAL,                "[TRAIT_TYPE_RACIAL]",                {255, 255, 0}},
    {TraitType::PROFICIENCY,           "[TRAIT_TYPE_PROFICIENCY]",           {139, 69, 19}},
    {TraitType::FLAW,                  "[TRAIT_TYPE_FLAW]",                  {150, 150, 150}},
    {TraitType::ANY,                   "[TRAIT_TYPE_ANY]",                   {255, 255, 255}},
}};

constexpr bool typeRowsInOrder() {
    for (size_t i = 0; i < traitTypeRows.size(); ++i) {
        if (traitTypeRows[i].type != i) return false;
    }
    return true;
}
static_assert(typeRowsInOrder());

TraitTypeRow const& typeRow(uint8_t type) {
    return traitTypeRows[std::min<uint8_t>(type, TraitType::ANY)];
}

// Lets the language files name traits in macros ("\\TRAIT_STRONG") and have the
// trait texts checked after each language load: every name but the marker's,
// and the descriptions of the player traits.
void registerTextSources() {
    using namespace vorrak::text_sources;
    setTraitLookup([](std::string const& enumName) -> std::optional<TraitText> {
        auto id = traitIDNames.find(enumName);
        if (!id || *id == TraitID::NR_OF_PLAYER_TRAITS) return std::nullopt;
        TraitDefinition const& trait = traitDefinitions[*id];
        return TraitText{*getTraitTypeColour(trait.getType()), trait.getName(),
                         trait.getIcon() ? trait.getIcon()->toTextCode() : ""};
    });
    setKeyCheck(KeyCheck::TRAITS, [] {
        for (int id = 0; id < TraitID::COUNT; ++id) {
            if (id == TraitID::NR_OF_PLAYER_TRAITS) continue;
            traitDefinitions[id].getName();
            if (id < TraitID::NR_OF_PLAYER_TRAITS) traitDefinitions[id].getDescription();
        }
    });
}

}  // namespace

std::string const& TraitDefinition::getName() const {
    return ResourceManager::getString(name);
}

std::string const& TraitDefinition::getDescription() const {
    return ResourceManager::getString(description);
}

void TraitDefinition::initialize(TraitType::Enum traitType, int32_t traitCost) {
    cost = traitCost;
    type = traitType;
    initialized = true;
}

void addTraitExclusion(TraitID::Enum a, TraitID::Enum b) {
    traitDefinitions[a].exclusions.push_back(b);
    traitDefinitions[b].exclusions.push_back(a);
}

std::string const& getTraitTypeName(uint8_t type) {
    return ResourceManager::getString(StringID(typeRow(type).nameKey));
}

Colour const* getTraitTypeColour(uint8_t type) {
    return &typeRow(type).colour;
}

void initializeTraits() {
    using namespace trait_rows;
    // Start from default records, so that filling twice never doubles an exclusion list.
    traitDefinitions = {};
    writeLogf(LogLevel::INFO, "Loading {} traits...", static_cast<int>(TraitID::NR_OF_PLAYER_TRAITS));
    for (trait_rows::TraitRow const& row : trait_rows::playerTraitRows) {
        traitDefinitions[row.id].initialize(row.type, row.cost);
    }
    for (int id = 0; id < TraitID::COUNT; ++id) {
        if (id == TraitID::NR_OF_PLAYER_TRAITS) continue;
        TraitDefinition& record = traitDefinitions[id];
        std::string_view name = traitIDNames[id];
        record.name = StringID(fmt::format("[TRAIT_{}]", name));
        record.description = StringID(fmt::format("[TRAIT_{}_DESCRIPTION]", name));
        // Monster traits are never shown as buttons and have no icon.
        if (record.getType() != TraitType::ANY) {
            record.icon = ResourceManager::getTexture(
                ResourceManager::getTextureID(fmt::format("traits/TRAIT_{}.png", name)));
        }
    }
    for (trait_rows::TraitPair const& pair : trait_rows::exclusionPairs) addTraitExclusion(pair.a, pair.b);
    for (int id = 0; id < TraitID::NR_OF_PLAYER_TRAITS; ++id) {
        if (traitDefinitions[id].getType() == TraitType::WAY_OF_MAGIC) {
            addTraitExclusion(TraitID::NO_MAGIC, static_cast<TraitID::Enum>(id));
        }
    }
    for (int id = 0; id < TraitID::NR_OF_PLAYER_TRAITS; ++id) {
        if (traitDefinitions[id].getType() == TraitType::WAY_OF_THE_GODS) {
            addTraitExclusion(TraitID::VAMPIRISM, static_cast<TraitID::Enum>(id));
        }
    }
    for (int id = 0; id < TraitID::NR_OF_PLAYER_TRAITS; ++id) {
        if (!traitDefinitions[id].isInitialized()) {
            writeLogf(LogLevel::ERROR, "Trait not initialized with ID: {}", id);
        }
    }
    registerTextSources();
}
