/*
 * Builds the whole screen in its constructor: the record is turned into finished label texts
 * there, laid out from the title down to the score, and afterwards only the quick bar's quest-log
 * button acts, by closing the screen.
 */
#include "screens/quest_log_screen.h"

#include <fmt/format.h>

#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "game/quest_log.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "gui/quickbar_button.h"
#include "gui/scrollable_component_list.h"

namespace vorrak::GameStates {

QuestLogScreen::QuestLogScreen(vorrak::QuestLog const& record) : GameState(true) {
    int const w = MouseCursor::getScreenWidth();
    int const h = MouseCursor::getScreenHeight();

    auto title = std::make_shared<Label>(StringID("[QUEST_LOG_SCREEN]"), 6);
    title->centerOn(w / 2, 12, true);
    addComponent(title);

    auto counters = std::make_shared<ScrollableComponentList>();
    // The list starts right under the title and takes two thirds of the height: 720 - 240 = 480 on
    // a screen 720 high.
    counters->setSize(float(w / 2), float(h - h / 3));
    counters->setPosition(20, title->getY() + title->getHeight());
    addComponent(counters);
    for (uint8_t counter = 0; counter < QuestLog::COUNTER_COUNT; ++counter) {
        // The string's key is the counter's name in square brackets, so counterNames needs an
        // entry for each index below COUNTER_COUNT.
        std::string const& name =
            ResourceManager::getString(StringID(fmt::format("[{}]", QuestLog::counterNames[counter])));
        counters->addComponent(std::make_shared<Label>(fmt::format("{}: {}", name, record.getCounter(counter)), 4));
    }

    auto score = std::make_shared<Label>(
        fmt::format("{}: {}", ResourceManager::getString(StringID("[HIGH_SCORE]")), record.computeScore()), 6);
    score->setColour(255, 255, 0);
    score->centerOn(w / 2, h - 3 * score->getHeight(), true);
    addComponent(score);

    // The button that opened the screen closes it, so it toggles the log.
    QuickbarButtons const quickbar = createQuickbarGUIComponents(true);
    quickbar.buttons[QuickbarButtons::QUEST_LOG]->setCallback([this] {
        ResourceManager::playSound(SOUND_CLOTH_2);
        close();
    });
}

}  // namespace vorrak::GameStates
