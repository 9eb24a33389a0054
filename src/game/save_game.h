// The running game: the one object that holds a game in play. This first part
// holds the levels generated so far (level id = index + 1) and the current
// game; the turn loop, characters, merchants and saving join it later.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/format_translated.h"
#include "engine/non_copyable.h"
#include "engine/string_id.h"
#include "game/log_message.h"
#include "graphics/colour.h"

class Level;

class SaveGame : vorrak::NonCopyable {
public:
    SaveGame();
    ~SaveGame();

    // The current game: null before the first game is started or loaded.
    static SaveGame* getCurrent();
    // Makes `game` current; the previous game is destroyed.
    static void setCurrent(std::unique_ptr<SaveGame> game);

    // The level of a 1-based id; null for 0 or an id past the list (a damaged
    // link must not index past it).
    Level* getLevel(uint16_t id) const;
    uint16_t getLevelCount() const { return static_cast<uint16_t>(levels.size()); }
    // Appends a level whose id is the new count; returns that id.
    uint16_t addLevel(std::unique_ptr<Level> level);

    // The message log. Lines are appended on the input thread and read by the
    // drawing; the log's mutex is a leaf lock (nothing is called while it is
    // held), so it may be taken under the frame lock. The text is looked up
    // and formatted before the lock is taken; a translation that cannot be
    // formatted shows unformatted.
    template <typename... Args>
    void addLogMessage(vorrak::graphics::Colour const& colour, StringID const& key, Args&&... args) {
        static_assert(sizeof...(Args) <= 3, "a log line takes at most three arguments");
        addLogText(colour, vorrak::formatTranslated(key, std::forward<Args>(args)...));
    }
    // A final text, appended as it is (no lookup, no formatting).
    void addLogText(vorrak::graphics::Colour const& colour, std::string const& text);
    // A copy of the list, oldest line first, that the caller may walk while
    // lines are appended.
    std::vector<std::shared_ptr<LogMessage>> getLogMessages() const;

private:
    std::vector<std::unique_ptr<Level>> levels;
    std::vector<std::shared_ptr<LogMessage>> logMessages;  // guarded by logMessagesMutex
    mutable std::mutex logMessagesMutex;

    static std::unique_ptr<SaveGame> current;
};
