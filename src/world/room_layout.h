// Laying out a special room when a creature first steps into it: the room's
// corner is found, the running game's depth counters move on, the description
// is shown, the 81 tiles are cleared and the contents of one of the room kinds
// are placed. Every random draw comes from the global generator, which the
// caller has just reseeded from the room (seedFromRoom), so a room always looks
// the same for the same id and depth.
//
// Tiles change here while the main thread may be drawing: the caller runs on
// the game thread under the frame lock (every update does), and revealRoom also
// takes the recursive lock itself, so no frame ever shows half a room.
#pragma once

#include <cstdint>
#include <optional>

#include "creatures/monster_id.h"
#include "engine/position.h"
#include "world/position_stack.h"
#include "world/rooms.h"

class Level;

namespace vorrak {
class LevelPopulator;
}  // namespace vorrak
namespace vorrak::Creatures {
class Creature;
}  // namespace vorrak::Creatures

namespace vorrak::level::Rooms {

// What a room layout needs of the rest of the game beyond the tiles: placing
// things (the level populator of generation), single monsters, the thieves'
// den prisoners and the running game's two depth counters. The standard host
// routes to the running game; tests record. Every host answers every question.
class RoomHost {
public:
    virtual ~RoomHost() = default;

    // The host of the running game.
    static RoomHost& standard();

    // Chests, traps, bones, items, coins, merchants and random kinds.
    virtual LevelPopulator& populator() = 0;
    // One monster of the kind on the cell, fully shown.
    virtual void spawnMonsterAt(Level& level, Position2D<short> const& p, Creatures::MonsterID::Enum id) = 0;
    // A monster of the thieves' den's own table.
    virtual std::optional<Creatures::MonsterID::Enum> thievesDenMonster(uint8_t depth) = 0;
    virtual void setLastStaffPieceDepth(uint8_t depth) = 0;
    virtual void setLastForcedRoomDepth(uint8_t depth) = 0;
    virtual uint8_t getLastStaffPieceDepth() const = 0;
    virtual uint8_t getLastForcedRoomDepth() const = 0;
    // The visions screen offers the two kinds; choosing one enters the room with it.
    virtual void showVisions(Creatures::Creature&, Level&, Position2D<short> const&, RoomType::Enum drawn,
                             RoomType::Enum other) = 0;
};

// Background of the 49 interior tiles (offsets 1..7).
void fillRoomInterior(Level& level, Position2D<short> const& corner, uint8_t backgroundKind);
// Background of the 24 tiles of the interior's border.
void drawRoomRing(Level& level, Position2D<short> const& corner, uint8_t backgroundKind);
// The tiles of offsets 1..6 whose foreground is empty, column by column, then
// shuffled with the global generator.
PositionStack getFreeRoomTiles(Position2D<short> const& corner, Level const& level);

// The room's top-left tile, found from any of its tiles.
Position2D<short> findRoomCorner(Level const& level, Position2D<short> const& position);

// Lays out the unrevealed room holding `position` as a room of `type` and
// returns where the entering creature is to stand. `goblinTraditions`: the
// creature knows the goblins' ways (a goblin village then trades with it).
Position2D<short> revealRoom(Position2D<short> const& position, Level& level, RoomType::Enum type,
                             bool goblinTraditions);
Position2D<short> revealRoom(Position2D<short> const& position, Level& level, RoomType::Enum type,
                             bool goblinTraditions, RoomHost& host);

// A creature steps into an unrevealed room: the generator is seeded from the
// room, its kind chosen (a given kind wins; a creature with VISIONS is shown
// two kinds to choose from instead), the room laid out and the creature put
// where the layout says.
void enterRoom(Creatures::Creature& creature, Level& level, Position2D<short> const& position,
               std::optional<RoomType::Enum> roomType, RoomHost& host = RoomHost::standard());

}  // namespace vorrak::level::Rooms
