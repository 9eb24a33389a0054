// A headless player for long play: seeded heroes of the built-in class
// templates play the game the menus start (installRunningGameAnswers, the play
// screen, its turn loop and saves) on one dungeon kind at one depth, choosing
// each action as a player at the keys could, and answering the screens that
// open. After every action the game's invariants are checked (among them: a
// level the next save would take from its kept bytes still serializes to
// them), and after every save the file must load into a game that saves to
// the same bytes.
//
// The player runs on its own thread, the game thread, under the frame lock
// for each action; the caller's thread draws frames meanwhile, as the game's
// main thread would. The rules read nothing that drawing makes, so a case plays
// the same game however many frames fall between its actions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "soak_reach.h"

namespace vorrak::testing {

struct SoakCase {
    uint64_t seed = 0;
    uint8_t kind = 0;
    uint8_t depth = 1;
    int actions = 300;
    // A save is checked at every n-th hand-over of the turn.
    int saveCheckEvery = 1;
    // Frames drawn between two actions, each finished before the next action;
    // below 0, frames are drawn at the clock's pace whatever the player does,
    // as the game's main thread draws them.
    int framesPerAction = -1;
};

struct SoakFigures {
    long actions = 0;
    long handOvers = 0;
    long levelsVisited = 0;
    long spellsCast = 0;
    long itemsUsed = 0;
    long itemsPickedUp = 0;
    long itemsDropped = 0;
    long stairsTaken = 0;
    long savesChecked = 0;
    // Levels found unmarked since the last save whose kept bytes were
    // compared with the level as it is.
    long keptLevelsChecked = 0;
    long parties = 0;
    long heroDeaths = 0;
    long screensAnswered = 0;
    // The rules the plain choices seldom reach, each tried by a hazard action.
    long itemsTakenOff = 0;
    long wearApplied = 0;
    long conjuredGiven = 0;
    long stealthSwitched = 0;
    long trapsLaid = 0;
    long sanctuaries = 0;
    long vanishes = 0;
    long phylacteries = 0;
    // Steps onto a monster's cell in the spirit walk the phylactery starts.
    long spiritWalks = 0;
    long formsTaken = 0;
    // Forms gone from the turn list (ended, run out or killed) that stood on
    // a living monster's cell when last looked at.
    long formsEndedOnMonsters = 0;
    long etherealRaises = 0;
    // The invariant's own count: a character sharing a monster's cell whose
    // excuse for it (sneaking, spirit walking, etherealness) has ended since.
    long excusesEnded = 0;
    long framesDrawn = 0;
    // What the case reached of the game (summed as sets and counts).
    SoakReach reach;
    // The bytes of the running game as it stood after the last action, the
    // date of saving aside (not summed).
    std::string finalGame;

    SoakFigures& operator+=(SoakFigures const& other);
    std::string describe() const;
};

// Plays the case; the first fault found ends the play and is returned, naming
// the seed, kind, depth and action and how to replay it.
std::optional<std::string> playSoak(SoakCase const& soak, SoakFigures& figures);

}  // namespace vorrak::testing
