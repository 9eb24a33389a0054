// The quick bar and its six buttons, which every in-game screen carries.
#include "creatures/playable_character.h"
#include "creatures/trait_table.h"
#include "engine/game_engine.h"
#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "game/save_game.h"
#include "gui/game_state.h"
#include "gui/hud_game.h"
#include "gui/mouse_cursor.h"
#include "gui/quick_bar.h"
#include "gui/quickbar_button.h"
#include "gui/screen_edges.h"

using vorrak::GUI::HudGame;
using vorrak::GUI::QuickBarButton;

namespace {

// Does nothing while no game is installed. The player may be null and is handed on as it is.
void open(HudGame::Screen screen) {
    if (HudGame* game = HudGame::getCurrent()) game->openScreen(screen, HudGame::currentPlayer());
}

}  // namespace

// The larger of slot and button decides how far the strip reaches up: a slot of 48 and a side of
// 64 on a screen 768 high give 768 - 64 = 704.
int vorrak::GUI::quickBarTop(int screenWidth, int screenHeight) {
    return screenHeight - std::max(vorrak::GUI::QuickBar::slotSizeFor(screenHeight), QuickBarButton::sideFor(screenWidth));
}

QuickbarButtons GameState::createQuickbarGUIComponents(bool closeFirst) {
    int const width = MouseCursor::getScreenWidth();
    int const height = MouseCursor::getScreenHeight();
    QuickbarButtons made;
    made.quickBar = std::make_shared<vorrak::GUI::QuickBar>();
    // The last argument makes y the top edge, so the bar's lower edge meets the bottom of the
    // screen.
    made.quickBar->centerOn(width / 2, height - made.quickBar->getHeight(), true);
    addComponent(made.quickBar);

    // Copies the flag, because the buttons call this long after the function has returned.
    auto closeThis = [this, closeFirst] {
        if (closeFirst) close();
    };
    struct Row {
        char const* icon;
        QuickBarButton::HotKey key;
        char const* tooltip;
        std::function<void()> action;
    };
    // Rows stand in the order of QuickbarButtons::Place. The same index picks the x in `xs` and
    // the slot in `made.buttons`, so a row that moves must move in all three.
    Row const rows[QuickbarButtons::COUNT] = {
        {"gui/gui_character.png", KeyAction::OPEN_INVENTORY, "[CHARACTER_SCREEN]",
         [closeThis] {
             closeThis();
             ResourceManager::playSound(SOUND_CLOTH);
             open(HudGame::Screen::CHARACTER_SHEET);
         }},
        {"gui/gui_map.png", KeyAction::OPEN_MAP, "[AUTO_MAP]",
         [closeThis] {
             closeThis();
             open(HudGame::Screen::AUTOMAP);
         }},
        {"gui/gui_spellbook.png", KeyAction::OPEN_SPELLBOOK, "[SCREEN_SPELLBOOK]",
         [closeThis] {
             auto const player = HudGame::currentPlayer();
             // Tested before closeThis, so a refused press leaves the current screen open and only
             // gives the error sound and, while a save game is current, a red log line.
             if (player && player->getTraitLevel(TraitID::NO_MAGIC) != 0) {
                 ResourceManager::playSound(SOUND_ERROR);
                 if (SaveGame* game = SaveGame::getCurrent())
                     game->addLogText(vorrak::graphics::Colour(255, 0, 0), traitDefinitions[TraitID::NO_MAGIC].getName());
                 return;
             }
             closeThis();
             ResourceManager::playSound(SOUND_PAGE_FLIP);
             open(HudGame::Screen::SPELL_BOOK);
         }},
        {"gui/gui_skills.png", KeyAction::OPEN_SKILLS, "[ACTIVATE_SKILL_SCREEN]",
         [closeThis] {
             closeThis();
             ResourceManager::playSound(SOUND_PAGE_FLIP);
             open(HudGame::Screen::SKILLS);
         }},
        {"gui/gui_questlog.png", KeyAction::OPEN_QUEST_LOG, "[QUEST_LOG_SCREEN]",
         [closeThis] {
             closeThis();
             ResourceManager::playSound(SOUND_PAGE_FLIP);
             open(HudGame::Screen::QUEST_LOG);
         }},
        {"gui/gui_options.png", SDL_Keycode(SDLK_ESCAPE), "[BUTTON_OPTIONS]",
         [] {
             // This action leaves closeThis out: even with closeFirst it does not take the current
             // screen off the stack itself.
             ResourceManager::playSound(SOUND_BUTTON);
             open(HudGame::Screen::INGAME_MENU);
         }},
    };
    int const side = QuickBarButton::sideFor(width);
    int const barX = made.quickBar->getX(), barRight = barX + made.quickBar->getWidth();
    // The first three buttons run outward to the left of the bar, the other three outward to the
    // right. With side 64 and a bar from 312 to 712, the places are 248, 184, 120, 712, 776 and
    // 840.
    int const xs[QuickbarButtons::COUNT] = {barX - side, barX - 2 * side, barX - 3 * side, barRight, barRight + side, barRight + 2 * side};
    for (size_t i = 0; i < QuickbarButtons::COUNT; ++i) {
        auto button = std::make_shared<QuickBarButton>(rows[i].icon, rows[i].key);
        button->setPosition(xs[i], height - side);
        button->setCallback(rows[i].action);
        button->setTooltipText(ResourceManager::getString(StringID(rows[i].tooltip)));
        addComponent(button);
        // The container and the result share each button, so the caller can reach it by its Place
        // without searching the components.
        made.buttons[i] = button;
    }
    return made;
}
