/*
 * Turns a text of "[KEY]: value" lines into the settings and key bindings of a Preferences object,
 * and back again. Loading trims each line, splits it at the first colon and looks the key up in
 * one table of parsers; keys with the key-map prefix go to bindKey instead. Saving builds the
 * whole text first and then hands it to the atomic writer. A setting that must be loaded, stored
 * and copied needs an entry in options(), fileText and copyFrom alike. The key map sits behind a
 * mutex, while the other settings are plain fields without a lock.
 */
#include "engine/preferences.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>

#include <fmt/format.h>

#include "engine/log.h"
#include "engine/resource_manager.h"
#include "engine/string_id.h"
#include "platform/atomic_file.h"

namespace {

// A setup file is a few hundred bytes; anything past this is not ours.
constexpr std::uintmax_t maxSetupFileSize = 1 << 20;

constexpr std::string_view trailingSpace = " \t\r\n\v\f";

// The two ends differ: the tail loses any of the six characters, the front only spaces, so " \ta
// \r" becomes "\ta". The result is a view into the argument and must not outlive it.
std::string_view trim(std::string_view text) {
    size_t end = text.find_last_not_of(trailingSpace);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
    size_t begin = text.find_first_not_of(' ');
    return begin == std::string_view::npos ? std::string_view{} : text.substr(begin);
}

// Base-10 integer as the C library reads it: leading whitespace and a sign,
// stops at the first non-digit, no digits give 0.
long long parseInteger(std::string const& value) {
    // Out-of-range text is clamped to the limits of long long rather than failing, and "12abc"
    // gives 12.
    return std::strtoll(value.c_str(), nullptr, 10);
}

// A decimal number with a point, read up to the first character that cannot
// continue it; no digits (also "nan" or "inf") give 0. Decimal only: "0x10" is 0.
float parseFloat(std::string const& value) {
    // from_chars skips no whitespace and takes no '+', so both are dealt with by hand before it is
    // called.
    size_t i = value.find_first_not_of(" \t\r\n\v\f");
    if (i == std::string::npos) return 0.0f;
    bool negative = false;
    if (value[i] == '+' || value[i] == '-') negative = value[i++] == '-';
    // With the sign consumed, from_chars would still accept "inf", "nan" or a second minus. Asking
    // for a digit or a point here turns "-inf" and "--5" into 0.
    if (i >= value.size() || !(std::isdigit(static_cast<unsigned char>(value[i])) || value[i] == '.')) {
        return 0.0f;
    }
    float number = 0.0f;
    auto [end, error] = std::from_chars(value.data() + i, value.data() + value.size(), number,
                                        std::chars_format::fixed | std::chars_format::scientific);
    // "1e999" ends here: the digits are well formed but no float can hold them.
    if (error == std::errc::result_out_of_range) return 0.0f;
    if (error != std::errc()) {
        // A leading point (".5") is a number too.
        if (i < value.size() && value[i] == '.') {
            // Appended rather than "0" + text: GCC 12 warns (wrongly) about the
            // string copy that operator+ with a literal first inlines at -O2.
            std::string withZero(1, '0');
            // Copying from i leaves the sign out, so ".5" and "-.5" both become "0.5". A lone "."
            // becomes "0." and reads as 0.
            withZero.append(value, i, std::string::npos);
            auto result = std::from_chars(withZero.data(), withZero.data() + withZero.size(), number,
                                          std::chars_format::fixed | std::chars_format::scientific);
            if (result.ec != std::errc()) return 0.0f;
        } else {
            return 0.0f;
        }
    }
    // The sign goes on last because from_chars only saw the text after it.
    return negative ? -number : number;
}

// The key is the full name with its brackets. The parser gets the object to fill as an argument,
// so one table serves every Preferences.
struct Option {
    StringID key;
    std::function<void(Preferences&, std::string const&)> parse;
};

// The table is built on the first call and shared from then on; its entries capture member
// pointers, never an object.
std::vector<Option> const& options() {
    // Any non-zero integer is true. Words count as 0, so "true" reads as false.
    auto flag = [](bool Preferences::*field) {
        return [field](Preferences& p, std::string const& v) { p.*field = parseInteger(v) != 0; };
    };
    auto text = [](std::string Preferences::*field) {
        return [field](Preferences& p, std::string const& v) { p.*field = v; };
    };
    // Text without a number sets the volume to 0; it does not keep the earlier value.
    auto volume = [](float Preferences::*field) {
        return [field](Preferences& p, std::string const& v) { p.*field = parseFloat(v); };
    };
    static std::vector<Option> const table = {
        {"[FULL_SCREEN]", flag(&Preferences::fullScreen)},
        {"[RESOLUTION_WIDTH]",
         [](Preferences& p, std::string const& v) { p.resolutionWidth = static_cast<uint32_t>(parseInteger(v)); }},
        {"[RESOLUTION_HEIGHT]",
         [](Preferences& p, std::string const& v) { p.resolutionHeight = static_cast<uint32_t>(parseInteger(v)); }},
        {"[HIGH_VIDEO_QUALITY]", flag(&Preferences::highVideoQuality)},
        {"[RENDER_DRIVER]", text(&Preferences::renderDriver)},
        {"[FASTER_ANIMATIONS]", flag(&Preferences::fasterAnimations)},
        {"[SOUND_VOLUME]", volume(&Preferences::soundVolume)},
        {"[MUSIC_VOLUME]", volume(&Preferences::musicVolume)},
        {"[SOUND_CHANNELS]",
         [](Preferences& p, std::string const& v) { p.soundChannels = static_cast<uint8_t>(parseInteger(v)); }},
        {"[PRELOAD_AUDIO]", flag(&Preferences::preloadAudio)},
        {"[LANGUAGE]",
         [](Preferences& p, std::string const& v) {
             if (isLanguageName(v)) {
                 p.language = v;
             } else {
                 writeLogf(LogLevel::WARNING, "Language setting {} is not a language folder's name; keeping {}",
                           logExcerpt(v, 40), p.language);
             }
         }},
        {"[CHECK_FOR_UPDATES]", flag(&Preferences::checkForUpdates)},
        {"[UPLOAD_HIGHSCORE]", flag(&Preferences::uploadHighscore)},
        {"[ENABLE_GAME_HINTS]", flag(&Preferences::enableGameHints)},
        {"[LAST_SAVE]", text(&Preferences::lastSave)},
    };
    return table;
}

constexpr std::string_view keyMapPrefix = "[KEY_MAP_";

}  // namespace

bool isLanguageName(std::string_view name) {
    // An empty name would stand for the parent folder itself. Points and slashes fail the test
    // below, so ".." cannot pass either, and neither can the bytes of non-ASCII letters.
    if (name.empty() || name.size() > 64) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

// Several keys may share an action, but a key has one action. load binds on top of these defaults,
// so a default key that the file does not name stays bound.
Preferences::Preferences() {
    // The default bindings, in the order the game has always entered them.
    static constexpr std::pair<SDL_Keycode, KeyAction::Enum> defaults[] = {
        {SDLK_UP, KeyAction::MOVE_UP},           {SDLK_w, KeyAction::MOVE_UP},
        {SDLK_LEFT, KeyAction::MOVE_LEFT},       {SDLK_a, KeyAction::MOVE_LEFT},
        {SDLK_DOWN, KeyAction::MOVE_DOWN},       {SDLK_s, KeyAction::MOVE_DOWN},
        {SDLK_RIGHT, KeyAction::MOVE_RIGHT},     {SDLK_d, KeyAction::MOVE_RIGHT},
        {SDLK_r, KeyAction::FIRE_RANGED_WEAPON}, {SDLK_SPACE, KeyAction::ACTIVATE_TILE},
        {SDLK_RETURN, KeyAction::ACTIVATE_TILE}, {SDLK_KP_ENTER, KeyAction::ACTIVATE_TILE},
        {SDLK_e, KeyAction::ACTIVATE_TILE},      {SDLK_x, KeyAction::SKIP_TURN},
        {SDLK_TAB, KeyAction::DELAY_TURN},       {SDLK_KP_PLUS, KeyAction::ZOOM_IN},
        {SDLK_KP_MINUS, KeyAction::ZOOM_OUT},    {SDLK_i, KeyAction::OPEN_INVENTORY},
        {SDLK_c, KeyAction::OPEN_INVENTORY},     {SDLK_m, KeyAction::OPEN_MAP},
        {SDLK_q, KeyAction::OPEN_QUEST_LOG},     {SDLK_b, KeyAction::OPEN_SPELLBOOK},
        {SDLK_k, KeyAction::OPEN_SKILLS},        {SDLK_F5, KeyAction::SCREENSHOT},
    };
    // emplace keeps the first entry for a key, so a key listed twice would ignore its second
    // action.
    for (auto const& [key, action] : defaults) keyMap.emplace(key, action);
}

Preferences::Preferences(Preferences const& other) { copyFrom(other); }

Preferences& Preferences::operator=(Preferences const& other) {
    if (this != &other) copyFrom(other);
    return *this;
}

// Written out by hand because the mutex member rules out a generated copy. A field left out here
// would silently keep its old value in the target.
void Preferences::copyFrom(Preferences const& other) {
    fullScreen = other.fullScreen;
    resolutionWidth = other.resolutionWidth;
    resolutionHeight = other.resolutionHeight;
    highVideoQuality = other.highVideoQuality;
    fasterAnimations = other.fasterAnimations;
    soundVolume = other.soundVolume;
    musicVolume = other.musicVolume;
    soundChannels = other.soundChannels;
    preloadAudio = other.preloadAudio;
    language = other.language;
    checkForUpdates = other.checkForUpdates;
    uploadHighscore = other.uploadHighscore;
    enableGameHints = other.enableGameHints;
    lastSave = other.lastSave;
    renderDriver = other.renderDriver;
    // getKeyMap releases the other object's lock before this one is taken. The two are never held
    // together, so a = b on one thread and b = a on another cannot deadlock.
    auto bindings = other.getKeyMap();
    std::lock_guard lock(keyMapMutex);
    keyMap = std::move(bindings);
}

// Settings without a line keep their current values, and when a key appears twice the later line
// wins.
void Preferences::load(std::filesystem::path const& path) {
    // A write of the file that a kill or a crash cut short left its temporary.
    if (int const removed = vorrak::platform::removeLeftoverTemporaries(path))
        writeLogf(LogLevel::INFO, "Removed {} unfinished file(s) of {}", removed, logExcerpt(path.string(), logPathLimit));
    std::error_code ec;
    auto const size = std::filesystem::file_size(path, ec);
    std::ifstream file;
    // A missing, unreadable or oversized file leaves the stream closed, so all three cases share
    // the warning below and change no setting.
    if (!ec && size <= maxSetupFileSize) file.open(path, std::ios::binary);
    if (!file.is_open()) {
        writeLogf(LogLevel::WARNING, "Failed to load preferences from {}", logExcerpt(path.string(), logPathLimit));
        return;
    }

    // A hand-edited or hostile file gets a few warnings of each kind and a
    // count, and never a whole overlong line in the log.
    FileWarnings warnings(path.string());
    std::string rawLine;
    bool tooLong = false;
    while (safeGetline(file, rawLine, maxTextLineSize, &tooLong)) {
        if (tooLong) {
            warnings.warn("Line longer than {} bytes skipped ({})", maxTextLineSize, logExcerpt(path.string(), logPathLimit));
            continue;
        }
        // line and key are views into rawLine and hold only until the next read.
        std::string_view line = trim(rawLine);
        // '#' starts a comment only as the first character; further on it belongs to the value.
        if (line.empty() || line.front() == '#') continue;

        // Only the first colon splits, so a value may hold more of them: "[LAST_SAVE]: a:b" gives
        // "a:b".
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            warnings.warn("Malformed line ({}): {}", logExcerpt(path.string(), logPathLimit), logExcerpt(line));
            continue;
        }
        std::string_view const key = line.substr(0, colon);
        // A real string, since the number parsers and SDL need a terminating null.
        std::string const value(trim(line.substr(colon + 1)));

        StringID const id(key);
        auto const& table = options();
        auto option = std::find_if(table.begin(), table.end(), [&](Option const& o) { return o.key == id; });
        if (option != table.end()) {
            option->parse(*this, value);
        } else if (key.rfind(keyMapPrefix) == 0) {
            // The action's name sits between the prefix and the closing bracket.
            std::string_view name = key.substr(keyMapPrefix.size());
            // "[KEY_MAP_ZOOM_IN]" leaves "ZOOM_IN". A key that is the bare prefix leaves nothing,
            // and remove_suffix on an empty view is undefined.
            if (!name.empty()) name.remove_suffix(1);
            auto action = KeyAction::names.find(name);
            if (!action) {
                warnings.warn("Unknown key mapping parsed: {}", logExcerpt(name));
                continue;
            }
            SDL_Keycode code = SDL_GetKeyFromName(value.c_str());
            if (code == SDLK_UNKNOWN) {
                warnings.warn("Unknown key value at: {} ({})", logExcerpt(line), logExcerpt(value));
                continue;
            }
            // The index found in names is used as the enumerator, so the name list must follow the
            // order of the enum.
            bindKey(code, static_cast<KeyAction::Enum>(*action));
        } else {
            warnings.warn("Unknown preference option parsed: {}: {}", logExcerpt(key), logExcerpt(value));
        }
    }
}

void Preferences::save(std::filesystem::path const& path) const {
    std::string error;
    if (!vorrak::platform::writeFileAtomically(path, fileText(), &error)) {
        writeLogf(LogLevel::WARNING, "Failed to store preferences to {} ({})", logExcerpt(path.string(), logPathLimit),
                  logExcerpt(error, logPathLimit));
    }
}

std::string Preferences::fileText() const {
    std::string out;
    auto line = [&out](std::string_view key, auto const& value) {
        out += fmt::format("{}: {}\n", key, value);
    };
    // Flags are written as 0 or 1 because their parser reads integers; fmt would print a bool as
    // "true", which loads as false.
    line("[FULL_SCREEN]", int(fullScreen));
    line("[RESOLUTION_WIDTH]", resolutionWidth);
    line("[RESOLUTION_HEIGHT]", resolutionHeight);
    line("[HIGH_VIDEO_QUALITY]", int(highVideoQuality));
    line("[RENDER_DRIVER]", renderDriver);
    line("[FASTER_ANIMATIONS]", int(fasterAnimations));
    line("[SOUND_VOLUME]", fmt::format("{:g}", soundVolume));
    line("[MUSIC_VOLUME]", fmt::format("{:g}", musicVolume));
    line("[SOUND_CHANNELS]", int(soundChannels));
    line("[PRELOAD_AUDIO]", int(preloadAudio));
    line("[LANGUAGE]", language);
    line("[CHECK_FOR_UPDATES]", int(checkForUpdates));
    line("[UPLOAD_HIGHSCORE]", int(uploadHighscore));
    line("[ENABLE_GAME_HINTS]", int(enableGameHints));
    // Without this line, load leaves lastSave as it is, which is empty in a fresh object.
    if (!lastSave.empty()) line("[LAST_SAVE]", lastSave);
    out += "\n\n#Keyboard input mapping\n";

    // Grouped by action so that the file reads well; the order carries no meaning.
    auto bindings = getKeyMap();
    // The action comes first in the pair, so sorting groups by action and then by key code. Equal
    // bindings thus give equal text, whatever order the hash map has.
    std::vector<std::pair<KeyAction::Enum, SDL_Keycode>> sorted;
    for (auto const& [key, action] : bindings) sorted.emplace_back(action, key);
    std::sort(sorted.begin(), sorted.end());
    for (auto const& [action, key] : sorted) {
        // The bracket that load strips is added here. SDL_GetKeyName is the counterpart of the
        // SDL_GetKeyFromName lookup in load.
        out += fmt::format("{}{}]: {}\n", keyMapPrefix, KeyAction::names[action], SDL_GetKeyName(key));
    }
    return out;
}

std::optional<KeyAction::Enum> Preferences::getKeyAction(SDL_Keycode key) const {
    std::lock_guard lock(keyMapMutex);
    auto it = keyMap.find(key);
    if (it == keyMap.end()) return std::nullopt;
    return it->second;
}

void Preferences::bindKey(SDL_Keycode key, KeyAction::Enum action) {
    std::lock_guard lock(keyMapMutex);
    // Replaces the action of a key already bound; other keys for the same action stay.
    keyMap[key] = action;
}

void Preferences::unbindKey(SDL_Keycode key) {
    std::lock_guard lock(keyMapMutex);
    keyMap.erase(key);
}

// The map runs from key to action, so this scans all of it. Sorting gives callers a steady order
// and happens after the lock is released; an action without keys gives an empty list.
std::vector<SDL_Keycode> Preferences::getKeysFor(KeyAction::Enum action) const {
    std::vector<SDL_Keycode> keys;
    {
        std::lock_guard lock(keyMapMutex);
        for (auto const& [key, bound] : keyMap) {
            if (bound == action) keys.push_back(key);
        }
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::unordered_map<SDL_Keycode, KeyAction::Enum> Preferences::getKeyMap() const {
    std::lock_guard lock(keyMapMutex);
    // The copy is made before the lock is released, so callers can walk it without holding the
    // lock and do not see later changes.
    return keyMap;
}
