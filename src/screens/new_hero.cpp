/*
 * Answers trait questions about finished heroes and derives the party's starting depth from them.
 */
#include "screens/new_hero.h"

#include <algorithm>

namespace vorrak::screens {

bool NewHero::hasTrait(TraitID::Enum trait) const { return std::find(traits.begin(), traits.end(), trait) != traits.end(); }

uint8_t startDepthOf(HeroesMade const& heroes) {
    auto const dangerous = std::count_if(heroes.begin(), heroes.end(),
                                         [](NewHero const& hero) { return hero.hasTrait(TraitID::DANGEROUS_ROUTE); });
    // With two such heroes this gives 1 + 4 * 2 = 9.
    return static_cast<uint8_t>(1 + 4 * dangerous);
}

}  // namespace vorrak::screens
