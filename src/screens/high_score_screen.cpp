/*
 * Shows the stored runs as a scrolling list under three headings. The constructor lays out the
 * screen and has fillList load the runs once, so a run recorded later does not appear on a screen
 * already open. Each record passes through entryRunOf, which reduces it to the values a row
 * displays. The loader's order decides both the number and the colour of a row.
 */
#include "screens/high_score_screen.h"

#include "creatures/monster_profile.h"
#include "engine/resource_manager.h"
#include "game/highscore.h"
#include "game/quest_log.h"
#include "gui/button.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "gui/scrollable_component_list.h"

namespace vorrak::screens {

vorrak::GUI::HighScoreEntry::Run entryRunOf(QuestLog const& run) {
    vorrak::GUI::HighScoreEntry::Run entry;
    entry.name = run.getName();
    entry.comment = run.getComment();
    entry.endReason = run.getEndReason();
    entry.score = run.computeScore();
    entry.levelsGained = run.getCounter(QuestLog::LEVELS_GAINED);
    entry.staffPiecesFound = run.getCounter(QuestLog::STAFF_PIECES_FOUND);
    entry.turnsSurvived = run.getCounter(QuestLog::TURNS_SURVIVED);
    entry.playerCount = run.getPlayerCount();
    // The rank is looked up from the score, so entry.score must be filled in before this.
    auto const& rank = Creatures::MonsterProfile::get(QuestLog::rankForScore(entry.score));
    entry.rankPicture = rank.getSprite();
    entry.rankName = rank.getName();
    return entry;
}

}  // namespace vorrak::screens

namespace vorrak::GameStates {

namespace {
constexpr FontSize highScoreHeadingFont = 5;
}

HighScoreScreen::HighScoreScreen() : GameState(false) {
    int const w = MouseCursor::getScreenWidth();
    int const h = MouseCursor::getScreenHeight();

    auto name = std::make_shared<Label>(StringID("[NAME]"), highScoreHeadingFont);
    name->setPosition(w / 8, 4);
    addComponent(name);
    auto score = std::make_shared<Label>(StringID("[HIGH_SCORE]"), highScoreHeadingFont);
    // Each heading is placed from the one before it: a window 1200 wide puts them at x 150, 450
    // and 850.
    score->setPosition(name->getX() + w / 4, 4);
    addComponent(score);
    auto ranking = std::make_shared<Label>(StringID("[SCORE_RANKING]"), highScoreHeadingFont);
    ranking->setPosition(score->getX() + w / 3, 4);
    addComponent(ranking);

    list = std::make_shared<ScrollableComponentList>();
    list->setPosition(name->getX(), ranking->getY() + ranking->getHeight() / 2);
    list->setSize(static_cast<float>(w) * 0.8f, static_cast<float>(h) * 0.75f);
    fillList(*list);
    addComponent(list);

    backButton = std::make_shared<Button>(ResourceManager::getString(StringID("[BUTTON_BACK]")), SDLK_ESCAPE);
    backButton->setSize(200, 50);
    backButton->centerOn(w / 2, h - 50 - 20, true);
    backButton->setOnClick([this] { close(); });
    addComponent(backButton);
}

uint8_t HighScoreScreen::rowGreen(size_t row, size_t rowCount) {
    // Besides answering for an empty list, this prevents a division by zero and the wrap-around of
    // the unsigned subtraction below.
    if (rowCount == 0 || row >= rowCount) return 0;
    float const step = 255.0f / static_cast<float>(rowCount);
    // The factor runs from rowCount down to 1, so the result fits a byte. With ten rows the step
    // is 25.5: row 1 gives 229.5, cut to 229, and row 9 gives 25.5, cut to 25.
    float const value = static_cast<float>(rowCount - row) * step;
    return static_cast<uint8_t>(static_cast<int>(value));
}

void HighScoreScreen::fillList(ScrollableComponentList& rows) {
    // The loader waits for a queued write of the list, so a list being stored
    // by an upload retry is read whole, never half-written.
    std::vector<QuestLog> const runs = vorrak::highscore::loadHighscores();
    for (size_t i = 0; i < runs.size(); ++i) {
        // Indices start at 0 but the numbers shown start at 1.
        auto entry = std::make_shared<vorrak::GUI::HighScoreEntry>(vorrak::screens::entryRunOf(runs[i]),
                                                                   static_cast<int>(i + 1));
        entry->setColour(255, rowGreen(i, runs.size()), 0);
        rows.addComponent(entry);
    }
}

}  // namespace vorrak::GameStates
