// The automap: its first zoom, panning with wrap and clamp, zoom limits, the
// compass, what it draws, and the path reveal with its schedule and its worker
// joined by the destructor, and a closed map's reveal ended before its game goes.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <utility>

#include "../gui/gui_environment.h"
#include "creatures/running_game_seam.h"
#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "game/save_game.h"
#include "gui/button.h"
#include "screen_driver.h"
#include "screen_support.h"
#include "screens/auto_map_state.h"
#include "screens/options_screen.h"
#include "screens/select_number_of_players_screen.h"
#include "support/test_creature.h"
#include "creatures/player.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

namespace bg = vorrak::level::tiles::bg;

using vorrak::GameStates::AutoMapState;
using vorrak::testing::GuiEnvironment;
using vorrak::testing::TestCreature;

namespace {

using vorrak::testing::Party;

class AutoMap : public ::testing::Test {
protected:
    AutoMap() {
        TileKind::initializeTiles();
        vorrak::testing::writePicture(
            env.folder() / "graphics" / TileKind::backgroundKinds[bg::FLOOR_DIRT].getSpritePath(), {40, 160, 40});
        TileKind::initializeTiles();
    }
    GuiEnvironment env{1024, 768};
    Party party;
};

TEST_F(AutoMap, OpensOnThePlayerWithCellsThatFitTheHeight) {
    vorrak::testing::writePicture(env.folder() / "graphics" / "gui" / "compass_rose.png", {20, 40, 230});
    party.add(5, 6);
    Level small(1, vorrak::dungeon::MAZEHOLD, 20, 1);
    Level large(1, vorrak::dungeon::MAZEHOLD, 40, 1);
    AutoMapState onSmall(small, false);
    AutoMapState onLarge(large, false);
    EXPECT_EQ(onSmall.getTileSize(), 768 / 20);
    EXPECT_EQ(onLarge.getTileSize(), 768 / 32);
    EXPECT_EQ(onSmall.getCenterX(), 5.0f);
    EXPECT_EQ(onSmall.getCenterY(), 6.0f);
    EXPECT_EQ(onSmall.getCompass().getWidth(), 768 / 7);
    EXPECT_EQ(onSmall.getCompass().getX(), 5);
    // The compass shows the compass rose, not a plain button's face.
    env.frame([&](Renderer& renderer) { onSmall.drawComponents(renderer); });
    auto const& compass = onSmall.getCompass();
    SDL_Color const shown = env.pixel(compass.getX() + compass.getWidth() / 2, compass.getY() + compass.getHeight() / 2);
    EXPECT_GT(shown.b, 150);
    EXPECT_LT(shown.r, 60);
}

// With no game running there is no one to centre on or to draw: the map opens
// on the level's corner and draws its cells alone.
TEST(AutoMapWithoutAGame, OpensOnTheCornerAndDrawsNoParty) {
    GuiEnvironment env{1024, 768};
    TileKind::initializeTiles();
    ASSERT_EQ(vorrak::Creatures::RunningGameSeam::getCurrent(), nullptr);
    Level level(1, vorrak::dungeon::MAZEHOLD, 20, 1);
    AutoMapState map(level, true);
    EXPECT_EQ(map.getCenterX(), 0.0f);
    EXPECT_EQ(map.getCenterY(), 0.0f);
    env.frame([&](Renderer& renderer) { map.render(renderer); });
}

TEST_F(AutoMap, PanningWrapsOrClampsAndZoomStaysInItsLimits) {
    party.add(3, 3);
    Level flat(1, vorrak::dungeon::MAZEHOLD, 30, 1);
    Level round(1, vorrak::dungeon::MAZEHOLD, 30, 1);
    round.setWrapping(true);
    AutoMapState onFlat(flat, false);
    AutoMapState onRound(round, false);
    std::lock_guard frame(vorrak::frameLock());
    for (AutoMapState* map : {&onFlat, &onRound}) {
        map->setCenter(0.5f, 0.5f);
        EXPECT_TRUE(map->handleKeyDown(SDLK_LEFT));
        EXPECT_TRUE(map->handleKeyDown(SDLK_w));
    }
    EXPECT_EQ(onFlat.getCenterX(), 0.0f);
    EXPECT_EQ(onFlat.getCenterY(), 0.0f);
    EXPECT_EQ(onRound.getCenterX(), 29.0f);
    EXPECT_EQ(onRound.getCenterY(), 29.0f);
    onRound.setCenter(30.0f, 30.0f);
    onRound.handleKeyDown(SDLK_RIGHT);
    EXPECT_EQ(onRound.getCenterX(), 0.0f);
    onRound.clampCenter();
    EXPECT_EQ(onRound.getCenterY(), 30.0f);  // exactly N stays

    onFlat.setTileSize(40);
    for (int i = 0; i < 8; ++i) onFlat.handleKeyDown(SDLK_KP_MINUS);
    EXPECT_EQ(onFlat.getTileSize(), 8);
    onFlat.setTileSize(250);
    onFlat.handleKeyDown(SDLK_KP_PLUS);
    EXPECT_EQ(onFlat.getTileSize(), 252);
    EXPECT_TRUE(onFlat.handleMouseWheel(-3));
    EXPECT_EQ(onFlat.getTileSize(), 252);
    onFlat.handleMouseWheel(2);
    EXPECT_EQ(onFlat.getTileSize(), 250);

    // A right click brings the clicked point to the middle.
    onFlat.setTileSize(32);
    onFlat.setCenter(10.0f, 10.0f);
    EXPECT_TRUE(onFlat.handleMouseButtonDown(SDL_BUTTON_RIGHT, 512 + 64, 384 - 32));
    EXPECT_EQ(onFlat.getCenterX(), 12.0f);
    EXPECT_EQ(onFlat.getCenterY(), 9.0f);
    // A left press on the compass starts no drag; the compass centres on the player.
    EXPECT_TRUE(onFlat.handleMouseButtonDown(SDL_BUTTON_LEFT, 10, 10));
    EXPECT_FALSE(onFlat.isDragging());
    EXPECT_EQ(onFlat.getCenterX(), 3.0f);
    EXPECT_TRUE(onFlat.handleMouseButtonDown(SDL_BUTTON_LEFT, 600, 600));
    EXPECT_TRUE(onFlat.isDragging());
}

TEST_F(AutoMap, DrawsExploredCellsAndThePartyOnThisLevelOnly) {
    auto hero = party.add(10, 10);
    party.add(11, 10, 2);  // on another level: never drawn
    Level level(1, vorrak::dungeon::MAZEHOLD, 20, 1);
    for (short x = 8; x <= 12; ++x) level.markExplored({x, 10}, true);
    AutoMapState map(level, false);
    int const t = map.getTileSize();
    env.frame([&](Renderer& renderer) { map.render(renderer); });
    // The hero stands in the middle; an explored cell beside it is lit; an unexplored one stays black.
    float const halfW = float(1024 / t) * 0.5f;
    float const halfH = float(768 / t) * 0.5f;
    auto cellX = [&](int x) { return int(std::lround((x - 10 + halfW) * t)) + t / 2; };
    auto cellY = [&](int y) { return int(std::lround((y - 10 + halfH) * t)) + t / 2; };
    EXPECT_EQ(env.pixel(cellX(10), cellY(10)).r, 250);
    EXPECT_EQ(env.pixel(cellX(9), cellY(10)).g, 160);
    EXPECT_EQ(env.pixel(cellX(9), cellY(12)).g, 0);
    EXPECT_EQ(env.pixel(cellX(11), cellY(10)).g, 160);  // the other level's hero is not drawn over it
    ASSERT_EQ(party.heroes[1]->sprites.size(), 0u);

    // Revealing everything draws every cell and leaves the explored values as they were.
    AutoMapState all(level, true);
    env.frame([&](Renderer& renderer) { all.render(renderer); });
    EXPECT_EQ(env.pixel(cellX(9), cellY(12)).g, 160);
    EXPECT_EQ(level.getExplored({9, 12}), 0);
    (void)hero;
}

// At every window size the options offer, a level taller than the map's first
// view is reachable whole: the movement keys pan to either far corner, whose
// cell is then drawn inside the window, and zoomed out as far as the keys go
// the whole level is in view at once.
class AutoMapEverySize : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    AutoMapEverySize() {
        TileKind::initializeTiles();
        vorrak::testing::writePicture(
            env.folder() / "graphics" / TileKind::backgroundKinds[bg::FLOOR_DIRT].getSpritePath(), {40, 160, 40});
        TileKind::initializeTiles();
    }
    GuiEnvironment env{GetParam().first, GetParam().second};
    Party party;
};

TEST_P(AutoMapEverySize, TheExploredLevelCanBeBroughtWholeIntoView) {
    auto const [w, h] = GetParam();
    if (env.renderer().getWidth() != w) GTEST_SKIP() << "a window this small draws at 800 x 600, a row of its own";
    short const n = 40;
    party.add(20, 30);
    Level level(1, vorrak::dungeon::MAZEHOLD, n, 1);
    for (short x = 0; x < n; ++x)
        for (short y = 0; y < n; ++y) {
            level.getTileXY(x, y).background = bg::FLOOR_DIRT;
            level.markExplored({x, y}, true);
        }
    AutoMapState map(level, false);
    ASSERT_LT(map.getTileSize() * n, h * 2) << "the level fits the first view: nothing to reach";
    auto press = [&](SDL_Keycode key, int times) {
        std::lock_guard frame(vorrak::frameLock());
        for (int i = 0; i < times; ++i) map.handleKeyDown(key);
    };
    // Whether the cell's middle is drawn, lit, inside the window.
    auto shown = [&](short x, short y) {
        int const t = map.getTileSize();
        float const halfW = float(w / t) * 0.5f, halfH = float(h / t) * 0.5f;
        int const px = int(std::lround((float(x) - map.getCenterX() + halfW) * float(t))) + t / 2;
        int const py = int(std::lround((float(y) - map.getCenterY() + halfH) * float(t))) + t / 2;
        return px >= 0 && py >= 0 && px < w && py < h && env.pixel(px, py).g == 160;
    };
    auto draw = [&] { env.frame([&](Renderer& renderer) { map.render(renderer); }); };
    press(SDLK_DOWN, n);
    press(SDLK_RIGHT, n);
    draw();
    EXPECT_TRUE(shown(n - 1, n - 1)) << "the bottom right corner out of reach";
    press(SDLK_UP, n);
    press(SDLK_LEFT, n);
    draw();
    EXPECT_TRUE(shown(0, 0)) << "the top left corner out of reach";
    press(SDLK_KP_MINUS, 64);
    press(SDLK_DOWN, n / 2);
    press(SDLK_RIGHT, n / 2);
    draw();
    for (auto const& [x, y] : {std::pair<short, short>{0, 0}, {short(n - 1), 0}, {0, short(n - 1)}, {short(n - 1), short(n - 1)}})
        EXPECT_TRUE(shown(x, y)) << "zoomed out, the cell " << x << "," << y << " stays out of view";
}

INSTANTIATE_TEST_SUITE_P(OfferedSizes, AutoMapEverySize, ::testing::ValuesIn(OptionsScreen::resolutionChoices({})));

TEST(AutoMapReveal, PausesShortenTowardsTheEnd) {
    EXPECT_EQ(AutoMapState::pauseAfter(299), 50);
    EXPECT_EQ(AutoMapState::pauseAfter(200), 50);
    EXPECT_EQ(AutoMapState::pauseAfter(199), 51);
    EXPECT_EQ(AutoMapState::pauseAfter(0), 250);
}

TEST_F(AutoMap, ClosingDuringTheRevealStillRevealsTheWholePath) {
    party.add(2, 2);
    Level level(1, vorrak::dungeon::MAZEHOLD, 30, 1);
    std::vector<Position2D<short>> path;
    for (short x = 2; x < 28; ++x) path.push_back({x, 15});
    level.markExplored({2, 15}, true);  // already known: skipped at once
    {
        auto map = std::make_shared<AutoMapState>(level, false);
        map->showPath(path);
        ASSERT_TRUE(vorrak::testing::eventually([&] { return level.getExplored({4, 15}) == 255; }));
        EXPECT_FALSE(map->isRevealDone());
        // The view follows the newest cell.
        EXPECT_TRUE(vorrak::testing::eventually([&] { return map->getCenterY() == 15.0f; }));
        std::lock_guard frame(vorrak::frameLock());  // destroyed on the game thread, under the frame lock
        map.reset();
    }
    for (auto const& cell : path) EXPECT_EQ(level.getExplored(cell), 255) << cell.x;
    EXPECT_GE(level.getExplored({27, 16}), 128);
    EXPECT_GE(level.getExplored({20, 14}), 128);
}

// A closed map may live on in a handle (the retired list, a pending event)
// after the game that owns its level has gone: leaving the stack ends the
// reveal there and then, the whole path shown, not when the last handle goes.
TEST_F(AutoMap, LeavingTheStackEndsTheRevealWhileAHandleLives) {
    party.add(2, 2);
    Level level(1, vorrak::dungeon::MAZEHOLD, 30, 1);
    std::vector<Position2D<short>> path;
    for (short x = 2; x < 28; ++x) path.push_back({x, 15});
    auto map = std::make_shared<AutoMapState>(level, false);
    map->showPath(path);
    std::lock_guard frame(vorrak::frameLock());
    gameEngine->pushState(map);
    gameEngine->removeState(map.get());
    EXPECT_FALSE(map->isRevealDone()) << "still on its way while retired";
    gameEngine->releaseRetired();
    EXPECT_TRUE(map->isRevealDone());
    for (auto const& cell : path) EXPECT_EQ(level.getExplored(cell), 255) << cell.x;
}

// The game thread may close the map and end the game in one pass, before it
// lets the retired screens go (the in-game menu's "Main menu", then Continue or
// a new game): the running game's end stops the closed map's reveal first, or
// its worker would go on writing to a level that is gone. The frame lock is
// held throughout, as in one pass, so the worker reveals nothing meanwhile
// unless the game's end lets it finish.
TEST(AutoMapOfARunningGame, TheEndOfTheGameEndsTheRevealOfAClosedMap) {
    GuiEnvironment env{1024, 768};
    auto hero = vorrak::testing::startRunningGame({vorrak::testing::newHero("Ann")});
    ASSERT_TRUE(hero);
    Level* level = hero->getCurrentLevel();
    ASSERT_TRUE(level);
    std::vector<Position2D<short>> path;
    for (short x = 1; x + 1 < level->getSize(); ++x) path.push_back({x, short(level->getSize() / 2)});
    std::lock_guard frame(vorrak::frameLock());
    auto map = std::make_shared<AutoMapState>(*level, false);
    map->showPath(path);
    gameEngine->pushState(map);
    map->close();
    gameEngine->setState(std::make_shared<vorrak::GameStates::SelectNumberOfPlayersScreen>());
    ASSERT_FALSE(map->isRevealDone()) << "the worker waits for the frame lock";
    SaveGame::setCurrent(nullptr);
    EXPECT_TRUE(map->isRevealDone()) << "the reveal ended before its level went";
    vorrak::testing::releaseRunningGame();
}

}  // namespace
