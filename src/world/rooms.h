// Special rooms: 9 x 9 areas that generation reserves and that stay unrevealed
// (background BACKGROUND_UNKNOWN_ROOM) until a character steps in; only then is
// the kind chosen and the room laid out, so a room's kind is a surprise. Every
// tile of a reserved room carries the room's 24-bit id in its state, data1 and
// data2 bytes (low byte first); nothing else marks it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "engine/enum_names.h"
#include "engine/position.h"

class Level;

namespace vorrak::level::Rooms {

namespace RoomType {
enum Enum : uint8_t {
    EMPTY, GOLD, GREEN_CHESTS, MONSTER_TRAP, NEXUS, SANCTUM, TRAPS, TREASURE, FIRE_DEMON, CRYSTAL_CHAMBER,
    RED_DRAGON, GOBLIN_KING, LONELY_BRAZIER, FORGE, GRAVEYARD, GUARDED_TREASURY, LAKE, LAVA_LAKE,
    MAGMA_TREASURE, LORD_OF_THE_UNDEAD, MAGIC_LAMP, ORC_VILLAGE, PRISON, RAT_KING, SPIDER_QUEEN,
    PRAYER_STATUE, UNDERGROUND_FOREST, LIBRARY, ALCHEMIST_LAB, SPIRAL_TREASURE_TRAP, MYKONID_COLONY,
    TRAINER, WITCH, MERCHANT, MERCHANT_SHOP, WIZARD, WELL, MEDUSA, STAFF_PIECE,
    COUNT
};
}  // namespace RoomType

// The names form the text keys "[ROOM_{}]" and "[ROOM_{}_DESCRIPTION]".
inline constexpr EnumNames<RoomType::COUNT> roomTypeNames{
    "EMPTY, GOLD, GREEN_CHESTS, MONSTER_TRAP, NEXUS, SANCTUM, TRAPS, TREASURE, FIRE_DEMON, CRYSTAL_CHAMBER, "
    "RED_DRAGON, GOBLIN_KING, LONELY_BRAZIER, FORGE, GRAVEYARD, GUARDED_TREASURY, LAKE, LAVA_LAKE, "
    "MAGMA_TREASURE, LORD_OF_THE_UNDEAD, MAGIC_LAMP, ORC_VILLAGE, PRISON, RAT_KING, SPIDER_QUEEN, "
    "PRAYER_STATUE, UNDERGROUND_FOREST, LIBRARY, ALCHEMIST_LAB, SPIRAL_TREASURE_TRAP, MYKONID_COLONY, "
    "TRAINER, WITCH, MERCHANT, MERCHANT_SHOP, WIZARD, WELL, MEDUSA, STAFF_PIECE"};
static_assert(roomTypeNames.valid() && roomTypeNames[RoomType::STAFF_PIECE] == "STAFF_PIECE" &&
              roomTypeNames[RoomType::MYKONID_COLONY] == "MYKONID_COLONY");

// The kinds a room is forced to when none has come for a while, in this order.
inline constexpr std::array<RoomType::Enum, 3> forcedRoomTypes{RoomType::MERCHANT, RoomType::MERCHANT_SHOP,
                                                               RoomType::TRAINER};

inline constexpr int roomSide = 9;

// The start-up step of the rooms: registers the look-up of every room kind's
// title and description after each language load, so that a missing one is
// reported then and not when a room is first entered.
void initialize();

// Reserves a room whose top-left tile is `corner`; false when the area touches
// water, lava or a protected tile, holds nothing walkable, or lies next to
// another room. The caller keeps the tiles from 2 before the corner to 11 after
// it inside the level.
bool placeRoom(Level& level, Position2D<short> const& corner);

// A closed door (locked or not) on a tile of the background kind; a background
// that blocks movement is replaced by the level's floor kind, with a warning.
void placeDoor(Level& level, Position2D<short> const& position, bool locked, uint8_t backgroundKind);

// The 24-bit id of the room a reserved tile belongs to.
uint32_t roomIdAt(Level const& level, Position2D<short> const& position);

// Entering a room makes its choice and layout a function of the room and the
// depth alone: the global generator is seeded from the room's id (shifted left
// by 8) with the level's depth in the low byte.
void seedFromRoom(Level const& level, Position2D<short> const& position);

// The kind of a room being entered at `depth`, drawn after seedFromRoom: a random
// kind other than the staff piece; then the staff piece once the depth is eight
// levels past the last one (10 % more per level), or else a merchant, shop or
// trainer when none has come for more than six levels. A given kind wins, but
// the draws are made all the same so the generator ends in the same state.
RoomType::Enum chooseRoomType(uint8_t depth, uint8_t lastStaffPieceDepth, uint8_t lastForcedRoomDepth,
                              std::optional<RoomType::Enum> given = std::nullopt);

}  // namespace vorrak::level::Rooms
