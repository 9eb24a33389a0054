// The running game: the one object that holds a game in play and everything that
// goes into its save file: the levels generated so far (level id = index + 1),
// the playable characters in turn order, the merchants, the monsters in the
// temporal rift, the extinct monster kinds, the order of the special dungeon
// kinds still to come, the hints shown, the spellsong, the message log, the
// particles and the light map.
//   save_game.cpp         the current game, a new game, the small operations
//   save_game_turns.cpp   the turn loop (endTurn)
//   save_game_levels.cpp  level creation, level changes and the dungeon order
//
// Threads: everything runs on the game (input) thread under the frame lock,
// except the drawing, which reads the turn list (getCurrentPlayer,
// getPlayableCharacters) and the message log (getLogMessages) as copies. Lock
// order: the frame lock, then the turn-list mutex or the log mutex; both are leaf
// locks: nothing is called out while one is held.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <SDL_rect.h>

#include "ability/spell_id.h"
#include "engine/format_translated.h"
#include "engine/non_copyable.h"
#include "engine/position.h"
#include "engine/string_id.h"
#include "game/log_message.h"
#include "game/uuid.h"
#include "graphics/colour.h"
#include "items/merchant.h"
#include "world/tile_rules.h"

class FileInputStream;
class GameObject;
class Level;
class LightMap;
class Renderer;
class ParticleEngine;

namespace vorrak::serialization {
class FileOutputStream;
}

namespace vorrak::Creatures {
class Creature;
class Monster;
class PlayableCharacter;
}  // namespace vorrak::Creatures

class SaveGame : vorrak::NonCopyable {
public:
    using CharacterPtr = std::shared_ptr<vorrak::Creatures::PlayableCharacter>;
    using TurnList = std::list<CharacterPtr>;


    // Draws the next special depth and shuffles the special kinds from the
    // global generator in whatever state it is (a loaded game overwrites them).
    SaveGame(vorrak::UUID const& uuid, uint64_t const& seed);
    // A game with a zero identifier and seed (tests and tools).
    SaveGame();
    // Stops the particle thread before anything it may touch (the light map) goes.
    ~SaveGame();

    // --- The current game ---
    // Null before the first game is started or loaded. Any thread may ask (the
    // particles do); only the game thread replaces it.
    static SaveGame* getCurrent();
    // Makes `game` current, destroys the previous one, reseeds the global
    // generator from the game's seed and deals the item appearances again.
    // The screens retired meanwhile leave first (game thread, frame lock held).
    static void setCurrent(std::unique_ptr<SaveGame> game);
    // A new game for the players (in turn order), its first level at the depth.
    // `seed`: the game's seed in place of the clock's (a scripted run's test setting).
    static void startNewGame(std::vector<CharacterPtr> const& players, uint8_t startDepth,
                             std::optional<uint64_t> seed = std::nullopt);
    // Opens the character sheets a game just started owes its VETERAN heroes,
    // in player order. Called once the play screen is in place, so the sheets
    // lie on top of it (a screen set after them would drop them); only once.
    void showStartSheets();

    vorrak::UUID const& getUUID() const { return uuid; }
    uint64_t getSeed() const { return seed; }

    // --- Levels ---
    // The level of a 1-based id; null for 0 or an id past the list (a damaged
    // link must not index past it).
    Level* getLevel(uint16_t id) const;
    uint16_t getLevelCount() const { return static_cast<uint16_t>(levels.size()); }
    // Appends a level whose id is the new count; returns that id.
    uint16_t addLevel(std::unique_ptr<Level> level);
    // The dungeon kind the exit of a level at this depth leads to; advances the
    // order of special kinds when a special level is due.
    uint8_t nextDungeonKind(uint8_t depth);
    // Creates, generates and appends a level; returns its id.
    uint16_t createLevel(uint8_t dungeonKind, uint8_t depth);
    // Moves the character through the link tile at `position` of its level,
    // creating the level behind it on first use; false when it leads nowhere.
    bool changeLevel(vorrak::Creatures::PlayableCharacter& character, Position2D<short> const& position,
                     bool involuntary);
    // Replaces a level by a newly generated one of the same kind, size and depth.
    void regenerateLevel(uint16_t id);
    // (floor kind, wall kind) of the ordinary levels.
    std::pair<uint8_t, uint8_t> getTileKinds() const { return {floorKind, wallKind}; }
    std::vector<uint8_t> const& getSpecialDungeonKinds() const { return specialDungeonKinds; }
    uint8_t getNextSpecialDungeonDepth() const { return nextSpecialDungeonDepth; }
    uint8_t getLastStaffPieceDepth() const { return lastStaffPieceDepth; }
    void setLastStaffPieceDepth(uint8_t depth) { lastStaffPieceDepth = depth; }
    uint8_t getLastMerchantRoomDepth() const { return lastMerchantRoomDepth; }
    void setLastMerchantRoomDepth(uint8_t depth) { lastMerchantRoomDepth = depth; }

    // --- The turn list ---
    // The front of the turn list (the list must not be empty).
    CharacterPtr getCurrentPlayer() const;
    // A copy of the turn list, front first.
    TurnList getPlayableCharacters() const;
    // Puts the character at the front (dropping its other entries), centres the
    // camera on it and has the light computed again.
    void setCurrentPlayer(CharacterPtr const& character);
    // The front goes to the back (a delayed turn).
    void nextPlayableCharacter();
    // The living form that plays in the character's place (its owner stays
    // where it changed shape), or none.
    CharacterPtr getFormOf(vorrak::Creatures::Creature const& owner) const;
    // A summoned creature or a transformed form joins the turn list.
    void addSummonedCreature(vorrak::Creatures::Creature& summoner, CharacterPtr const& creature);
    // True when no entry stands for a player (an empty list too).
    bool allPlayersDead() const;
    // Adds to the run record of every player in play, in its own shape or transformed.
    void addToQuestLogs(uint8_t counter, uint32_t amount);
    // Passes the turn on until a living character with energy is at the front
    // or the party is gone.
    void endTurn();

    // --- Merchants, the temporal rift, extinction ---
    // A new merchant; returns its id (the new number of merchants).
    uint16_t addMerchant(int type, uint8_t depth);
    // The merchant of a 1-based id (the caller took the id from a shop tile).
    vorrak::Merchant& getMerchant(uint16_t id);
    uint16_t getMerchantCount() const { return static_cast<uint16_t>(merchants.size()); }
    void sendToTemporalRift(std::shared_ptr<vorrak::Creatures::Monster> const& monster);
    std::vector<std::shared_ptr<vorrak::Creatures::Monster>>& getTemporalRiftMonsters() { return temporalRiftMonsters; }
    // Drops every monster of the kind from every level and records the kind.
    void makeExtinct(uint16_t monsterId);
    bool isExtinct(uint16_t monsterId) const;
    std::vector<uint16_t> const& getExtinctMonsters() const { return extinctMonsters; }

    // --- Hints and the spellsong ---
    void triggerHint(uint8_t hint);
    // A hint about one hero waits for that hero's turn, and is recorded as
    // triggered when her next turn starts (not saved before: one that never came
    // up is triggered again by what causes it).
    void triggerHintAbout(uint8_t hint, vorrak::Creatures::Creature const& hero);
    std::unordered_set<uint8_t>& getTriggeredHints() { return triggeredHints; }
    // What the hint box may open now: the triggered hints and those waiting for
    // the hero whose turn it is.
    std::vector<uint8_t> getHintsToShow() const;
    std::optional<vorrak::ability::SpellID::Enum> getActiveSpellsong() const { return activeSpellsong; }
    void setActiveSpellsong(std::optional<vorrak::ability::SpellID::Enum> song);

    // --- Graphics ---
    LightMap& getLightMap() { return *lightMap; }
    void invalidateLightMap();
    ParticleEngine& getParticleEngine() { return *particleEngine; }

    // --- The message log ---
    // Lines are appended on the input thread and read by the drawing; the log's
    // mutex is a leaf lock (nothing is called while it is held), so it may be
    // taken under the frame lock. The text is looked up and formatted before the
    // lock is taken; a translation that cannot be formatted shows unformatted.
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

    // --- The save file ---
    // Writes the game into its folder under the working directory: the
    // thumbnail "screen.png" (when a renderer runs) and "vorrak.sav", the
    // header then the body, committed through the record writer; makes it the
    // last save. A folder that cannot be made skips the save with a warning.
    void toFile();
    // The body as written to "vorrak.sav", header first, every level made anew
    // (tests and benchmarks; the file's bytes are the same).
    void writeTo(vorrak::serialization::FileOutputStream& stream) const;
    // True when the next save writes the level of this id from the bytes kept
    // at an earlier save: nothing marked it since (a character placed on it
    // marks it), and no character stood on it at the last save.
    bool keepsLevelRecord(uint16_t id) const;
    // The thumbnail of a save: the current character's view of its level, a
    // grey panel on the left quarter and one row per character of the turn
    // list. Draws nothing once the game `game` names is not the running one.
    // The level shows beside the panel, centred on the character there, and
    // nothing of it beneath the panel.
    static void drawThumbnail(Renderer& renderer, vorrak::UUID const& game);
    // The thumbnail's party panel, for a picture of this size.
    static SDL_Rect thumbnailPartyColumn(int width, int height);
    // The camera of the thumbnail's level view for a character drawn at
    // `drawPosition`: its cell in the middle of the picture beside the panel.
    static Position2D<float> thumbnailCamera(Position2D<float> const& drawPosition, int columnWidth, int tileWidth);
    // Reads the game of a save folder; empty (with a warning) when the file is
    // missing, of another version or damaged. Never throws. The game is not
    // made current.
    static std::unique_ptr<SaveGame> fromFile(std::filesystem::path const& folder);
    // The same from a stream opened on the folder's "vorrak.sav".
    static std::unique_ptr<SaveGame> fromStream(std::filesystem::path const& folder, FileInputStream& stream);

    // --- Reading a saved game ---
    // For a game just read, once all its levels are in: what no single record
    // can check alone. Each level holds its own id, its links name held levels
    // and arrive inside them, and its merchant tiles name one of
    // `merchantCount` merchants. The loader calls it before the game is used;
    // a violation throws CorruptFileError through `stream`.
    void checkLoadedLevels(FileInputStream& stream, uint16_t merchantCount) const;
    // For an object read outside the levels (a character, a carried item): on
    // no level, or inside one of this game's levels.
    void checkPlacement(FileInputStream& stream, GameObject const& object) const;

    // The folder of this game's files: "saves" / the identifier in hexadecimal.
    std::string getSaveFolder() const;

private:
    class Seams;

    // The first visit of a level by a player: counters, rewards, markings.
    void firstVisit(vorrak::Creatures::PlayableCharacter& character, vorrak::Creatures::PlayableCharacter& player,
                    Level& level, bool involuntary);
    // Brings back the transformed players whose form has died (the turn loop).
    void returnDeadForms();
    // Puts the owner of a dead form back where the form stood, through the
    // level's door: the cell when free, else the nearest free floor.
    void returnOwner(vorrak::Creatures::PlayableCharacter& owner, vorrak::Creatures::PlayableCharacter const& form);
    // Removes the dead from the turn list (the turn loop).
    void removeDead();

    vorrak::UUID uuid;
    uint64_t seed = 0;
    uint8_t floorKind = vorrak::level::tiles::bg::FLOOR_DIRT;
    uint8_t wallKind = vorrak::level::tiles::bg::BRICKWALL;
    std::vector<uint8_t> specialDungeonKinds;
    uint8_t nextSpecialDungeonDepth = 10;
    uint8_t lastStaffPieceDepth = 0;
    uint8_t lastMerchantRoomDepth = 0;
    std::vector<std::unique_ptr<Level>> levels;
    TurnList playableCharacters;  // guarded by playableCharactersMutex
    mutable std::mutex playableCharactersMutex;
    std::vector<std::shared_ptr<vorrak::Creatures::Monster>> temporalRiftMonsters;
    std::vector<uint16_t> extinctMonsters;
    std::vector<vorrak::Merchant> merchants;
    std::optional<vorrak::ability::SpellID::Enum> activeSpellsong;
    std::vector<std::shared_ptr<LogMessage>> logMessages;  // guarded by logMessagesMutex
    mutable std::mutex logMessagesMutex;
    std::unordered_set<uint8_t> triggeredHints;
    struct HeroHint {
        uint8_t hint;
        std::weak_ptr<vorrak::Creatures::PlayableCharacter> hero;
    };
    // Under the frame lock, like the triggered hints.
    std::vector<HeroHint> heroHints;
    void showHeroHints(CharacterPtr const& current);
    std::unique_ptr<ParticleEngine> particleEngine;
    std::unique_ptr<LightMap> lightMap;
    std::vector<CharacterPtr> startSheets;
    bool partyGone = false;  // the save folder is removed; nothing is saved any more
    std::filesystem::path saveFolderMade;  // the folder the first save made (empty before it)
    // The size of the last record written or read: the next save reserves that
    // much up front, so a record built in new memory is not moved while it grows.
    mutable std::atomic<size_t> lastRecordBytes{0};
    // The same for the bytes of the last save besides its kept level records.
    size_t lastOwnBytes = 0;
    // The levels the party stood on at the last save (see keepsLevelRecord).
    std::vector<uint16_t> levelsOccupiedAtSave;
    // The record with room for `reserveBytes` made up front; `writeLevels`
    // writes the level section (count and records): toFile's by reference to
    // the records kept from earlier saves, writeTo's every level anew.
    template <typename WriteLevels>
    void writeBody(vorrak::serialization::FileOutputStream& stream, size_t reserveBytes, WriteLevels writeLevels) const;
    // The level section of a save: the levels the party stood on at the last
    // save are marked first.
    void writeKeptLevels(vorrak::serialization::FileOutputStream& stream);
    std::unique_ptr<Seams> seams;  // what this game answers while it is current

    static std::unique_ptr<SaveGame> current;
};
