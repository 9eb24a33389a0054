// A hero made on the character creation screens, kept until the game starts.
//
// The running game's hero class is being built elsewhere; until it lands, the
// screens pass this plan of each finished hero along (in player order) and hand
// the whole party to vorrak::screens::startNewGame (screen_links.h), the one
// place where the heroes become the running game's characters and receive
// their starting kit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/trait_template.h"

namespace vorrak::screens {

struct NewHero {
    // Counted from 0.
    int playerNumber = 0;
    // Already the shown name: the typed one, or "Unnamed Hero <n>".
    std::string name;
    bool female = false;
    uint8_t portrait = 0;
    // In trait order.
    TraitList traits;

    bool hasTrait(TraitID::Enum trait) const;
};

using HeroesMade = std::vector<NewHero>;

// 1 + 4 for each hero with DANGEROUS_ROUTE.
uint8_t startDepthOf(HeroesMade const& heroes);

}  // namespace vorrak::screens
