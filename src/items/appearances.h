// The looks of unidentified potions and mushrooms. Every game shuffles the
// sprites over the effects right after its generator is seeded, so a game keeps
// its looks across saving and loading (they are rebuilt from the seed, never
// saved) while another game gets other ones.
#pragma once

#include <array>
#include <cstdint>

#include "items/item_links.h"

class Texture;

namespace vorrak::items {

// The effects a potion can hold, in the order creation draws an index into.
inline constexpr std::array<uint16_t, 46> potionEffects{
    SpellID::VIEW_INVISIBLE, SpellID::WEAK_POISON, SpellID::STRONG_POISON, SpellID::MAGIC_MASTERY,
    SpellID::EARTHEN_STRENGTH, SpellID::PROTECTION_FROM_PETRIFICTATION, SpellID::FIRE_WARD,
    SpellID::LIGHTNING_WARD, SpellID::ICE_WARD, SpellID::AGILE, SpellID::ILLUSION, SpellID::INVISIBILITY,
    SpellID::LUCK, SpellID::BLESSING_OF_THE_STARS, SpellID::POISON_PROTECTION, SpellID::MAGE_ARMOUR,
    SpellID::REVEAL_TRAPS, SpellID::SENSE_EARTH, SpellID::STONESKIN, SpellID::REFRESH, SpellID::BARKSKIN,
    SpellID::BREATH_OF_WINTER, SpellID::HASTE, SpellID::WARD_AGAINST_MISSILES,
    SpellID::RESTORE_MODERATE_HEALTH, SpellID::RESTORE_MODERATE_MANA, SpellID::RESTORE_FULL_MANA,
    SpellID::POWER, SpellID::WALK_ON_WATER, SpellID::VIGOUR, SpellID::UNGUENT_OF_UNDEATH,
    SpellID::REGENERATION, SpellID::LEVITATE, SpellID::AURA_OF_FIRE, SpellID::SHADOW_CLOAK,
    SpellID::RUNE_STRIKE, SpellID::PRISMATIC_BULWARK, SpellID::THOUSAND_BLADES, SpellID::MAGIC_WARD,
    SpellID::ARCANE_MIGHT, SpellID::VITALITY, SpellID::RESTORATION, SpellID::GUIDANCE, SpellID::BRAVERY,
    SpellID::NEUTRALIZE_POISON, SpellID::TELEPORT_SHIELD};
// The effects a mushroom can hold, in the same sense.
inline constexpr std::array<uint16_t, 13> mushroomEffects{
    SpellID::REGAIN_MINOR_HEALTH, SpellID::REGAIN_MINOR_MANA, SpellID::WEAK_POISON, SpellID::STRONG_POISON,
    SpellID::WEAKNESS, SpellID::REGAIN_MANA, SpellID::LOSE_LIFE, SpellID::GAIN_LIFE, SpellID::LOSE_MANA,
    SpellID::GAIN_MANA, SpellID::POISON_WEAKNESS, SpellID::PARALYSIS, SpellID::LETHARGY};

// The mushroom sprites, in the order the shuffle takes them.
inline constexpr std::array<char const*, 25> mushroomSprites{
    "items/mushrooms/mushroom_big_red.png",     "items/mushrooms/mushroom_black.png",
    "items/mushrooms/mushroom_blue.png",        "items/mushrooms/mushroom_brown_cluster.png",
    "items/mushrooms/mushroom_brown.png",       "items/mushrooms/mushroom_brown_spotted.png",
    "items/mushrooms/mushroom_dark_gray.png",   "items/mushrooms/mushroom_glowing.png",
    "items/mushrooms/mushroom_gray.png",        "items/mushrooms/mushroom_green_cluser.png",
    "items/mushrooms/mushroom_green.png",       "items/mushrooms/mushroom_lime.png",
    "items/mushrooms/mushroom_orange.png",      "items/mushrooms/mushroom_pink_spotted.png",
    "items/mushrooms/mushroom_purple.png",      "items/mushrooms/mushroom_purple_spotted.png",
    "items/mushrooms/mushroom_red.png",         "items/mushrooms/mushroom_red_spotted.png",
    "items/mushrooms/mushroom_silver.png",      "items/mushrooms/mushroom_tan.png",
    "items/mushrooms/mushroom_teal.png",        "items/mushrooms/mushroom_white.png",
    "items/mushrooms/mushroom_yellow.png",      "items/mushrooms/mushroom_small.png",
    "items/mushrooms/mushroom_big.png"};

}  // namespace vorrak::items

// Fill the tables for the current game; the running game calls the mushroom
// assignment and then the potion one right after seeding the generator.
void assignMushroomAppearances();
// Lists "graphics/items/potions" under the working directory (".png" files,
// sorted byte by byte); a missing or short folder is reported and the effects
// past the sprites found keep the potion's own picture.
void assignPotionAppearances();

// The picture of an effect in this game; null for an effect without one
// (before any game, or not a potion or mushroom effect).
Texture* getMushroomAppearance(uint16_t effect);
Texture* getPotionAppearance(uint16_t effect);
