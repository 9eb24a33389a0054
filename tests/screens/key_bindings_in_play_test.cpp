// A key bound on the key bindings screen works on the play screen at once: no
// restart, no reload of the game. Hints and the game menu over the play screen,
// which saves the game before it leaves it.
#include <gtest/gtest.h>

#include <filesystem>

#include "../gui/gui_environment.h"
#include "ability/spell_profile.h"
#include "creatures/attribute_table.h"
#include "creatures/monster_profile.h"
#include "creatures/trait_table.h"
#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "game/hint_id.h"
#include "game/presentation.h"
#include "game/record_writer.h"
#include "game/running_game_hooks.h"
#include "game/save_game.h"
#include "gui/check_box.h"
#include "gui/hint_box.h"
#include "gui/hud_game.h"
#include "gui/key_map_component.h"
#include "items/item_hero.h"
#include "items/item_kinds.h"
#include "screen_driver.h"
#include "screen_support.h"
#include "screens/auto_map_state.h"
#include "screens/controls_settings.h"
#include "screens/ingame_menu.h"
#include "screens/main_menu_state.h"
#include "screens/new_hero.h"
#include "screens/playing_state.h"
#include "screens/screen_links.h"
#include "screens/select_number_of_players_screen.h"
#include "world/tile_kind.h"
#include "world/tile_world.h"

namespace {

using vorrak::testing::current;

TEST(KeyBindingsInPlay, ANewKeyOpensTheMapOnThePlayScreen) {
    vorrak::testing::GuiEnvironment env(1024, 768);
    vorrak::ScopedQuietPresentation quiet;
    vorrak::testing::initializeGameTables();
    ASSERT_TRUE(vorrak::testing::startRunningGame({vorrak::testing::newHero("Ann")}));
    Preferences& prefs = gameEngine->preferences;
    ASSERT_FALSE(prefs.getKeyAction(SDLK_l).has_value());

    auto controls = std::make_shared<vorrak::GameStates::ControlsSettings>();
    gameEngine->pushState(controls);
    {
        vorrak::testing::InputThread input;
        auto const& row = *controls->getRows()[KeyAction::OPEN_MAP];
        ASSERT_TRUE(vorrak::testing::clickUntil(row, [&] { return row.isCapturing(); }));
        ASSERT_TRUE(vorrak::testing::pressUntil(SDLK_l, [&] { return prefs.getKeyAction(SDLK_l) == KeyAction::OPEN_MAP; }));
        ASSERT_TRUE(vorrak::testing::pressUntil(SDLK_ESCAPE, [] { return current<PlayingState>() != nullptr; }));
        vorrak::testing::settle();
        EXPECT_TRUE(vorrak::testing::pressUntil(SDLK_l, [] {
            return current<vorrak::GameStates::AutoMapState>() != nullptr;
        }));
        input.stop();
    }
    controls.reset();
    vorrak::testing::endRunningGame();
}

// Escape closes a hint on show first, as the README says, and opens the game
// menu only with the next press; both arrive as instant taps.
TEST(KeyBindingsInPlay, EscapeClosesAShownHintBeforeOpeningTheGameMenu) {
    vorrak::testing::GuiEnvironment env(1024, 768);
    vorrak::ScopedQuietPresentation quiet;
    vorrak::testing::initializeGameTables();
    gameEngine->preferences.enableGameHints = true;
    ASSERT_TRUE(vorrak::testing::startRunningGame({vorrak::testing::newHero("Ann")}));
    auto play = current<PlayingState>();
    ASSERT_TRUE(play);
    {
        std::lock_guard frame(vorrak::frameLock());
        vorrak::Creatures::RunningGameSeam::getCurrent()->triggerHint(vorrak::HintID::PIT_TRAP);
    }
    gameEngine->renderFrame();  // the hint box opens the hint when it draws
    ASSERT_FALSE(play->getHintBox().isClosed());
    {
        vorrak::testing::InputThread input;
        vorrak::testing::settle();
        vorrak::testing::tap(SDLK_ESCAPE);
        EXPECT_TRUE(vorrak::testing::eventually([&] { return play->getHintBox().isClosed(); }, 3000));
        vorrak::testing::settle();
        EXPECT_EQ(current<PlayingState>(), play) << "the first Escape opened the game menu";
        vorrak::testing::tap(SDLK_ESCAPE);
        EXPECT_TRUE(vorrak::testing::eventually([] { return current<vorrak::GameStates::IngameMenu>() != nullptr; }, 3000));
        input.stop();
    }
    play.reset();
    vorrak::testing::endRunningGame();
}

// Unticking "Show hints" in a hint on show turns hints off: the next one is
// neither recorded nor shown.
TEST(KeyBindingsInPlay, UntickingShowHintsInAHintTurnsHintsOff) {
    vorrak::testing::GuiEnvironment env(1024, 768);
    vorrak::ScopedQuietPresentation quiet;
    vorrak::testing::initializeGameTables();
    Preferences& prefs = gameEngine->preferences;
    prefs.enableGameHints = true;
    ASSERT_TRUE(vorrak::testing::startRunningGame({vorrak::testing::newHero("Ann")}));
    auto play = current<PlayingState>();
    ASSERT_TRUE(play);
    auto trigger = [](uint8_t hint) {
        std::lock_guard frame(vorrak::frameLock());
        vorrak::Creatures::RunningGameSeam::getCurrent()->triggerHint(hint);
    };
    trigger(vorrak::HintID::PIT_TRAP);
    gameEngine->renderFrame();  // the hint box opens the hint when it draws
    ASSERT_FALSE(play->getHintBox().isClosed());
    {
        vorrak::testing::InputThread input;
        vorrak::testing::settle();
        EXPECT_TRUE(vorrak::testing::clickUntil(play->getHintBox().getCheckBox(), [&] { return !prefs.enableGameHints; }));
        vorrak::testing::tap(SDLK_ESCAPE);
        EXPECT_TRUE(vorrak::testing::eventually([&] { return play->getHintBox().isClosed(); }, 3000));
        input.stop();
    }
    trigger(vorrak::HintID::STAIRS_DOWN);
    EXPECT_EQ(SaveGame::getCurrent()->getTriggeredHints().count(vorrak::HintID::STAIRS_DOWN), 0u);
    gameEngine->renderFrame();
    EXPECT_TRUE(play->getHintBox().isClosed()) << "no hint opens while hints are off";
    play.reset();
    vorrak::testing::endRunningGame();
    prefs.enableGameHints = true;
}

// The game menu's Main menu saves the game as it stands before it drops the
// stack for a new main menu; Save and exit saves it before the program ends.
TEST(KeyBindingsInPlay, TheGameMenuSavesBeforeItLeavesTheGame) {
    for (size_t const button : {size_t(2), size_t(3)}) {
        SCOPED_TRACE(button == 2 ? "Main menu" : "Save and exit");
        vorrak::testing::GuiEnvironment env(1024, 768);
        vorrak::ScopedQuietPresentation quiet;
        vorrak::testing::initializeGameTables();
        ASSERT_TRUE(vorrak::testing::startRunningGame({vorrak::testing::newHero("Ann")}));
        std::filesystem::path const file = std::filesystem::path(SaveGame::getCurrent()->getSaveFolder()) / "vorrak.sav";
        auto* writer = vorrak::serialization::RecordWriter::getActive();
        ASSERT_NE(writer, nullptr);
        writer->waitForPath(file);
        std::filesystem::remove(file);
        auto menu = std::make_shared<vorrak::GameStates::IngameMenu>(gameEngine->getCurrentState());
        gameEngine->pushState(menu);
        {
            vorrak::testing::InputThread input;
            vorrak::testing::settle();
            ASSERT_TRUE(vorrak::testing::clickUntil(menu->getButton(button), [&] {
                return button == 2 ? current<MainMenuState>() != nullptr : !gameEngine->isRunning();
            }));
            input.stop();
        }
        writer->waitForPath(file);
        EXPECT_TRUE(std::filesystem::exists(file));
        menu.reset();
        vorrak::testing::endRunningGame();
    }
}

}  // namespace
