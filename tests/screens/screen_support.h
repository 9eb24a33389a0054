// What the screen tests share besides driving events (screen_driver.h): the
// game's tables, a real game started as the character generation starts it,
// a window of a given size with the built game assets whose frames are
// checked and kept as PNG files, and finding the parts of a screen.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "creatures/player.h"
#include "creatures/running_game_seam.h"
#include "engine/game_engine.h"
#include "game/presentation.h"
#include "gui/component_container.h"
#include "gui/game_state.h"
#include "screens/new_hero.h"
#include "support/running_game_stand_in.h"
#include "support/test_creature.h"
#include "support/test_support.h"

namespace vorrak::testing {

template <typename Screen>
std::shared_ptr<Screen> current() {
    return std::dynamic_pointer_cast<Screen>(gameEngine->getCurrentState());
}

// The English text of a key.
std::string const& text(char const* key);

// Every table a running game reads: attributes, traits, tiles, spells, items, monsters.
void initializeGameTables();

// A hero for a new game, as the character generation hands it over.
vorrak::screens::NewHero newHero(std::string name, std::vector<TraitID::Enum> const& traits = {}, bool female = false);

// Starts a game of these heroes on the first level, as the character
// generation does; the hero whose turn it is, or null when no game started or
// the play screen is not the current one.
std::shared_ptr<vorrak::Creatures::Player> startRunningGame(vorrak::screens::HeroesMade const& heroes);

// Lets go of what a running game installed (the game, the HUD, the hooks, the
// merchants, the tile world); the play screen, which holds the game, must have
// gone before.
void releaseRunningGame();

// Ends a running game as the tests do between cases: the player-count screen
// replaces the play screen, then the game is let go.
void endRunningGame();

// Draws the screen as the engine does (two frames first: the first one loads
// what it draws), fails when not more than one pixel in `fraction` is lit
// and, when asked, when a component reaches past the window; with
// VORRAK_SCREENSHOT_DIR set the frame is kept as "<name>_<w>x<h>.png".
void checkAndKeepFrame(std::shared_ptr<GameState> const& screen, std::string const& name, size_t fraction,
                       bool componentsInsideWindow = false);

// A real window of the size the test is run with, the game's built pictures,
// sounds and texts, and all game tables; skipped when the asset folder is not
// built. A running game started in the test is let go afterwards.
class RealAssetsTest : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    // A file of the built asset folder that must exist.
    explicit RealAssetsTest(char const* probe = "graphics/deathscreen.png") : probe(probe) {}
    void SetUp() override;
    void TearDown() override;

    // Checks and keeps the frame of the current screen.
    void show(std::string const& name, size_t fraction = 200, bool componentsInsideWindow = false) {
        checkAndKeepFrame(gameEngine->getCurrentState(), name, fraction, componentsInsideWindow);
    }

    TempDir home;
    std::filesystem::path previous;
    vorrak::ScopedQuietPresentation quiet;

private:
    char const* probe;
};

// A party of test creatures standing in for the running game's heroes while it lives.
struct Party : RunningGameStandIn {
    // A hero of 10 hit points at the place on the level, drawn in magenta.
    std::shared_ptr<TestCreature> add(short x, short y, uint16_t level = 1) {
        auto hero = std::make_shared<TestCreature>();
        hero->hitPoints = 10;
        hero->levelId = level;
        hero->position = {x, y};
        hero->spriteColour = vorrak::graphics::Colour(250, 0, 250);
        heroes.push_back(hero);
        return hero;
    }
    // The heroes stay test creatures, so a test can read what they drew.
    std::vector<std::shared_ptr<vorrak::Creatures::Creature>> getPlayableCharacters() const override {
        return {heroes.begin(), heroes.end()};
    }
    std::vector<std::shared_ptr<TestCreature>> heroes;
};

class GuiEnvironment;

// The place, frame included, of the hover tooltip the component opens with the
// pointer on its centre.
SDL_Rect tooltipPlace(GuiEnvironment& env, std::shared_ptr<GUIComponent> const& component);

// Opens the tooltip of every visible component with tooltip text (the rows of
// lists included) and fails each one that leaves the screen, reaches under the
// quick bar or covers its component, frame included. Returns how many it opened.
int checkTooltipPlaces(GuiEnvironment& env, ComponentContainer const& screen);

// Every component of the screen, the rows of its lists included, in order.
std::vector<std::shared_ptr<GUIComponent>> allComponents(ComponentContainer const& screen);

// The texts of the screen's labels, those in its lists included.
std::vector<std::string> labelTexts(ComponentContainer const& screen);

// Whether one of the screen's labels shows exactly this text.
bool shows(ComponentContainer const& screen, std::string const& wanted);

// How many components of the type the screen has, those in its lists included.
template <typename Widget>
size_t countOf(ComponentContainer const& screen) {
    auto const all = allComponents(screen);
    return size_t(std::count_if(all.begin(), all.end(), [](auto const& c) { return dynamic_cast<Widget const*>(c.get()); }));
}

// The screen's own components of the type, in order (not those inside lists).
template <typename Part>
std::vector<std::shared_ptr<Part>> partsOf(ComponentContainer const& container) {
    std::vector<std::shared_ptr<Part>> found;
    for (auto const& component : container.getComponents())
        if (auto part = std::dynamic_pointer_cast<Part>(component)) found.push_back(part);
    return found;
}

}  // namespace vorrak::testing
