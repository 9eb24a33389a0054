// What the scripted newcomer session (tests/session) reads from the running game
// and asks of it beyond what a player sees. Off unless that test sets it in the
// environment, which is read in session_probe.cpp and nowhere else:
//   VORRAK_TEST_LOG_EXIT  DEBUG lines in the log: the exit, walls and items of
//                         each level the current hero arrives on, and where that
//                         hero stands whenever the hero, place, hit points,
//                         energy, load carried or gold change, with the
//                         level's monsters then and how many keys the play
//                         screen has taken and the engine dropped, so a script
//                         can walk by keys and knows what became of a key it
//                         sent, and how often the current screen changed, so
//                         it knows when screens a key opened over the play
//                         screen have closed again; and each time
//                         the hint box opens or closes, since a hint takes the
//                         next Escape press;
//   VORRAK_TEST_FRAIL     each hero this play screen shows is brought down to
//                         one hit point once, so the next blow the rules deal
//                         kills (the death itself stays the rules' own);
//   VORRAK_TEST_SEED      a new game's seed (decimal) in place of the clock's,
//                         so a scripted run meets the same levels every time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/position.h"

namespace vorrak::Creatures {
class PlayableCharacter;
}

// The seed VORRAK_TEST_SEED sets for new games; empty when unset or not a number.
std::optional<uint64_t> testGameSeed();

class SessionProbe {
public:
    SessionProbe();

    bool isActive() const { return logExit || frail; }

    // What the play screen tells besides the game: hints opened and closed
    // (closings read first, see HintBox), keys taken and key presses the
    // engine dropped, each counted so far.
    struct Screen {
        unsigned hintsClosed = 0;
        unsigned hintsOpened = 0;
        unsigned keysTaken = 0;
        unsigned keysDropped = 0;
        uint64_t screenChanges = 0;  // the engine's count
    };

    // After every pass of the game thread over the play screen (frame lock
    // held). True when it changed the game (a hero brought down to one hit
    // point); reading and logging change nothing a frame shows.
    bool observe(std::shared_ptr<vorrak::Creatures::PlayableCharacter> const& current, size_t carried, Screen screen);

private:
    // What the last line told. The hero is held weakly: compared by address, a
    // form or hero made where a freed one lay would pass for it.
    struct Seen {
        std::weak_ptr<vorrak::Creatures::PlayableCharacter const> hero;
        uint16_t levelId = 0;
        Position2D<short> position{0, 0};
        int hitPoints = 0;
        int energy = 0;
        size_t carried = 0;
        int32_t gold = 0;
        unsigned keysTaken = 0;
        unsigned keysDropped = 0;
        uint64_t screenChanges = 0;
        bool sameHero(Seen const& other) const {
            auto const mine = hero.lock();
            return mine && mine == other.hero.lock();
        }
        bool operator==(Seen const& other) const {
            return sameHero(other) && levelId == other.levelId && position == other.position &&
                   hitPoints == other.hitPoints && energy == other.energy && carried == other.carried &&
                   gold == other.gold && keysTaken == other.keysTaken &&
                   keysDropped == other.keysDropped && screenChanges == other.screenChanges;
        }
    };

    bool logExit = false;
    bool frail = false;
    Seen last;
    unsigned hintsOpenedTold = 0;
    unsigned hintsClosedTold = 0;
    std::vector<std::weak_ptr<vorrak::Creatures::PlayableCharacter>> weakened;
};
