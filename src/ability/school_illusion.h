// The part of the Illusion school a test needs to see without its dice.
#pragma once

#include "items/item_ids.h"

namespace vorrak::ability {

// The gold pile Midas's touch leaves for a spell power and its two d100 rolls:
// a large pile when the second roll is at most 3 x power - 206, else a medium
// one when the first is at most 3 x power - 181, else a small one.
ItemID midasPile(int power, int firstRoll, int secondRoll);

}  // namespace vorrak::ability
