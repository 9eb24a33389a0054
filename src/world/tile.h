// One cell of a level: a five-byte record held by value in the level's grid and
// written to the save file as these five bytes in this order. Everything else a
// tile knows (blocking, sight, water, light) comes from its two kinds' flags.
//
// Threads: tiles are changed by game logic on the input thread and read by the
// main thread while it draws; both run under the renderer's frame lock, which
// is the game-state lock. The record has no lock of its own.
#pragma once

#include <cstdint>

#include "engine/position.h"
#include "graphics/colour.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

class Renderer;
class Texture;

namespace vorrak::Creatures {
class Creature;
class PlayableCharacter;
}

// The light a tile gives off: radius in tiles, then the colour.
struct TileLight {
    uint8_t radius = 0;
    vorrak::graphics::Colour colour;

    bool operator==(TileLight const&) const = default;
};

class Tile {
public:
    // The default tile: dirt floor, nothing on it.
    Tile() = default;
    constexpr Tile(uint8_t background, uint8_t foreground, uint8_t state = 0, uint8_t data1 = 0, uint8_t data2 = 0)
        : background(background), foreground(foreground), state(state), data1(data1), data2(data2) {}

    // The union of both kinds' flags; a concealed door-like tile (state bit 0)
    // also blocks movement and sight like the wall it poses as.
    uint32_t getFlags() const;  // inline below: every scan of a level asks it per cell
    bool hasFlag(uint32_t mask) const { return (getFlags() & mask) != 0; }
    bool isBlocking() const { return hasFlag(TileFlag::BLOCKS_MOVEMENT); }
    bool isWalkable() const { return !isBlocking(); }
    bool blocksSight() const { return hasFlag(TileFlag::BLOCKS_SIGHT); }
    bool emitsLight() const { return hasFlag(TileFlag::LIGHT_SOURCE); }
    // Depends on the foreground kind alone; radius 0 and black for most kinds.
    TileLight getLightSource() const;
    // The foreground kind's own flags decide (mechanical and rune traps count).
    bool isTrap() const;
    // The foreground kind's own flags decide, whatever the state byte says.
    bool isDoor() const;
    // Marks a trap found and, with the matching lore perk (runes for rune traps,
    // mechanics otherwise), identified. A tile without a trap stays untouched.
    void revealTrap(vorrak::Creatures::Creature& finder);

    // The kinds, or a blank kind for an id outside its table (never in a level
    // that was generated or loaded: both check the ids).
    TileKind const& getBackgroundKind() const;
    TileKind const& getForegroundKind() const;

    // Draws what the player may see of the tile into the screen rectangle, tinted
    // by the light (tile_draw.cpp; main thread, inside the frame).
    void draw(Renderer& renderer, int x, int y, int width, int height, vorrak::graphics::Colour const& light) const;
    // The picture draw puts down first, under everything else of the tile (the
    // background, or the wall a concealed door poses as); null where there is none.
    Texture* getBaseSprite() const;

    // Tiles in play: what a tile does to a playable character that enters it,
    // leaves it, stands on it or uses it. `this` is the tile at the position on
    // the character's own level (tile_effects.cpp, tile_traps.cpp,
    // tile_entering.cpp, tile_activating.cpp, tile_features.cpp).
    // The effects of the tile just entered (fire, magma, lava, water, teleporters).
    void applyTileEffects(vorrak::Creatures::PlayableCharacter& character);
    // Whether the character may step off (webs, pits, a falling portcullis).
    bool tryLeaveTile(vorrak::Creatures::PlayableCharacter& character);
    void drinkWaterTile(vorrak::Creatures::PlayableCharacter& character);
    // The mimic chest here becomes a monster.
    void revealMimic(vorrak::Creatures::Creature& disturber, Position2D<short> const& position);
    // Pits and traps act on the character that has just stepped here.
    void triggerTraps(vorrak::Creatures::PlayableCharacter& character);
    // True: the step goes on; false: the tile acted instead (or refused).
    bool tryEnterTile(vorrak::Creatures::PlayableCharacter& character, Position2D<short> const& position);
    // Uses what lies or stands on the tile.
    bool activateTile(vorrak::Creatures::PlayableCharacter& character, Position2D<short> const& position,
                      bool allowLevelChange);

    bool operator==(Tile const&) const = default;

    uint8_t background = vorrak::level::tiles::bg::FLOOR_DIRT;  // id in TileKind::backgroundKinds
    uint8_t foreground = vorrak::level::tiles::fg::EMPTY;       // id in TileKind::foregroundKinds
    uint8_t state = 0;        // meaning by kind: door bits, link target, trap found, ...
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};

static_assert(sizeof(Tile) == 5, "a tile is five bytes in the grid and in the save file");

// State bits of door-like foreground kinds.
namespace TileState {
inline constexpr uint8_t CONCEALED = 0x1;  // secret door or illusionary wall not yet found
inline constexpr uint8_t LOCKED = 0x2;
// Link bytes of stairs and portals.
inline constexpr uint8_t LINK_NOT_MADE = 0;
inline constexpr uint8_t LINK_NOWHERE = 255;
}  // namespace TileState

// An id outside its table counts as a kind without flags.
inline uint32_t Tile::getFlags() const {
    uint32_t flags = (background < TileKind::backgroundCount ? TileKind::backgroundKinds[background].getFlags() : 0) |
                     (foreground < TileKind::foregroundCount ? TileKind::foregroundKinds[foreground].getFlags() : 0);
    if ((flags & TileFlag::DOOR) && (state & TileState::CONCEALED)) {
        flags |= TileFlag::BLOCKS_MOVEMENT | TileFlag::BLOCKS_SIGHT;
    }
    return flags;
}
