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
inline constexpr graphics::Colour WHITE{255, 255, 255};
inline constexpr graphics::Colour GREY{150, 150, 150};
inline constexpr graphics::Colour BLUE{32, 32, 255};
inline constexpr graphics::Colour RED{255, 0, 0};
inline constexpr graphics::Colour YELLOW{255, 255, 0};
inline constexpr graphics::Colour GREEN{0, 255, 0};
inline constexpr graphics::Colour CYAN{0, 255, 255};
inline constexpr graphics::Colour ORANGE{255, 140, 0};
inline constexpr graphics::Colour BLACK{0, 0, 0};
inline constexpr graphics::Colour FIREBRICK{178, 34, 34};
}  // namespace colours

namespace sounds {
inline constexpr SoundID ALARM = 0, AXE_TRAP = 1, BOW = 16, DOUSE = 23, ERROR = 26, EVASION = 27, FALL = 28,
                         GENIE = 30, GLASS = 31, GULP = 34, LEVEL_UP = 39, OPEN_CHEST = 46, OW = 47,
                         ROOM_EXPLORED = 49, SPLASH = 53, SPLISH = 54, STAIRS = 55, VICTORY = 56, WIND = 58,
                         SUCCESS = 59, ABSORB = 62, DARKNESS = 69, FLAME = 75, OPEN_DOOR = 92, LOCK_PICK = 93,
                         PROTECTED = 94, METAL = 103, JINGLE = 104, MOAN = 130;
}  // namespace sounds

// Foreground kinds the rules name.
namespace fg {
inline constexpr uint8_t STAIRS_UP = 22, STAIRS_DOWN = 23, FINAL_EXIT = 39, CLOSED_DOOR = 40, OPEN_DOOR = 41,
                         BOSS_DOOR = 47, MAGIC_DOOR_CLOSED = 49, MAGIC_DOOR_OPEN = 50, SANCTUM = 51,
                         PENTAGRAM = 52, WEB = 55, SHAFT = 56, WELL = 57, WATERDROPS = 58, ICE_BLOCK = 59,
                         TELEPORTER = 60, ILLUSIONARY_WALL = 61, POISON = 62, ANVIL = 66, PEDESTAL_EMPTY = 67,
                         PEDESTAL_LAMP = 68, PORTCULLIS_OPEN = 69, PORTCULLIS_CLOSED = 70, CAMPFIRE = 72,
                         FLAMES_SMALL = 73, FLAMES_NORMAL = 74, FLAMES_LARGE = 75, CHEST = 84,
                         BLUE_CHEST_LOCKED = 85, BLUE_CHEST_OPEN = 86, GREEN_CHEST_LOCKED = 87,
                         GREEN_CHEST_OPEN = 88, STAFF_PIECE = 89, PRAYER_BASE = 143, OLD_WIZARD = 166,
                         WATER_LURKER = 167;
}  // namespace fg

// The trap kinds (foreground), as a sprung trap names them.
namespace trap {
inline constexpr uint8_t AXE = 90, SPEAR = 91, DART = 92, NET = 93, ALARM = 94, PITFALL = 95, RUNE_CURSE = 96,
                         RUNE_FLAMES = 97, RUNE_FROST = 98, RUNE_POISON = 99, RUNE_ANTIMAGIC = 100;
}  // namespace trap

// One line of the running game's message log: the key translated and filled.
template <typename... Args>
void logLine(graphics::Colour const& colour, char const* key, Args&&... args) {
    presentation().addLogMessage(formatTranslated(key, std::forward<Args>(args)...), colour);
}
inline void logText(graphics::Colour const& colour, std::string const& text) {
    presentation().addLogMessage(text, colour);
}
inline void play(SoundID sound) { presentation().playSound(sound); }
inline void pause(int milliseconds) { presentation().pause(std::chrono::milliseconds(milliseconds)); }

// A whole number from a to b inclusive; a range of one value draws nothing.
inline int uniform(int a, int b) { return a >= b ? a : globalRandom.uniformInt(a, b); }
inline int d100() { return globalRandom.uniformInt(1, 100); }
// A real number in [0, 1).
inline double unit() { return globalRandom.uniformReal(0.0, 1.0); }

// Changes tiles that the main thread draws: under the frame lock (recursive, so
// the game thread that already holds it just nests).
template <typename Change>
void changeTiles(Change&& change) {
    std::lock_guard lock(frameLock());
    change();
}

}  // namespace vorrak::level::tiles
