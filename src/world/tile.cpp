/*
 * Answers questions about a tile by looking its two ids up in the shared kind tables and testing
 * the foreground kind's flags or id. Each lookup checks the id against the table's count first.
 * isTrap and isDoor read the foreground kind alone, and revealTrap starts from isTrap before it
 * writes to the state and data1 bytes, which Tile::draw reads to choose a trap's picture.
 */
#include "world/tile.h"

#include "creatures/creature.h"
#include "world/tile_rules.h"

namespace {
namespace fg = vorrak::level::tiles::fg;
// Lives as long as the program, so the getters can return a reference to it.
TileKind const blankKind{};
}  // namespace

TileKind const& Tile::getBackgroundKind() const {
    return background < TileKind::backgroundCount ? TileKind::backgroundKinds[background] : blankKind;
}

TileKind const& Tile::getForegroundKind() const {
    return foreground < TileKind::foregroundCount ? TileKind::foregroundKinds[foreground] : blankKind;
}

TileLight Tile::getLightSource() const {
    using vorrak::graphics::Colour;
    switch (foreground) {
        case fg::BRAZIER: return {5, Colour(255, 80, 40)};
        case fg::CAMPFIRE: return {6, Colour(255, 80, 40)};
        case fg::WISP_LIGHT_BLUE: return {8, Colour(50, 50, 255)};
        case fg::WISP_LIGHT_GREEN: return {8, Colour(50, 255, 50)};
        case fg::WISP_LIGHT_PURPLE: return {8, Colour(255, 0, 255)};
        case fg::WISP_LIGHT_RED: return {8, Colour(255, 50, 50)};
        case fg::WISP_LIGHT_YELLOW: return {8, Colour(255, 255, 0)};
        case fg::PIT_FLAMES:
        case fg::PIT_LAVA: return {1, Colour(255, 80, 40)};
        case fg::PIT_ARCANE_POOL: return {1, Colour(255, 0, 255)};
        default: return {};
    }
}

bool Tile::isTrap() const { return (getForegroundKind().getFlags() & TileFlag::TRAP) != 0; }

bool Tile::isDoor() const { return (getForegroundKind().getFlags() & TileFlag::DOOR) != 0; }

void Tile::revealTrap(vorrak::Creatures::Creature& finder) {
    if (!isTrap()) return;
    state = 1;
    // An identified trap stays identified, even when a finder without the perk comes later.
    if (data1 != 0) return;
    PerkID::Enum const lore = hasFlag(TileFlag::RUNE_TRAP) ? PerkID::RUNEOLOGY : PerkID::MECHANICAL_TRAPS;
    if (finder.hasPerk(lore)) data1 = 1;
}
