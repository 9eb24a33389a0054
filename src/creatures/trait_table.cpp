// The trait table: the player traits with group and cost, one row per id, and
// the pairs of traits that exclude each other.
#include "creatures/trait_table.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/log.h"
#include "engine/resource_manager.h"

std::array<TraitDefinition, TraitID::COUNT> traitDefinitions;

namespace {

using vorrak::graphics::Colour;
using T = TraitID;

struct TraitRow {
    TraitID::Enum id;
    TraitType::Enum type;
    int32_t cost;
};

constexpr auto WARRIOR = TraitType::WAY_OF_THE_WARRIOR;
constexpr auto ADVENTURER = TraitType::WAY_OF_THE_ADVENTURER;
constexpr auto SHADOW = TraitType::WAY_OF_THE_SHADOW;
constexpr auto MARKSMAN = TraitType::WAY_OF_THE_MARKSMAN;
constexpr auto MAGIC = TraitType::WAY_OF_MAGIC;
constexpr auto GODS = TraitType::WAY_OF_THE_GODS;
constexpr auto RACIAL = TraitType::RACIAL;
constexpr auto PROFICIENCY = TraitType::PROFICIENCY;
constexpr auto FLAW = TraitType::FLAW;

// The player traits in id order. DIEHARD and LORE_MASTER belong to the
// adventurers although their ids lie among the warrior and magic traits.
constexpr std::array<TraitRow, TraitID::NR_OF_PLAYER_TRAITS> playerTraitRows{{
    // id                      group        cost
    {T::STRONG,                WARRIOR,       2},
    {T::COMBAT_TRAINING,       WARRIOR,       2},
    {T::CONSTITUTION,          WARRIOR,       2},
    {T::BLOODLUST,             WARRIOR,       2},
    {T::BERSERK,               WARRIOR,       2},
    {T::COMBAT_EXPERTISE,      WARRIOR,       1},
    {T::DUELIST,               WARRIOR,       2},
    {T::ARMOUR_MASTERY,        WARRIOR,       2},
    {T::DUAL_WEAPON_FIGHTING,  WARRIOR,       2},
    {T::WHIRLWIND_ATTACK,      WARRIOR,       2},
    {T::SWORD_MASTER,          WARRIOR,       2},
    {T::POLEARM_MASTER,        WARRIOR,       2},
    {T::AXE_MASTER,            WARRIOR,       2},
    {T::BLUNT_MASTER,          WARRIOR,       2},
    {T::WEAPON_GRANDMASTER,    WARRIOR,       4},
    {T::FIGHTING_STYLES,       WARRIOR,       2},
    {T::SHIELD_MASTERY,        WARRIOR,       2},
    {T::DODGE,                 WARRIOR,       2},
    {T::MONKEY_GRIP,           WARRIOR,       1},
    {T::PARRY,                 WARRIOR,       1},
    {T::SECOND_WIND,           WARRIOR,       1},
    {T::DRAGON_SLAYER,         WARRIOR,       1},
    {T::STEP_UP,               WARRIOR,       2},
    {T::SHIELD_BASH,           WARRIOR,       1},
    {T::DIEHARD,               ADVENTURER,    1},
    {T::ASSASSINATE,           SHADOW,        2},
    {T::DANGER_SENSE,          SHADOW,        2},
    {T::STEALTHY,              SHADOW,        2},
    {T::THIEVERY,              SHADOW,        2},
    {T::NIGHT_VISION,          SHADOW,        1},
    {T::TREASURE_HUNTER,       SHADOW,        2},
    {T::PERCEPTIVE,            SHADOW,        2},
    {T::BOUNTY_HUNTER,         SHADOW,        2},
    {T::ESCAPE_ARTIST,         SHADOW,        1},
    {T::TRAP_EXPERTISE,        SHADOW,        1},
    {T::BLIND_FIGHTING,        SHADOW,        1},
    {T::MARTIAL_ARTS,          SHADOW,        1},
    {T::SWIFTNESS,             SHADOW,        1},
    {T::ARCHERY,               MARKSMAN,      2},
    {T::AGILE,                 MARKSMAN,      2},
    {T::HUNTER,                MARKSMAN,      2},
    {T::PATHFINDER,            MARKSMAN,      1},
    {T::ZEN_ARCHERY,           MARKSMAN,      2},
    {T::FLETCHERY,             MARKSMAN,      2},
    {T::PRECISE_SHOT,          MARKSMAN,      1},
    {T::SHARPSHOOTER,          MARKSMAN,      2},
    {T::ARCANE_SHOT,           MARKSMAN,      2},
    {T::SLING_MASTERY,         MARKSMAN,      1},
    {T::LUCKY,                 ADVENTURER,    2},
    {T::VETERAN,               ADVENTURER,    2},
    {T::STURDY,                ADVENTURER,    2},
    {T::RING_MASTER,           ADVENTURER,    2},
    {T::HEIRLOOM,              ADVENTURER,    2},
    {T::SENSE_EARTH,           ADVENTURER,    2},
    {T::SPELUNKER,             ADVENTURER,    2},
    {T::SENSE_MONSTERS,        ADVENTURER,    2},
    {T::SURVIVALIST,           ADVENTURER,    2},
    {T::CHARISMA,              ADVENTURER,    1},
    {T::FAST_LEARNER,          ADVENTURER,    1},
    {T::CLIMBING,              ADVENTURER,    1},
    {T::SWIMMING,              ADVENTURER,    1},
    {T::GHOST_HUNTER,          ADVENTURER,    1},
    {T::MERCENARY,             ADVENTURER,    1},
    {T::PACK_MULE,             ADVENTURER,    1},
    {T::DRUNKEN_MASTER,        ADVENTURER,    1},
    {T::MAGIC_TALENT,          MAGIC,         2},
    {T::SORCERY,               MAGIC,         2},
    {T::CRYSTAL_MAGE,          MAGIC,         2},
    {T::MANA,                  MAGIC,         2},
    {T::ELDER_MAGIC,           MAGIC,         2},
    {T::LORE_MASTER,           ADVENTURER,    2},
    {T::AIR_MAGIC,             MAGIC,         2},
    {T::EARTH_MAGIC,           MAGIC,         2},
    {T::FIRE_MAGIC,            MAGIC,         2},
    {T::WATER_MAGIC,           MAGIC,         2},
    {T::ELEMENTAL_MASTERY,     MAGIC,         5},
    {T::BLACK_MAGIC,           MAGIC,         2},
    {T::WHITE_MAGIC,           MAGIC,         2},
    {T::ILLUSION_MAGIC,        MAGIC,         2},
    {T::STAR_MAGIC,            MAGIC,         2},
    {T::DRUID_MAGIC,           MAGIC,         2},
    {T::TIME_MAGIC,            MAGIC,         2},
    {T::MASTER_CONJURER,       MAGIC,         1},
    {T::SPELL_WEAVING,         MAGIC,         1},
    {T::WARLOCK,               MAGIC,         2},
    {T::SPELLSONGS,            MAGIC,         2},
    {T::HIGH_MAGIC,            MAGIC,         2},
    {T::WITCHCRAFT,            MAGIC,         2},
    {T::WISDOM,                GODS,          2},
    {T::ACOLYTE,               GODS,          2},
    {T::GODDESS_OF_HEALING,    GODS,          2},
    {T::GOD_OF_WAR,            GODS,          2},
    {T::GOD_OF_WEALTH,         GODS,          2},
    {T::GOD_OF_SECRETS,        GODS,          2},
    {T::GOD_OF_MAGIC,          GODS,          2},
    {T::GODDESS_OF_WISDOM,     GODS,          2},
    {T::MYSTIC,                GODS,          2},
    {T::VISIONS,               GODS,          1},
    {T::BLESSED,               GODS,          2},
    {T::OLD_GODS,              GODS,          1},
    {T::PALADIN,               GODS,          2},
    {T::ELF_BLOOD,             RACIAL,        2},
    {T::DRAGON_BLOOD,          RACIAL,        2},
    {T::MAGIC_RESISTANCE,      RACIAL,        2},
    {T::POISON_RESISTANCE,     RACIAL,        2},
    {T::VAMPIRISM,             RACIAL,        4},
    {T::TROLL_BLOOD,           RACIAL,        2},
    {T::GENIEKIND,             RACIAL,        5},
    {T::CARTOGRAPHY,           PROFICIENCY,   2},
    {T::ALCHEMY,               PROFICIENCY,   2},
    {T::HERBALISM,             PROFICIENCY,   2},
    {T::MERCHANT,              PROFICIENCY,   2},
    {T::THAUMATURGY,           PROFICIENCY,   2},
    {T::ARCANE_WRITINGS,       PROFICIENCY,   2},
    {T::BLACKSMITHING,         PROFICIENCY,   2},
    {T::CLUMSY,                FLAW,         -2},
    {T::WEAK,                  FLAW,         -2},
    {T::GLUTTONY,              FLAW,         -2},
    {T::FRAIL,                 FLAW,         -2},
    {T::CRIPPLED,              FLAW,         -2},
    {T::STUPID,                FLAW,         -2},
    {T::POVERTY,               FLAW,         -2},
    {T::POISON_WEAKNESS,       FLAW,         -2},
    {T::UNLUCKY,               FLAW,         -2},
    {T::MAGIC_WEAKNESS,        FLAW,         -2},
    {T::UNOBSERVANT,           FLAW,         -2},
    {T::CURSED,                FLAW,         -2},
    {T::FORSAKEN,              FLAW,         -2},
    {T::NEAR_SIGHTED,          FLAW,         -2},
    {T::VEGETARIAN,            FLAW,         -1},
    {T::NO_MAGIC,              FLAW,         -4},
    {T::ILLITERATE,            FLAW,         -1},
    {T::HEDGE_WIZARD,          FLAW,         -2},
    {T::OUTCAST,               FLAW,         -2},
    {T::DANGEROUS_ROUTE,       FLAW,         -1},
    {T::DRUNKARD,              FLAW,         -1},
    {T::ONE_EYED,              FLAW,         -1},
    {T::ARACHNOPHOBIA,         FLAW,         -1},
    {T::NECROPHOBIA,           FLAW,         -2},
    {T::PRIDE,                 FLAW,         -1},
}};

constexpr bool rowsInIdOrder() {
    for (size_t i = 0; i < playerTraitRows.size(); ++i) {
        if (playerTraitRows[i].id != i) return false;
    }
    return true;
}
static_assert(rowsInIdOrder(), "player trait rows must be in id order, one per id");

constexpr int groupSize(TraitType::Enum type) {
    int n = 0;
    for (auto const& row : playerTraitRows) n += row.type == type ? 1 : 0;
    return n;
}
static_assert(groupSize(WARRIOR) == 24 && groupSize(ADVENTURER) == 19 && groupSize(SHADOW) == 13);
static_assert(groupSize(MARKSMAN) == 10 && groupSize(MAGIC) == 22 && groupSize(GODS) == 13);
static_assert(groupSize(RACIAL) == 7 && groupSize(PROFICIENCY) == 7 && groupSize(FLAW) == 25);

constexpr bool onlyFlawsCostNegative() {
    for (auto const& row : playerTraitRows) {
        if ((row.type == FLAW) != (row.cost < 0) || row.cost == 0) return false;
    }
    return true;
}
static_assert(onlyFlawsCostNegative());

struct TraitPair {
    TraitID::Enum a;
    TraitID::Enum b;
};

// The pairs of traits that cannot be taken together, in the order they are
// added; the order decides the order of each trait's exclusion list. Two more
// rules follow in initializeTraits: NO_MAGIC excludes every trait of magic and
// VAMPIRISM every trait of the gods.
constexpr TraitPair exclusionPairs[] = {
    {T::FRAIL, T::CONSTITUTION}, {T::FRAIL, T::STURDY}, {T::FRAIL, T::DRAGON_BLOOD},
    {T::CLUMSY, T::AGILE}, {T::CLUMSY, T::THIEVERY}, {T::CLUMSY, T::STEALTHY},
    {T::CLUMSY, T::ARCHERY}, {T::CLUMSY, T::FLETCHERY}, {T::CLUMSY, T::SHARPSHOOTER},
    {T::CLUMSY, T::PRECISE_SHOT}, {T::CLUMSY, T::ZEN_ARCHERY},
    {T::CLUMSY, T::DUAL_WEAPON_FIGHTING}, {T::CLUMSY, T::BLACKSMITHING}, {T::CLUMSY, T::ONE_EYED},
    {T::NEAR_SIGHTED, T::SHARPSHOOTER}, {T::NEAR_SIGHTED, T::PRECISE_SHOT},
    {T::STUPID, T::WISDOM}, {T::STUPID, T::FAST_LEARNER},
    {T::MAGIC_WEAKNESS, T::MAGIC_RESISTANCE},
    {T::UNLUCKY, T::LUCKY},
    {T::POVERTY, T::HEIRLOOM}, {T::POVERTY, T::VETERAN}, {T::POVERTY, T::SPELUNKER},
    {T::POVERTY, T::THAUMATURGY}, {T::POVERTY, T::SLING_MASTERY},
    {T::CRIPPLED, T::AGILE},
    {T::POISON_WEAKNESS, T::POISON_RESISTANCE},
    {T::ELF_BLOOD, T::UNLUCKY}, {T::ELF_BLOOD, T::NO_MAGIC},
    {T::WEAPON_GRANDMASTER, T::BLUNT_MASTER}, {T::WEAPON_GRANDMASTER, T::SWORD_MASTER},
    {T::WEAPON_GRANDMASTER, T::AXE_MASTER}, {T::WEAPON_GRANDMASTER, T::POLEARM_MASTER},
    {T::ARCANE_SHOT, T::NO_MAGIC},
    {T::UNOBSERVANT, T::PERCEPTIVE}, {T::UNOBSERVANT, T::DANGER_SENSE},
    {T::CURSED, T::WHITE_MAGIC}, {T::CURSED, T::ACOLYTE}, {T::CURSED, T::BLESSED},
    {T::CURSED, T::PALADIN},
    {T::FORSAKEN, T::BLESSED},
    {T::BLESSED, T::UNLUCKY},
    {T::FORSAKEN, T::ACOLYTE}, {T::FORSAKEN, T::GOD_OF_MAGIC}, {T::FORSAKEN, T::GOD_OF_SECRETS},
    {T::FORSAKEN, T::GOD_OF_WEALTH}, {T::FORSAKEN, T::GODDESS_OF_HEALING},
    {T::FORSAKEN, T::GODDESS_OF_WISDOM}, {T::FORSAKEN, T::GOD_OF_WAR}, {T::FORSAKEN, T::MYSTIC},
    {T::FORSAKEN, T::OLD_GODS},
    {T::OLD_GODS, T::GOD_OF_MAGIC}, {T::OLD_GODS, T::GOD_OF_SECRETS},
    {T::OLD_GODS, T::GOD_OF_WEALTH}, {T::OLD_GODS, T::GODDESS_OF_HEALING},
    {T::OLD_GODS, T::GODDESS_OF_WISDOM}, {T::OLD_GODS, T::GOD_OF_WAR},
    {T::GOD_OF_MAGIC, T::NO_MAGIC},
    {T::NEAR_SIGHTED, T::PERCEPTIVE},
    {T::ELEMENTAL_MASTERY, T::FIRE_MAGIC}, {T::ELEMENTAL_MASTERY, T::EARTH_MAGIC},
    {T::ELEMENTAL_MASTERY, T::WATER_MAGIC}, {T::ELEMENTAL_MASTERY, T::AIR_MAGIC},
    {T::ILLITERATE, T::ARCANE_WRITINGS}, {T::ILLITERATE, T::LORE_MASTER},
    {T::HEDGE_WIZARD, T::NO_MAGIC}, {T::HEDGE_WIZARD, T::MAGIC_TALENT},
    {T::OUTCAST, T::CHARISMA}, {T::OUTCAST, T::MERCHANT}, {T::OUTCAST, T::PRIDE},
    {T::WEAK, T::STRONG}, {T::WEAK, T::MONKEY_GRIP}, {T::WEAK, T::PACK_MULE},
    {T::WEAK, T::BLACKSMITHING},
    {T::ONE_EYED, T::PRECISE_SHOT}, {T::ONE_EYED, T::SHARPSHOOTER}, {T::ONE_EYED, T::DODGE},
    {T::NECROPHOBIA, T::BLACK_MAGIC}, {T::NECROPHOBIA, T::GHOST_HUNTER},
    {T::NECROPHOBIA, T::PALADIN},
    {T::HUNTER, T::VEGETARIAN},
    {T::VAMPIRISM, T::WHITE_MAGIC}, {T::VAMPIRISM, T::SURVIVALIST}, {T::VAMPIRISM, T::NO_MAGIC},
    {T::VAMPIRISM, T::NECROPHOBIA}, {T::VAMPIRISM, T::FORSAKEN},
    {T::DIEHARD, T::FRAIL},
    {T::SURVIVALIST, T::GLUTTONY},
    {T::SWIFTNESS, T::CLUMSY},
    {T::GENIEKIND, T::VAMPIRISM}, {T::GENIEKIND, T::GLUTTONY}, {T::GENIEKIND, T::DRUNKARD},
    {T::GENIEKIND, T::SURVIVALIST}, {T::GENIEKIND, T::VEGETARIAN},
};

constexpr bool pairsAreDistinct() {
    constexpr size_t n = std::size(exclusionPairs);
    for (size_t i = 0; i < n; ++i) {
        auto [a, b] = exclusionPairs[i];
        if (a == b || a >= TraitID::NR_OF_PLAYER_TRAITS || b >= TraitID::NR_OF_PLAYER_TRAITS) return false;
        for (size_t j = i + 1; j < n; ++j) {
            auto [c, d] = exclusionPairs[j];
            if ((a == c && b == d) || (a == d && b == c)) return false;
        }
    }
    return true;
}
static_assert(std::size(exclusionPairs) == 94);
static_assert(pairsAreDistinct(), "a pair would appear twice in the exclusion lists");

// A listed pair must not also come from the two group rules.
constexpr bool pairsLeaveGroupRulesAlone() {
    for (auto [a, b] : exclusionPairs) {
        for (auto [x, y] : {TraitPair{a, b}, TraitPair{b, a}}) {
            if (x == T::NO_MAGIC && playerTraitRows[y].type == MAGIC) return false;
            if (x == T::VAMPIRISM && playerTraitRows[y].type == GODS) return false;
        }
    }
    return true;
}
static_assert(pairsLeaveGroupRulesAlone());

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
    // Start from default records, so that filling twice never doubles an exclusion list.
    traitDefinitions = {};
    writeLogf(LogLevel::INFO, "Loading {} traits...", static_cast<int>(TraitID::NR_OF_PLAYER_TRAITS));
    for (TraitRow const& row : playerTraitRows) {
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
    for (TraitPair const& pair : exclusionPairs) addTraitExclusion(pair.a, pair.b);
    for (int id = 0; id < TraitID::NR_OF_PLAYER_TRAITS; ++id) {
        if (traitDefinitions[id].getType() == TraitType::WAY_OF_MAGIC) {
            addTraitExclusion(T::NO_MAGIC, static_cast<TraitID::Enum>(id));
        }
    }
    for (int id = 0; id < TraitID::NR_OF_PLAYER_TRAITS; ++id) {
        if (traitDefinitions[id].getType() == TraitType::WAY_OF_THE_GODS) {
            addTraitExclusion(T::VAMPIRISM, static_cast<TraitID::Enum>(id));
        }
    }
    for (int id = 0; id < TraitID::NR_OF_PLAYER_TRAITS; ++id) {
        if (!traitDefinitions[id].isInitialized()) {
            writeLogf(LogLevel::ERROR, "Trait not initialized with ID: {}", id);
        }
    }
}
