// Helpers shared by the files of the tiles in play: colours, sounds, log lines,
// pauses, draws and tile changes. Internal to src/world.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <utility>

#include "engine/format_translated.h"
#include "engine/frame_lock.h"
#include "engine/random.h"
#include "engine/resource_manager.h"
#include "game/presentation.h"
#include "graphics/colour.h"
#include "world/tile_kind.h"

namespace vorrak::level::tiles {

namespace colours {
// The three numbers are red, green and blue, each from 0 to 255. Being inline constexpr, these
// constants can sit in a header that several source files include and still be one object in the
// whole program.
inline constexpr graphics::Colour WHITE{255, 255, 255};
inline constexpr graphics::Colour GREY{150, 150, 150};
// Not pure blue: red and green are raised to 32, which makes the text a little lighter against a
// dark background.
inline constexpr graphics::Colour BLUE{32, 32, 255};
inline constexpr graphics::Colour RED{255, 0, 0};
inline constexpr graphics::Colour YELLOW{255, 255, 0};
inline constexpr graphics::Colour GREEN{0, 255, 0};
inline constexpr graphics::Colour CYAN{0, 255, 255};
inline constexpr graphics::Colour ORANGE{255, 140, 0};
inline constexpr graphics::Colour BLACK{0, 0, 0};
inline constexpr graphics::Colour FIREBRICK{178, 34, 34};
}  // namespace colours

// Every kind of the foreground table (tile_kinds_foreground.cpp), by its row.
// Every file names a kind through these, never by its number.
namespace fg {
// Each number is an index into TileKind::foregroundKinds and the value held in a tile's
// foreground, so a constant and its table row must move together. The last, 167, fits the table
// size of 168; a new kind needs that count raised too. Do not compute one kind from another:
// PIT_FLAMES_HIDDEN is one below its open pit, but PIT_LAVA_HIDDEN is one above. EMPTY must stay
// 0, as it is what a used-up feature is replaced with and what TileKind::pick returns for an empty
// list.
inline constexpr uint8_t EMPTY = 0, OAK_TREE = 1, ROCK_PILE = 2, ROCK = 3, PINE_TREE = 4, BUSH = 5, SAPLING = 6,
                         DEAD_TREE = 7, BAUTA = 8, CACTUS_1 = 9, CACTUS_2 = 10, PALM_NE = 11, PALM_NW = 12,
                         PALM_SW = 13, PALM_SE = 14, SMALL_TREE = 15, TREE_NE = 16, TREE_SE = 17, TREE_SW = 18,
                         TREE_NW = 19, TREE_MIX_WEST = 20, TREE_MIX_EAST = 21, STAIRS_UP = 22, STAIRS_DOWN = 23,
                         PORTAL_MAZEHOLD = 24, PORTAL_ISLANDS = 25, PORTAL_DESERT = 26, PORTAL_NECROPOLIS = 27,
                         PORTAL_ICE_CAVES = 28, PORTAL_LAVA_CAVES = 29, PORTAL_HALL_OF_ILLUSIONS = 30,
                         PORTAL_MYSTIC_FOREST = 31, PORTAL_FORGOTTEN_SWAMP = 32, PORTAL_GOBLIN_LAIR = 33,
                         PORTAL_THIEVES_DEN = 34, PORTAL_SPIDER_HIVE = 35, PORTAL_FORTRESS_OF_STYX = 36,
                         PORTAL_GRAND_LIBRARY = 37, PORTAL_DEMI_PLANE = 38, FINAL_EXIT = 39, CLOSED_DOOR = 40,
                         OPEN_DOOR = 41, SECRET_DOOR = 42, CRYSTAL_TOP = 43, CRYSTAL_BOTTOM = 44, HUT = 45,
                         THRONE = 46, BOSS_DOOR = 47, BOSS_DOOR_OPEN = 48, MAGIC_DOOR_CLOSED = 49, MAGIC_DOOR_OPEN = 50, SANCTUM = 51,
                         PENTAGRAM = 52, BOULDER = 53, HIDDEN_TREASURE = 54, WEB = 55, SHAFT = 56, WELL = 57,
                         WATERDROPS = 58, ICE_BLOCK = 59, TELEPORTER = 60, ILLUSIONARY_WALL = 61, POISON = 62,
                         BOOKCASE_TOP = 63, BOOKCASE_BOTTOM = 64, ALCHEMIST_TABLE = 65, ANVIL = 66,
                         PEDESTAL_EMPTY = 67, PEDESTAL_LAMP = 68, PORTCULLIS_OPEN = 69, PORTCULLIS_CLOSED = 70,
                         BRAZIER = 71, CAMPFIRE = 72, FLAMES_SMALL = 73, FLAMES_NORMAL = 74, FLAMES_LARGE = 75,
                         WISP_LIGHT_BLUE = 76, WISP_LIGHT_GREEN = 77, WISP_LIGHT_PURPLE = 78, WISP_LIGHT_RED = 79,
                         WISP_LIGHT_YELLOW = 80, GRAVESTONE = 81, GRAVE_UNDISTURBED = 82,
                         GRAVE_DUG = 83, CHEST = 84, BLUE_CHEST_LOCKED = 85, BLUE_CHEST_OPEN = 86,
                         GREEN_CHEST_LOCKED = 87, GREEN_CHEST_OPEN = 88, STAFF_PIECE = 89, TRAP_AXE = 90,
                         TRAP_SPEAR = 91, TRAP_DART = 92, TRAP_NET = 93, TRAP_ALARM = 94, TRAP_PITFALL = 95,
                         RUNE_TRAP_CURSE = 96, RUNE_TRAP_FLAMES = 97, RUNE_TRAP_FROST = 98, RUNE_TRAP_POISON = 99,
                         RUNE_TRAP_ANTIMAGIC = 100, PIT_HOLE = 101, PIT_FLAMES_HIDDEN = 102, PIT_FLAMES = 103,
                         PIT_POISON_SPIKE_HIDDEN = 104, PIT_POISON_SPIKE = 105, PIT_SPIKED_HIDDEN = 106,
                         PIT_SPIKED = 107, PIT_HELLFIRE_SPIKES = 108, PIT_HELLFIRE_SPIKES_HIDDEN = 109, PIT_LAVA = 110,
                         PIT_LAVA_HIDDEN = 111, PIT_ARCANE_POOL = 112, PIT_ARCANE_POOL_HIDDEN = 113,
                         PIT_POISON_POOL = 114, PIT_POISON_POOL_HIDDEN = 115, BONES_0 = 116, BONES_1 = 117, BONES_2 = 118,
                         BONES_3 = 119, BONES_4 = 120, BONES_5 = 121, BONES_6 = 122, BONES_7 = 123, BONES_8 = 124,
                         BONES_9 = 125, BONES_10 = 126, MERCHANT_1 = 127, MERCHANT_2 = 128,
                         MERCHANT_3 = 129, MERCHANT_4 = 130, MERCHANT_5 = 131, MERCHANT_6 = 132, MERCHANT_7 = 133,
                         MERCHANT_8 = 134, MERCHANT_9 = 135, MERCHANT_10 = 136, MERCHANT_11 = 137, MERCHANT_12 = 138,
                         MERCHANT_GENIE = 139, MERCHANT_GOBLIN = 140,
                         STATUE_TOP = 141, STATUE_BOTTOM = 142, PRAYER_BASE = 143, PRAYER_TOP = 144,
                         PETRIFIED_HERO_1 = 145, PETRIFIED_HERO_2 = 146, PETRIFIED_HERO_3 = 147,
                         PETRIFIED_HERO_4 = 148, PETRIFIED_HERO_5 = 149, SHRINE_UNKNOWN = 150, SHRINE_SPENT = 151,
                         SHRINE_MUMMY = 152, SHRINE_JADE_ELEPHANT = 153, SHRINE_SECRETS = 154,
                         SHRINE_WEALTH = 155, SHRINE_WAR = 156, SHRINE_HEALING = 157, SHRINE_MAGIC = 158,
                         SHRINE_WISDOM = 159, SHRINE_OLD = 160, TRAINER_1 = 161, TRAINER_2 = 162,
                         TRAINER_3 = 163, TRAINER_4 = 164, TRAINER_5 = 165, OLD_WIZARD = 166, WATER_LURKER = 167;
}  // namespace fg

// Every kind of the background table (tile_kinds_background.cpp), by its row.
namespace bg {
// These index TileKind::backgroundKinds, whose 104 places end at UNKNOWN_SHRINE. The numbers
// overlap with those of fg and both sets are plain uint8_t, so the compiler will not notice a
// mix-up: 97 is WATER here but RUNE_TRAP_FLAMES there. Being listed here gives a kind no
// behaviour, which comes from the flags in its row; randomLava, for instance, finds LAVA_1 to
// LAVA_4 by their LAVA flag and not by their numbers.
inline constexpr uint8_t EMPTY = 0, GRASS = 1, BEACH_DARK = 2, BEACH = 3, GRASS_LIGHT = 4, SEA = 5, SEA_SHALLOW = 6,
                         MOUNTAINS = 7, ISLAND_GRASS = 8, WATER_EDGE_NE = 9, WATER_EDGE_SE = 10, WATER_EDGE_SW = 11,
                         WATER_EDGE_NW = 12, ICE_FLOOR = 13, FLOOR_GRAVEL = 14, FLOOR_STONE = 15, FLOOR_DIRT = 16,
                         FLOOR_HEWN = 17, FLOOR_COBBLESTONE = 18, FLOOR_BROWN = 19, FLOOR_CRYSTAL = 20,
                         FLOOR_CRYSTAL_2 = 21, FLOOR_DARK_SANDSTONE = 22, FLOOR_MARBLE = 23, FLOOR_MESH = 24,
                         FLOOR_SANDSTONE = 25, MAZEHOLD_FLOOR_1 = 26, MAZEHOLD_FLOOR_2 = 27, MAZEHOLD_FLOOR_3 = 28,
                         MAZEHOLD_FLOOR_4 = 29, MAZEHOLD_FLOOR_5 = 30, MAZEHOLD_FLOOR_6 = 31, MAZEHOLD_FLOOR_7 = 32,
                         MAZEHOLD_FLOOR_8 = 33, MUD_FLOOR = 34, LAIR_FLOOR_1 = 35, LAIR_FLOOR_2 = 36, LAIR_FLOOR_3 = 37,
                         LAIR_FLOOR_4 = 38, LAIR_WALL_1 = 39, LAIR_WALL_2 = 40, LAIR_WALL_3 = 41, LAIR_WALL_4 = 42,
                         THIEVES_DEN_FLOOR = 43, THIEVES_DEN_WALL = 44, VAULT_WALL = 45, FLOOR_PALACE = 46,
                         DRAGON_WALL = 47, SWAMP = 48, SWAMP_WATER = 49, SWAMP_TREE = 50, SNOW = 51, ICE_WALL = 52,
                         VOLCANIC_FLOOR = 53, RED_PEBBLE = 54, TOMB_1 = 55, TOMB_2 = 56, TOMB_3 = 57,
                         TOMB_4 = 58, TOMB_WALL_1 = 59, TOMB_WALL_2 = 60, TOMB_WALL_3 = 61, TOMB_WALL_4 = 62, DESERT_1 = 63, DESERT_2 = 64, DESERT_3 = 65,
                         DESERT_4 = 66,
                         FLOOR_ILLUSIONS = 67, WALL_ILLUSIONS = 68, BRICKWALL = 69, BRICKWALL_2 = 70, WALL_BRIMSTONE = 71,
                         WALL_DARK = 72, WALL_BRICK = 73, WALL_BROWN_STONE = 74, WALL_DARK_BRICK = 75,
                         WALL_DARK_STONE = 76, WALL_GRAY = 77, WALL_GRAY_STONE = 78, WALL_SANDSTONE = 79,
                         MAZEHOLD_WALL_1 = 80, MAZEHOLD_WALL_2 = 81, MAZEHOLD_WALL_3 = 82, MAZEHOLD_WALL_4 = 83,
                         MAZEHOLD_WALL_5 = 84, MAZEHOLD_WALL_6 = 85, MAZEHOLD_WALL_7 = 86, MAZEHOLD_WALL_8 = 87,
                         MAZEHOLD_WALL_9 = 88, CARPET = 89, MAGMA = 90, WHITE_MARBLE = 91, DIMENSION_EDGE = 92,
                         DIMENSION_FLOOR_1 = 93, DIMENSION_FLOOR_2 = 94, DIMENSION_FLOOR_3 = 95,
                         DIMENSION_FLOOR_4 = 96, WATER = 97, LAVA_1 = 98, LAVA_2 = 99, LAVA_3 = 100, LAVA_4 = 101,
                         UNKNOWN_ROOM = 102,
                         UNKNOWN_SHRINE = 103;
}  // namespace bg

// One line of the running game's message log: the key translated and filled.
template <typename... Args>
void logLine(graphics::Colour const& colour, char const* key, Args&&... args) {
    // The key is passed with its brackets, as in [CHEST_IS_LOCKED], and the arguments follow in
    // the order given by the caller. They are forwarded, so a temporary such as a freshly built
    // name is not copied on the way to the formatter.
    presentation().addLogMessage(formatTranslated(key, std::forward<Args>(args)...), colour);
}
// For text that is already complete. It does no translation or filling of its own, so a bracketed
// key belongs in logLine instead.
inline void logText(graphics::Colour const& colour, std::string const& text) {
    presentation().addLogMessage(text, colour);
}
inline void play(SoundID sound) { presentation().playSound(sound); }
// Takes whole milliseconds, so pause(250) is a quarter of a second. The wait goes through the
// presentation rather than putting the thread to sleep directly.
inline void pause(int milliseconds) { presentation().pause(std::chrono::milliseconds(milliseconds)); }

// A whole number from a to b inclusive; a range of one value still takes its
// draw, as every draw of the generator does, so a seeded run does not shift
// with the ranges its rules happen to ask.
inline int uniform(int a, int b) { return a > b ? a : globalRandom.uniformInt(a, b); }
// Both ends are included, so a test such as d100() <= 5 succeeds in exactly 5 of 100 cases, a
// threshold of 100 or more always succeeds and one below 1 never does. Each call draws anew: to
// compare one roll with several limits, store it first. The generator is the one TileKind::pick
// uses, so an added or removed call shifts the later draws of a seeded run.
inline int d100() { return globalRandom.uniformInt(1, 100); }
// A real number in [0, 1).
inline double unit() { return globalRandom.uniformReal(0.0, 1.0); }

// Changes tiles that the main thread draws: under the frame lock (recursive, so
// the game thread that already holds it just nests).
template <typename Change>
void changeTiles(Change&& change) {
    // The guard frees the lock when the function is left, also if the change throws. In a nested
    // call the lock stays held until the outermost holder lets go, so the inner change is not open
    // to other threads any sooner. Keep the callback short and leave pauses and waits outside it,
    // as useCharge does by using two separate calls.
    std::lock_guard lock(frameLock());
    // Runs once, on the calling thread, before changeTiles returns. That is why callers can
    // capture local variables by reference. A value returned by the callback is dropped, so
    // results have to leave through a captured variable.
    change();
}

}  // namespace vorrak::level::tiles
