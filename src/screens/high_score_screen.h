// The local highscore list: one row per recorded run of "saves/index.data", in
// the stored order (best first), numbered from 1 and coloured from yellow for
// the best run down towards red. Back or Escape returns to the main menu.
#pragma once

#include <cstdint>

#include "gui/game_state.h"
#include "gui/high_score_entry.h"

class Button;
class ScrollableComponentList;

namespace vorrak {
class QuestLog;
}

namespace vorrak::GameStates {

class HighScoreScreen : public GameState {
public:
    HighScoreScreen();

    // The green part of row i of n: 255 / n in single precision, times (n - i),
    // truncated (the best row of ten is 255, of seven 254).
    static uint8_t rowGreen(size_t row, size_t rowCount);

    ScrollableComponentList& getList() { return *list; }
    Button& getBackButton() { return *backButton; }

private:
    void fillList(ScrollableComponentList& rows);

    std::shared_ptr<ScrollableComponentList> list;
    std::shared_ptr<Button> backButton;
};

}  // namespace vorrak::GameStates

namespace vorrak::screens {

// What a row shows of a run record: its texts and counters, its score, and its
// rank as the picture and translated name of the ranking monster.
vorrak::GUI::HighScoreEntry::Run entryRunOf(QuestLog const& run);

}  // namespace vorrak::screens
