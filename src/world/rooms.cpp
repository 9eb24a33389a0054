/*
 * Reserves room sites during generation and later, when one is entered, turns the mark left on its
 * tiles into a repeatable choice of kind. placeRoom writes a random id into all 81 tiles;
 * seedFromRoom reads it back through roomIdAt and reseeds the global generator, and chooseRoomType
 * then draws from that generator. This order matters: a draw made between seeding and choosing
 * would change the kind of the room.
 */
#include "world/rooms.h"

#include <fmt/format.h>

#include "engine/log.h"
#include "engine/random.h"
#include "engine/resource_manager.h"
#include "engine/text_sources.h"
#include "world/direction.h"
#include "world/level.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

namespace vorrak::level::Rooms {

void initialize() {
    // The texts fetched by the callback are thrown away; only the look-up itself matters here.
    vorrak::text_sources::setKeyCheck(vorrak::text_sources::KeyCheck::ROOMS, [] {
        for (uint8_t kind = 0; kind < RoomType::COUNT; ++kind) {
            auto const name = roomTypeNames[RoomType::Enum(kind)];
            (void)ResourceManager::getString(StringID(fmt::format("[ROOM_{}]", name)));
            (void)ResourceManager::getString(StringID(fmt::format("[ROOM_{}_DESCRIPTION]", name)));
        }
    });
}

// Every test runs before the id is drawn and the first tile written, so a refused corner leaves
// both the level and the generator as they were.
bool placeRoom(Level& level, Position2D<short> const& corner) {
    bool anyWalkable = false;
    for (int x = corner.x; x < corner.x + roomSide; ++x) {
        for (int y = corner.y; y < corner.y + roomSide; ++y) {
            Tile const& tile = level.getTileXY(x, y);
            if (tile.hasFlag(TileFlag::WATER | TileFlag::PROTECTED | TileFlag::LAVA)) return false;
            anyWalkable = anyWalkable || tile.isWalkable();
        }
    }
    if (!anyWalkable) return false;
    // Rooms keep a gap from each other: the corners of the area shifted by two
    // in each direction must not lie in another room.
    for (uint8_t d = Direction::UP; d <= Direction::LEFT; ++d) {
        Position2D<short> const offset = Direction(d).getOffset();
        // With the corner at (20, 20), a shift of 2 to the right probes x 22 and 31 with y 20 and
        // 29. Some probes fall inside the area itself, so this must run before the area is marked,
        // or the room would find its own mark.
        for (int a : {0, roomSide}) {
            for (int b : {0, roomSide}) {
                if (level.getTileXY(corner.x + 2 * offset.x + a, corner.y + 2 * offset.y + b).background ==
                    tiles::bg::UNKNOWN_ROOM) {
                    return false;
                }
            }
        }
    }
    uint32_t const id = globalRandom.uniformInt<uint32_t>(0, 0xFFFFFFFFu) & 0xFFFFFF;
    for (int x = corner.x; x < corner.x + roomSide; ++x) {
        for (int y = corner.y; y < corner.y + roomSide; ++y) {
            // Id 0x123456 is stored as 0x56, 0x34, 0x12, the order in which roomIdAt joins the
            // bytes again.
            level.getTileXY(x, y) = Tile(tiles::bg::UNKNOWN_ROOM, tiles::fg::EMPTY, static_cast<uint8_t>(id & 0xFF),
                                         static_cast<uint8_t>(id >> 8 & 0xFF), static_cast<uint8_t>(id >> 16));
        }
    }
    return true;
}

void placeDoor(Level& level, Position2D<short> const& position, bool locked, uint8_t backgroundKind) {
    Tile& tile = level.getTile(position);
    tile.foreground = tiles::fg::CLOSED_DOOR;
    // A door placed here is never concealed; state bits other than these two are kept.
    tile.state = static_cast<uint8_t>((tile.state & ~(TileState::CONCEALED | TileState::LOCKED)) |
                                      (locked ? TileState::LOCKED : 0));
    tile.background = backgroundKind;
    if (tile.getBackgroundKind().getFlags() & TileFlag::BLOCKS_MOVEMENT) {
        writeLogf(LogLevel::WARNING,
                  "Placing a door on a tile that blocks movement ({}). Making a passage so that the door actually works.",
                  tile.getBackgroundKind().getName());
        tile.background = level.getFloorKind();
    }
}

uint32_t roomIdAt(Level const& level, Position2D<short> const& position) {
    Tile const& tile = level.getTileConst(position);
    return static_cast<uint32_t>(tile.state) | static_cast<uint32_t>(tile.data1) << 8 |
           static_cast<uint32_t>(tile.data2) << 16;
}

// Id 0x123456 at depth 5 gives the seed 0x12345605. The id must be read before the layout
// overwrites the tile bytes.
void seedFromRoom(Level const& level, Position2D<short> const& position) {
    uint32_t const seed = roomIdAt(level, position) << 8 | level.getDepth();
    globalRandom.seed(seed);
}

RoomType::Enum chooseRoomType(uint8_t depth, uint8_t lastStaffPieceDepth, uint8_t lastForcedRoomDepth,
                              std::optional<RoomType::Enum> given) {
    auto type = static_cast<RoomType::Enum>(globalRandom.uniformInt<int>(0, RoomType::COUNT - 1));
    while (type == RoomType::STAFF_PIECE) {
        type = static_cast<RoomType::Enum>(globalRandom.uniformInt<int>(0, RoomType::COUNT - 1));
    }
    int const roll = globalRandom.uniformInt(1, 100);
    // A gap of 7 levels gives 0, which no roll reaches; 8 gives 10 per cent, and from 17 on the
    // staff piece is certain.
    int const threshold = 10 * (depth - lastStaffPieceDepth) - 70;
    if (roll <= threshold) {
        type = RoomType::STAFF_PIECE;
    } else if (depth > lastForcedRoomDepth + 6) {
        // Forcing starts at a gap of seven: with the last forced room at depth 3, depth 10 is the
        // first to qualify. The counters are only read here, so the caller has to move them on.
        type = forcedRoomTypes[globalRandom.uniformInt<size_t>(0, forcedRoomTypes.size() - 1)];
    }
    return given ? *given : type;
}

}  // namespace vorrak::level::Rooms
