#include "world/tile.h"

#include "creatures/creature.h"

namespace {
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
        case 71: return {5, Colour(255, 80, 40)};   // brazier
        case 72: return {6, Colour(255, 80, 40)};   // campfire
        case 76: return {8, Colour(50, 50, 255)};   // blue wisp
        case 77: return {8, Colour(50, 255, 50)};   // green wisp
        case 78: return {8, Colour(255, 0, 255)};   // purple wisp
        case 79: return {8, Colour(255, 50, 50)};   // red wisp
        case 80: return {8, Colour(255, 255, 0)};   // yellow wisp
        case 103:                                   // burning pit
        case 110: return {1, Colour(255, 80, 40)};  // lava pit
        case 112: return {1, Colour(255, 0, 255)};  // arcane pool
        default: return {};
    }
}

bool Tile::isTrap() const { return (getForegroundKind().getFlags() & TileFlag::TRAP) != 0; }

bool Tile::isDoor() const { return (getForegroundKind().getFlags() & TileFlag::DOOR) != 0; }

void Tile::revealTrap(vorrak::Creatures::Creature& finder) {
    if (!isTrap()) return;
    state = 1;
    if (data1 != 0) return;
    PerkID::Enum const lore = hasFlag(TileFlag::RUNE_TRAP) ? PerkID::RUNEOLOGY : PerkID::MECHANICAL_TRAPS;
    if (finder.hasPerk(lore)) data1 = 1;
}
