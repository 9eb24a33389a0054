// The pairs of traits that cannot be taken together, in the order they are
// added. Included by trait_table.cpp only.
#pragma once

#include <iterator>

#include "creatures/trait_rows.h"

namespace trait_rows {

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

}  // namespace trait_rows
