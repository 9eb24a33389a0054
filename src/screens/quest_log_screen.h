// The run record of one player during the game: its twenty counters, one line
// each in the counters' own order, and the score the record is worth now. The
// figures are those of the moment the screen is built; it changes nothing. The
// quest-log button of its quick bar closes it again.
#pragma once

#include "gui/game_state.h"

namespace vorrak {
class QuestLog;
}

namespace vorrak::GameStates {

class QuestLogScreen : public GameState {
public:
    // Reads the record while building; the screen keeps no reference to it.
    explicit QuestLogScreen(vorrak::QuestLog const& record);
};

}  // namespace vorrak::GameStates
