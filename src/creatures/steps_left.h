// How many steps a playable character can still take in its turn, the figure
// the energy bar shows. A character acts while any energy is left and a step
// spends getMoveEnergyCost, so the last step may cost more than what is left:
// 23 energy at 5 a step is five steps, not four.
#pragma once

#include <optional>

namespace vorrak::Creatures {

class PlayableCharacter;

// The steps left; 0 without energy, none when a step costs nothing.
std::optional<int> stepsLeft(PlayableCharacter const& character);

}  // namespace vorrak::Creatures
