// What the running game asks of classes and screens that live elsewhere: the
// hero's own records (visited levels, level gains, the run record), summoned
// creatures, the screens a level change or the start of a game opens, the
// monsters' pass of a level and the writing of the save file. The classes that
// answer install themselves here and give every answer; without them quiet
// hooks hold (no hero records, no screens, monsters stand still; the save
// writes the game file, without a thumbnail when no renderer runs), so the
// running game plays headless in tests.
//
// Everything here is called on the game (input) thread, under the frame lock
// but never under the turn-list mutex.
#pragma once

#include <cstdint>

class Level;
class SaveGame;

namespace vorrak {
class QuestLog;
}
namespace vorrak::Creatures {
class Creature;
class PlayableCharacter;
}  // namespace vorrak::Creatures

namespace vorrak::savegame {

class RunningGameHooks {
public:
    virtual ~RunningGameHooks() = default;

    // --- A hero's own records (characters of kind 2, PLAYER) ---
    virtual bool hasVisitedLevel(Creatures::PlayableCharacter&, uint16_t levelId) = 0;
    virtual void addVisitedLevel(Creatures::PlayableCharacter&, uint16_t levelId) = 0;
    virtual void gainLevel(Creatures::PlayableCharacter&) = 0;
    // Lifts the once-per-level limits (spells cast this level and the like).
    virtual void resetLevelLimits(Creatures::PlayableCharacter&) = 0;
    // The hero's run record; null when it keeps none.
    virtual QuestLog* getQuestLog(Creatures::PlayableCharacter&) = 0;

    // --- Summoned creatures and forms (kind 3) ---
    // The summon type; CHICKEN is 15. 255 when the creature has none.
    virtual uint8_t getSummonType(Creatures::PlayableCharacter const&) = 0;
    // The particle a summoned creature appears and vanishes with.
    virtual void spawnSummonParticle(Creatures::PlayableCharacter&) = 0;

    // --- Screens pushed onto the engine's stack ---
    virtual void pushCharacterSheet(Creatures::PlayableCharacter&) = 0;
    virtual void pushMerchantScreen(Creatures::PlayableCharacter&, uint16_t merchantId) = 0;
    virtual void pushLevelModifiers(Level&) = 0;
    virtual void showDeathScreen(Creatures::Creature&) = 0;

    // --- The monsters' pass of a level (once per game turn) ---
    virtual void processMonsterTurns(Level&) = 0;

    // --- Saving ---
    // Writes the running game to its save folder (after every hand-over); the
    // default is the game's own write.
    virtual void save(SaveGame& game);

    // The installed hooks; the quiet defaults when none are.
    static RunningGameHooks& current();
    // The caller keeps the hooks alive while installed; null uninstalls.
    static void install(RunningGameHooks* hooks);
};

}  // namespace vorrak::savegame
