// The names of the dungeon kinds. The generator registry
// (level_generator.cpp) puts each kind's generator at its place.
#pragma once

#include <cstdint>

namespace vorrak {

// A level stores its kind; saved games and the order of special levels hold
// these numbers, so they never move.
namespace dungeon {
inline constexpr uint8_t MAZEHOLD = 0, ARCHPIELGO = 1, DESERT = 2, NECROPOLIS = 3, ICE_CAVERN = 4, LAVA_CAVERN = 5,
                         HALL_OF_ILLUSIONS = 6, MYSTIC_FOREST = 7, FORGOTTEN_SWAMP = 8, GOBLIN_LAIR = 9,
                         THIEVES_DEN = 10, SPIDER_HIVE = 11, DRAGON_CAVES = 12, FORTRESS_OF_STYX = 13,
                         GRAND_LIBRARY = 14, DEMI_PLANE = 15;
}  // namespace dungeon

}  // namespace vorrak
