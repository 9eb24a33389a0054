// The screens that close one player's run: the death screen and the victory
// screen. Both show the run's highscore row, take the player's final words and
// the upload choice, and then record the run: comment and traits into the
// player's run record, an entry in the local highscore list (marked pending
// when it is to be uploaded) and the upload on the leaderboard threads.
//
// The record is written once, when the player confirms, or at the latest when
// the engine takes the screen off its stack (a lower screen dropped with the
// whole stack, or the program ending): always on the game thread, never in a
// destructor, and nothing waits for the network.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "creatures/trait_id.h"
#include "game/uuid.h"
#include "gui/game_state.h"

class Button;

namespace vorrak {
class QuestLog;
}

namespace vorrak::GUI {
class CheckBox;
class HighScoreEntry;
class TextInputField;
}  // namespace vorrak::GUI

namespace vorrak::GameStates {

// What the end of a run needs of a player: the character's name, its run record
// and its traits. The player class answers it.
class FinishedRunPlayer {
public:
    virtual ~FinishedRunPlayer() = default;
    virtual std::string const& getName() const = 0;
    virtual QuestLog& getQuestLog() = 0;
    virtual std::vector<TraitID::Enum> getTraits() const = 0;
};

class EndOfRunScreen : public GameState {
public:
    // Records the run unless it was recorded already.
    void leftStack() override;
    // Comment, traits and the entry in the highscore list; once.
    void finishRun();
    bool isRunRecorded() const { return runRecorded; }

    vorrak::GUI::TextInputField& getCommentField() { return *commentField; }
    Button& getOkButton() { return *okButton; }
    vorrak::GUI::CheckBox& getUploadBox() { return *uploadBox; }
    vorrak::GUI::HighScoreEntry& getEntry() { return *entry; }

protected:
    explicit EndOfRunScreen(std::shared_ptr<FinishedRunPlayer> const& player);

    // What a screen records before the common steps (the victory's end reason).
    virtual void beforeRecording(QuestLog&) {}
    // What it does after them (the victory removes the game's folder).
    virtual void afterRecording() {}

    // The row, the final words and their field, added at the places the screen computed.
    void addRunRow(int x, int y);
    void addFinalWords();
    // OK (with its hot key) and the upload check box below it.
    void addOkAndUpload(SDL_Keycode okHotKey, std::function<void()> action);

    std::shared_ptr<FinishedRunPlayer> player;
    std::shared_ptr<vorrak::GUI::TextInputField> commentField;
    std::shared_ptr<vorrak::GUI::HighScoreEntry> entry;
    std::shared_ptr<Button> okButton;
    std::shared_ptr<vorrak::GUI::CheckBox> uploadBox;

private:
    bool runRecorded = false;
};

// A player has won: the run's row and the final words; OK leads to a new main
// menu. The run ends with the victory text as its end reason, and the game's
// folder under "saves" is removed behind its pending writes, so the won game
// cannot be continued.
class VictoryScreen : public EndOfRunScreen {
public:
    // `game` names the folder to remove; by default the running game's.
    explicit VictoryScreen(std::shared_ptr<FinishedRunPlayer> const& player);
    VictoryScreen(std::shared_ptr<FinishedRunPlayer> const& player, std::optional<UUID> game);

private:
    void beforeRecording(QuestLog& run) override;
    void afterRecording() override;

    std::optional<UUID> gameIdentifier;
};

}  // namespace vorrak::GameStates

// A player's character has died: how, the run's row, the final words; OK goes
// back to the game while someone lives, else to a new main menu. (Named outside
// the screens' namespace, as the other code that opens it expects.)
class DeathScreen : public vorrak::GameStates::EndOfRunScreen {
public:
    explicit DeathScreen(std::shared_ptr<vorrak::GameStates::FinishedRunPlayer> const& player);
};
