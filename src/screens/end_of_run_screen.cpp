#include "screens/end_of_run_screen.h"

#include <system_error>

#include "engine/format_translated.h"
#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "engine/log.h"
#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "game/highscore.h"
#include "game/quest_log.h"
#include "game/record_writer.h"
#include "game/save_game.h"
#include "gui/button.h"
#include "gui/check_box.h"
#include "gui/high_score_entry.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/message_history.h"
#include "gui/mouse_cursor.h"
#include "gui/text_input_field.h"
#include "screens/high_score_screen.h"
#include "screens/main_menu_state.h"
#include "screens/screen_links.h"

namespace vorrak::GameStates {

namespace {

constexpr FontSize endOfRunTitleFont = 6;
constexpr FontSize textFont = 5;
constexpr size_t maxCommentBytes = 32;

std::string translated(char const* key) { return ResourceManager::getString(StringID(key)); }

bool uploadWanted() { return gameEngine && gameEngine->preferences.uploadHighscore; }

std::shared_ptr<Label> makeLabel(std::string const& text, FontSize size, int x, int y,
                                 vorrak::graphics::Colour const& colour) {
    auto label = std::make_shared<Label>(text, size);
    label->setPosition(x, y);
    label->setColour(colour);
    return label;
}

int bottomOf(GUIComponent const& component) { return component.getY() + component.getHeight(); }

}  // namespace

// --- Common ------------------------------------------------------------------

EndOfRunScreen::EndOfRunScreen(std::shared_ptr<FinishedRunPlayer> const& runner) : GameState(false), player(runner) {
    // Its hundreds of glyphs, each a copy of its own, cost a frame at 1080p
    // more than 16 ms on the software renderer: kept as pictures, only what
    // changes (the caret, the typed words) is drawn again.
    setKeepComponentPictures(true);
}

void EndOfRunScreen::addRunRow(int x, int y) {
    // The row shows the run as it stands when the screen opens.
    entry = std::make_shared<vorrak::GUI::HighScoreEntry>(vorrak::screens::entryRunOf(player->getQuestLog()), 0);
    entry->setColour(255, 255, 0);
    entry->setPosition(x, y);
    addComponent(entry);
}

void EndOfRunScreen::addFinalWords() {
    int const w = MouseCursor::getScreenWidth();
    auto words = std::make_shared<Label>(vorrak::formatTranslated(StringID("[FINAL_WORDS]"), player->getName()), textFont);
    words->setBackground(vorrak::graphics::Colour(0, 0, 0));
    words->centerOn(w / 2, bottomOf(*entry) + 4, true);
    addComponent(words);

    commentField = std::make_shared<vorrak::GUI::TextInputField>("");
    commentField->setFontSize(textFont);
    commentField->setMaxLength(maxCommentBytes);
    commentField->setSize(static_cast<float>(w) * 0.5f, 40.0f);
    commentField->centerOn(w / 2, bottomOf(*words), true);
    addComponent(commentField);
}

void EndOfRunScreen::addOkAndUpload(SDL_Keycode okHotKey, std::function<void()> action) {
    int const w = MouseCursor::getScreenWidth();
    int const h = MouseCursor::getScreenHeight();
    okButton = std::make_shared<Button>(translated("[OK_BUTTON]"), okHotKey);
    okButton->setSize(200, 50);
    okButton->centerOn(w - 200, h - 100, true);
    okButton->setOnClick(std::move(action));
    addComponent(okButton);

    uploadBox = std::make_shared<vorrak::GUI::CheckBox>(translated("[OPTION_UPLOAD_HIGHSCORE]"), uploadWanted());
    uploadBox->setPosition(okButton->getX(), bottomOf(*okButton) + 8);
    // The choice holds for later runs too (written with the preferences).
    uploadBox->setOnToggle([](bool upload) {
        if (gameEngine) gameEngine->preferences.uploadHighscore = upload;
    });
    addComponent(uploadBox);
}

void EndOfRunScreen::leftStack() { finishRun(); }

void EndOfRunScreen::finishRun() {
    if (runRecorded) return;
    runRecorded = true;
    QuestLog& run = player->getQuestLog();
    beforeRecording(run);
    run.setComment(commentField ? commentField->getText() : std::string());
    run.setTraits(player->getTraits());
    // The preference is read now, so the check box's last state counts.
    bool const upload = uploadWanted();
    {
        // The list is stored on a copy of the record; drawing goes on while
        // the list file is read and queued (the upload itself runs on the
        // leaderboard threads and is never waited for).
        QuestLog copy = run;
        FrameLock::Unlocked unlocked(frameLock());
        vorrak::highscore::recordFinishedRun(std::move(copy), upload);
    }
    run.setUploadPending(upload);
    afterRecording();
}

// --- Victory -----------------------------------------------------------------

VictoryScreen::VictoryScreen(std::shared_ptr<FinishedRunPlayer> const& runner)
    : VictoryScreen(runner, vorrak::screens::currentGameIdentifier()) {}

VictoryScreen::VictoryScreen(std::shared_ptr<FinishedRunPlayer> const& runner, std::optional<UUID> game)
    : EndOfRunScreen(runner), gameIdentifier(std::move(game)) {
    int const w = MouseCursor::getScreenWidth();
    int const h = MouseCursor::getScreenHeight();
    ResourceManager::playSound(SOUND_VICTORY);
    ResourceManager::playMusic("forestofmin.ogg");

    auto picture = std::make_shared<Image>(std::string("victoryscreen.png"));
    picture->setSize(static_cast<float>(w), static_cast<float>(h));
    picture->setPosition(0, 0);
    addComponent(picture);

    addComponent(makeLabel(translated("[VICTORY_SCREEN]"), endOfRunTitleFont, 100, 50, {255, 255, 0}));
    auto ranking = makeLabel(translated("[SCORE_RANKING]"), textFont, w / 8, h / 4, {255, 255, 0});
    addComponent(ranking);
    auto scoreHeading = makeLabel(translated("[HIGH_SCORE]"), textFont, ranking->getX() + w / 4, ranking->getY(),
                                  {255, 255, 0});
    addComponent(scoreHeading);

    addRunRow(w / 10, bottomOf(*scoreHeading) + 4);
    addFinalWords();
    addOkAndUpload(0, [this] {
        finishRun();
        gameEngine->setState(std::make_shared<MainMenuState>());
    });
}

void VictoryScreen::beforeRecording(QuestLog& run) {
    // The text of the language active now is what the list and the upload keep.
    run.setEndReason(translated("[VICTORY_SCREEN]"));
}

void VictoryScreen::afterRecording() {
    if (!gameIdentifier) return;
    std::filesystem::path const folder = std::filesystem::path("saves") / gameIdentifier->toString();
    // Behind every write of the game still queued, so a late save cannot bring
    // the won game back. A folder already gone is no error.
    if (auto* writer = vorrak::serialization::RecordWriter::getActive()) {
        writer->removeFolder(folder);
        return;
    }
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    if (error) writeLogf(LogLevel::WARNING, "Unable to remove {}: {}", logExcerpt(folder.string(), logPathLimit), error.message());
}

}  // namespace vorrak::GameStates

// --- Death -------------------------------------------------------------------

DeathScreen::DeathScreen(std::shared_ptr<vorrak::GameStates::FinishedRunPlayer> const& runner) : EndOfRunScreen(runner) {
    // The screen's helpers above are shared with the victory screen. (Opened
    // here, not for the whole file, so that they stay out of the files
    // compiled after this one in a batch.)
    using namespace vorrak::GameStates;
    int const w = MouseCursor::getScreenWidth();
    int const h = MouseCursor::getScreenHeight();
    ResourceManager::playMusic("death.ogg");

    auto picture = std::make_shared<Image>(std::string("deathscreen.png"));
    picture->setSize(static_cast<float>(w), static_cast<float>(h));
    picture->setPosition(0, 0);
    addComponent(picture);

    auto title = makeLabel(translated("[YOU_HAVE_DIED]"), endOfRunTitleFont, 100, 50, {255, 255, 255});
    addComponent(title);
    // The death rule stored the cause, with the killer's name when there was one.
    addComponent(makeLabel(translated("[PLAYER_KILLED_BY]") + player->getQuestLog().getEndReason(), textFont,
                           title->getX(), bottomOf(*title), {178, 34, 34}));
    auto scoreHeading = makeLabel(translated("[HIGH_SCORE]"), textFont, w / 4 + w / 8, h / 4, {255, 255, 0});
    addComponent(scoreHeading);
    addComponent(makeLabel(translated("[SCORE_RANKING]"), textFont, w - w / 4, h / 4, {255, 255, 0}));

    addRunRow(w / 10, bottomOf(*scoreHeading) + 4);
    addFinalWords();
    // The last turns, scrolled back with the wheel as on the play screen.
    if (SaveGame* game = SaveGame::getCurrent()) {
        auto history = std::make_shared<MessageHistory>(*game);
        history->setPosition(10, h - history->getHeight() - 20);
        addComponent(history);
    }
    addOkAndUpload(SDLK_RETURN, [this] {
        finishRun();
        close();
        // The last of the party: the run is over for everyone.
        if (vorrak::screens::allPlayersDead()) gameEngine->setState(std::make_shared<MainMenuState>());
    });
}

