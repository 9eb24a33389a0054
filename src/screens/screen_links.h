// Where the main screens reach into parts of the game that are still being built
// (the run record and its uploads, the monster table, loading and saving a game,
// who of the party still lives, and the screens of character creation). Each link is one
// function here, so that when the part lands its call replaces the body below
// and no screen changes. Until then a link does nothing harmful: the button that
// uses it stays on screen and leaves the game as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "game/uuid.h"
#include "screens/new_hero.h"

namespace vorrak::Creatures {
class Creature;
}

class Label;
class Texture;
class Xoshiro256StarStar;

namespace vorrak::screens {

// Queues the retry of highscore uploads still marked as pending; returns at once.
void retryPendingUploads();

// A random monster of dungeon levels 1 to 5 for the main menu's maze, drawn
// from the given generator; empty when none can be had.
std::optional<uint16_t> randomMenuMonster(Xoshiro256StarStar& random);
// The sprite of that monster; null when it has none.
Texture* monsterSprite(uint16_t monster);

// Loads the game saved in that folder and shows it. On failure the caller's
// screen stays as it is, and the load failure is shown; false when its box
// could not be shown either, so the caller's screen must say it.
bool continueSavedGame(std::filesystem::path const& folder);
// Reads the game of that folder, makes it the current game and shows it on a
// new play screen that replaces every screen. False when the game could not be
// read: nothing has changed then.
bool loadSavedGame(std::filesystem::path const& folder);
// The message box of a save that passed its header check but cannot be read,
// over the game's window; the frame lock is let go while the box is open. False
// when no box could be shown (a desktop without the helper SDL needs for it).
bool showLoadFailure();
// What that box says, for a screen that must say it itself.
inline constexpr char loadFailureTitle[] = "Load game failed";
inline constexpr char loadFailureText[] = "Save file is incompatible or corrupt.";
// The same two lines as a label of the screen, readable over any background,
// wrapped to at most that width; the screen places it.
std::shared_ptr<Label> makeLoadFailureLine(int maxWidth);

// Writes the current game (file and thumbnail, on the record writer) and makes
// it the last save; nothing without a current game.
void saveCurrentGame();
// Whether no player of the running game plays on (SaveGame::allPlayersDead;
// true without one).
bool allPlayersDead();
// The player whose turn it is (the first living character of the turn list
// until the running game answers it); null without a running game.
std::shared_ptr<Creatures::Creature> currentPlayer();
// The identifier of the running game, which names its folder under "saves";
// empty while no game is running.
std::optional<UUID> currentGameIdentifier();

// The screens the menus open.
void openCharacterCreation(int players);

// Makes the running game for the finished heroes (in player order), gives each
// its starting kit and shows the play screen. False while no game can start;
// the caller's screen then stays.
bool startNewGame(HeroesMade const& heroes, unsigned long long players, uint8_t startDepth);
void openLoadGame();
void openHighscores();

}  // namespace vorrak::screens
