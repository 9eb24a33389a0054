// The short names the files of the tiles in play share (tile_activating,
// tile_effects, tile_entering, tile_features, tile_traps). Tile's operations are
// defined outside any namespace, so these files bring the helpers of
// tile_rules.h and tile_activation.h into reach here, once for all of them.
// Include it only in those files: elsewhere the short names (d100, play,
// uniform, ...) would meet other files' own helpers in the batched build.
// Internal to src/world.
#pragma once

#include "ability/spell_id.h"
#include "game/presentation.h"
#include "world/tile_activation.h"
#include "world/tile_rules.h"
#include "world/tile_world.h"

namespace vorrak {
class QuestLog;
namespace Creatures {
class Creature;
class Monster;
class PlayableCharacter;
}  // namespace Creatures
}  // namespace vorrak

using vorrak::ability::SpellID;
using vorrak::Creatures::Creature;
using vorrak::Creatures::Monster;
using vorrak::Creatures::PlayableCharacter;
using vorrak::level::ScreenRequest;
using vorrak::level::TileWorld;
namespace bg = vorrak::level::tiles::bg;
namespace colours = vorrak::level::tiles::colours;
namespace fg = vorrak::level::tiles::fg;
using vorrak::level::tiles::actingPlayer;
using vorrak::level::tiles::changeTiles;
using vorrak::level::tiles::d100;
using vorrak::level::tiles::logLine;
using vorrak::level::tiles::logText;
using vorrak::level::tiles::pause;
using vorrak::level::tiles::play;
using vorrak::level::tiles::teleport;
using vorrak::level::tiles::uniform;
using vorrak::level::tiles::unit;
using vorrak::level::tiles::useFeature;
using vorrak::presentation;
using vorrak::QuestLog;
