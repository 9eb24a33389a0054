// The game's hints, each shown once per game the first time its situation comes
// up. The rules raise them by these names and the hint box shows them; a hint's
// texts are "[HINT_<name>]" and "[HINT_<name>_DESCRIPTION]", and saved games
// store the numbers, so neither the names nor the order may change.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/enum_names.h"

namespace vorrak {

struct HintID {
    enum Enum : uint8_t {
        INTRODUCTION = 0, ACTIVATING_TILES, LOSE_MANA, LOSE_LIFE, DARKNESS, HUNGER_AND_THIRST, PIT_TRAP,
        IMMUNE_CREATURE, STAIRS_DOWN, UNEXPLORED_ROOM,
    };
    static constexpr std::size_t COUNT = 10;
};
inline constexpr vorrak::EnumNames<HintID::COUNT> hintNames{
    "INTRODUCTION, ACTIVATING_TILES, LOSE_MANA, LOSE_LIFE, DARKNESS, HUNGER_AND_THIRST, PIT_TRAP, "
    "IMMUNE_CREATURE, STAIRS_DOWN, UNEXPLORED_ROOM"};
static_assert(hintNames.valid() && hintNames[HintID::UNEXPLORED_ROOM] == "UNEXPLORED_ROOM");

}  // namespace vorrak
