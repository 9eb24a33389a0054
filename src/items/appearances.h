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
    1, 285, 286, 177, 30, 34, 45, 19, 59, 22, 75, 78, 88, 98, 133, 3, 4, 31, 42, 58, 195, 64, 149,
    18, 281, 283, 284, 296, 60, 297, 298, 203, 23, 51, 165, 161, 163, 168, 180, 186, 134, 136, 135, 144, 200, 150};
// The effects a mushroom can hold, in the same sense.
inline constexpr std::array<uint16_t, 13> mushroomEffects{280, 282, 285, 286, 287, 288, 289,
                                                          290, 291, 292, 293, 294, 295};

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
