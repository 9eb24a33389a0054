// The player's settings and key bindings, stored in "setup.ini".
#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/enum_names.h"

namespace KeyAction {
enum Enum : int {
    MOVE_LEFT,
    MOVE_UP,
    MOVE_RIGHT,
    MOVE_DOWN,
    ACTIVATE_TILE,
    FIRE_RANGED_WEAPON,
    SKIP_TURN,
    DELAY_TURN,
    ZOOM_IN,
    ZOOM_OUT,
    OPEN_INVENTORY,
    OPEN_MAP,
    OPEN_SPELLBOOK,
    OPEN_SKILLS,
    OPEN_QUEST_LOG,
    SCREENSHOT,
    COUNT
};
inline constexpr vorrak::EnumNames<COUNT> names{
    "MOVE_LEFT, MOVE_UP, MOVE_RIGHT, MOVE_DOWN, ACTIVATE_TILE, FIRE_RANGED_WEAPON, SKIP_TURN, "
    "DELAY_TURN, ZOOM_IN, ZOOM_OUT, OPEN_INVENTORY, OPEN_MAP, OPEN_SPELLBOOK, OPEN_SKILLS, "
    "OPEN_QUEST_LOG, SCREENSHOT"};
static_assert(names.valid());
}  // namespace KeyAction

// A language is a folder under "languages": a name of letters, digits, '-'
// and '_' (at most 64), never a path.
bool isLanguageName(std::string_view name);

class Preferences {
public:
    Preferences();
    Preferences(Preferences const& other);
    Preferences& operator=(Preferences const& other);

    // Reads the file over the current values; problems are logged, never fatal.
    void load(std::filesystem::path const& path);
    // Replaces the file crash-safely; a failure is logged and the old file stays.
    void save(std::filesystem::path const& path) const;
    // The bytes save writes.
    std::string fileText() const;

    std::optional<KeyAction::Enum> getKeyAction(SDL_Keycode key) const;

    // The key map is shared by the drawing and the game thread: every access
    // below holds the key-map lock, a leaf lock.
    void bindKey(SDL_Keycode key, KeyAction::Enum action);
    void unbindKey(SDL_Keycode key);
    std::vector<SDL_Keycode> getKeysFor(KeyAction::Enum action) const;
    std::unordered_map<SDL_Keycode, KeyAction::Enum> getKeyMap() const;

    bool fullScreen = true;
    uint32_t resolutionWidth = 0;
    uint32_t resolutionHeight = 0;
    bool highVideoQuality = true;
    bool fasterAnimations = false;
    float soundVolume = 0.8f;
    float musicVolume = 0.5f;
    uint8_t soundChannels = 16;
    bool preloadAudio = false;
    // A plain folder name under "languages" (see isLanguageName).
    std::string language = "english";
    bool checkForUpdates = true;
    bool uploadHighscore = true;
    bool enableGameHints = true;
    std::string lastSave;
    std::string renderDriver = "auto";

private:
    void copyFrom(Preferences const& other);

    mutable std::mutex keyMapMutex;
    std::unordered_map<SDL_Keycode, KeyAction::Enum> keyMap;
};
