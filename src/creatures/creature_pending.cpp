// Creature operations whose rules are still being written. Each definition here
// goes when its rule lands in its own file (melee: creature_melee.cpp).
#include "creatures/creature.h"

namespace vorrak::Creatures {

// --- Melee combat (creature_melee.cpp) ---

int Creature::getHitChance(Creature const&, bool) const { return 0; }

bool Creature::meleeAttack(Creature&, bool, bool) { return false; }

}  // namespace vorrak::Creatures

