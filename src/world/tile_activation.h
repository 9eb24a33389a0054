// The two halves of activating a tile share these. Internal to src/world.
#pragma once

#include <optional>

#include "engine/position.h"

class Tile;
namespace vorrak::Creatures {
class PlayableCharacter;
}

namespace vorrak::level::tiles {

// Who acts when a character uses a tile: its owner when it has one (a summoned
// creature, a changed shape) and that owner is a player; else the character
// when it is a player; else nobody.
Creatures::PlayableCharacter* actingPlayer(Creatures::PlayableCharacter& character);

// The feature kinds (final exit, sanctum, pentagram, shaft, well, water drops,
// teleporter, anvil, lamp, chests, staff piece, prayer statue): the result of
// using one, or none when the tile holds no feature.
std::optional<bool> useFeature(Tile& tile, Creatures::PlayableCharacter& character,
                               Creatures::PlayableCharacter* player, Position2D<short> const& position);

// Carries the character through the teleporter to its target on the character's
// level, with a star at each end. A monster standing on the target steps aside
// first; with no room for it the teleporter carries nobody (false).
bool teleport(Tile const& teleporter, Creatures::PlayableCharacter& character);

}  // namespace vorrak::level::tiles
