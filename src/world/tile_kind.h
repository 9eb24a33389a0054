// The kinds a tile can name: a background kind (floor, wall, water, lava, ...)
// and a foreground kind (nothing, a tree, a door, a trap, stairs, ...). Each kind
// has a name key, a sprite and a flag word; the flags decide what a tile does.
//
// The two tables are filled once by TileKind::initializeTiles during start-up
// loading, before the input thread and any level exist, and are read without
// locks from then on (game logic and drawing).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/string_id.h"

class Texture;

// Bits of a kind's flag word; a tile's flags are the union of its two kinds'.
struct TileFlag {
    static constexpr uint32_t REGISTERED = 0x1;
    static constexpr uint32_t BLOCKS_MOVEMENT = 0x2;
    static constexpr uint32_t BLOCKS_SIGHT = 0x4;
    static constexpr uint32_t WATER = 0x8;
    static constexpr uint32_t PROTECTED = 0x10;
    static constexpr uint32_t TRAP = 0x20;
    static constexpr uint32_t RUNE_TRAP = 0x40;
    static constexpr uint32_t BONES = 0x80;
    static constexpr uint32_t DOOR = 0x100;
    static constexpr uint32_t LIGHT_SOURCE = 0x200;
    static constexpr uint32_t LAVA = 0x400;
    static constexpr uint32_t NO_MONSTER_SPAWN = 0x800;
    static constexpr uint32_t LEVEL_LINK = 0x1000;
    static constexpr uint32_t HIDDEN_PIT = 0x2000;
    static constexpr uint32_t MERCHANT = 0x4000;
    static constexpr uint32_t TRAINER = 0x8000;
    static constexpr uint32_t PIT = 0x10000;
    static constexpr uint32_t UNKNOWN_ROOM = 0x20000;
    static constexpr uint32_t SHRINE = 0x40000;
    static constexpr uint32_t BREAKABLE = 0x80000;
    // Every bit a kind may carry.
    static constexpr uint32_t ALL = 0xFFFFF;
};

class TileKind {
public:
    static constexpr size_t backgroundCount = 104;
    static constexpr size_t foregroundCount = 168;

    // The tables, indexed by kind id. Default kinds (id 0, no texture, flags 0,
    // "[UNINITIALIZED_STRING]") until initializeTiles has run.
    static std::array<TileKind, backgroundCount> backgroundKinds;
    static std::array<TileKind, foregroundCount> foregroundKinds;
    // Pick lists, in ascending id order, filled while the kinds are registered.
    static std::vector<uint8_t> trapKinds;      // mechanical traps 90-95
    static std::vector<uint8_t> runeTrapKinds;  // rune traps 96-100
    static std::vector<uint8_t> bonesKinds;     // bones 116-126
    static std::vector<uint8_t> lavaKinds;      // lava backgrounds 98-101

    // Logs "Initializing tiles..." and registers every kind of both tables.
    // Running it again rebuilds the same tables.
    static void initializeTiles();

    // An empty sprite means none. Floors store exactly 0x1, walls exactly 0x7;
    // every form adds TileFlag::REGISTERED.
    static void registerFloor(uint8_t id, std::string_view name, std::string_view sprite = {});
    static void registerWall(uint8_t id, std::string_view name, std::string_view sprite = {});
    static void registerBackground(uint8_t id, std::string_view name, std::string_view sprite, uint32_t flags);
    static void registerForeground(uint8_t id, std::string_view name, std::string_view sprite, uint32_t flags);

    // Kind ids of one family, drawn with the global generator.
    static uint8_t randomTrap();
    static uint8_t randomRuneTrap();
    static uint8_t randomBones();
    static uint8_t randomLava();
    static uint8_t randomFlames();

    uint8_t getId() const { return id; }
    // The sprite's texture record, or null for a kind without sprite.
    Texture* getTexture() const { return texture; }
    uint32_t getFlags() const { return flags; }
    // The translated name (a missing text shows as the key, with a warning).
    std::string const& getName() const;
    StringID const& getNameKey() const { return name; }
    // The sprite's path under the graphics folder ("background/lava1.png"); empty for none.
    std::string const& getSpritePath() const { return sprite; }

private:
    static TileKind make(uint8_t id, std::string_view name, std::string_view folder, std::string_view sprite,
                         uint32_t flags);
    static uint8_t pick(std::vector<uint8_t> const& list);

    uint8_t id = 0;
    Texture* texture = nullptr;
    uint32_t flags = 0;
    StringID name = UNINITIALIZED_STRING;
    std::string sprite;
};
