// A seeded run from the main menu to the victory screen, through the rules the
// game installs: the menus start the game, the hero enters the special rooms
// of every level it reaches and goes down by the exit, staff pieces come from
// their rooms as the running game's depth counters allow, and the seventh piece
// puts the victory screen on top. Its OK records the run in the Hall of fame and
// the won game's save folder goes. The test only keeps the hero alive (no
// monsters on its level, hit points, food and water topped up) and places it
// next to the room or on the tile it uses, as a player who walked there would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "creatures/monster.h"
#include "creatures/player.h"
#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "engine/random.h"
#include "game/highscore.h"
#include "game/record_writer.h"
#include "game/save_game.h"
#include "gui/button.h"
#include "gui/hud_game.h"
#include "screen_driver.h"
#include "screen_support.h"
#include "screens/character_generation_screen.h"
#include "screens/end_of_run_screen.h"
#include "screens/main_menu_state.h"
#include "screens/playing_state.h"
#include "screens/select_number_of_players_screen.h"
#include "screens/trait_selection_screen.h"
#include "world/direction.h"
#include "world/level.h"
#include "world/rooms.h"
#include "world/tile.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

namespace {

using vorrak::Creatures::Player;
using vorrak::GameStates::CharacterGenerationScreen;
using vorrak::GameStates::SelectNumberOfPlayersScreen;
using vorrak::GameStates::VictoryScreen;
using vorrak::testing::current;

// Sets the game seed for the test's lifetime.
struct ScopedSeed {
    explicit ScopedSeed(char const* seed) { setenv("VORRAK_TEST_SEED", seed, 1); }
    ~ScopedSeed() { unsetenv("VORRAK_TEST_SEED"); }
};

// The hero's level without monsters, and the hero whole, fed and ready to act.
void keepAlive(Player& hero) {
    Level* level = hero.getCurrentLevel();
    if (level) {
        std::vector<std::shared_ptr<vorrak::Creatures::Monster>> monsters;
        for (auto const& column : level->getMonsterGrid())
            for (auto const& monster : column)
                if (monster) monsters.push_back(monster);
        for (auto const& monster : monsters) level->removeMonster(*monster);
    }
    hero.setHitPoints(hero.getAttribute(AttributeID::MAX_HEALTH));
    hero.changeFood(2000);
    hero.changeWater(2000);
    hero.setEnergy(int16_t(hero.getAttribute(AttributeID::MAX_ENERGY)));
}

// Screens the level change opened over the play screen (a level's modifiers,
// a character sheet) are closed as the player would close them.
void backToThePlayScreen() {
    for (int i = 0; i < 8 && !current<PlayingState>() && !current<VictoryScreen>(); ++i) {
        auto top = gameEngine->getCurrentState();
        if (!top) break;
        gameEngine->removeState(top.get());
    }
}

// A free tile next to an unrevealed room and the step into the room; empty
// when every room left was tried.
std::optional<std::pair<Position2D<short>, Direction>> nextRoomEntry(Level& level,
                                                                      std::set<uint32_t> const& tried) {
    Position2D<short> const steps[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (short x = 1; x + 1 < level.getSize(); ++x)
        for (short y = 1; y + 1 < level.getSize(); ++y) {
            Tile const& room = level.getTileXY(x, y);
            if (room.background != bg::UNKNOWN_ROOM) continue;
            uint32_t const id = room.state | room.data1 << 8 | room.data2 << 16;
            if (tried.count(id)) continue;
            for (int d = 0; d < 4; ++d) {
                Position2D<short> const from{short(x - steps[d].x), short(y - steps[d].y)};
                Tile const& outside = level.getTile(from);
                if (outside.background == bg::UNKNOWN_ROOM || !outside.isWalkable() ||
                    outside.foreground != fg::EMPTY || !level.isUnoccupied(from.x, from.y))
                    continue;
                return std::pair{from, Direction(uint8_t(d))};
            }
        }
    return std::nullopt;
}

uint32_t roomIdAt(Level& level, Position2D<short> const& p) {
    Tile const& t = level.getTile(p);
    return t.state | t.data1 << 8 | t.data2 << 16;
}

std::optional<Position2D<short>> findForeground(Level& level, uint8_t kind) {
    for (short x = 0; x < level.getSize(); ++x)
        for (short y = 0; y < level.getSize(); ++y)
            if (level.getTileXY(x, y).foreground == kind) return Position2D<short>{x, y};
    return std::nullopt;
}

class VictoryRun : public vorrak::testing::RealAssetsTest {};

TEST_P(VictoryRun, ASeededRunFromTheMenuEndsOnTheVictoryScreen) {
    ScopedSeed seed("20261216");
    gameEngine->preferences.uploadHighscore = false;
    auto menu = std::make_shared<MainMenuState>();
    Button const& newGame = *menu->getButton(1);
    gameEngine->setState(std::move(menu));
    vorrak::testing::InputThread input;

    ASSERT_TRUE(vorrak::testing::clickUntil(newGame, [] { return current<SelectNumberOfPlayersScreen>() != nullptr; }));
    vorrak::testing::settle();
    auto count = current<SelectNumberOfPlayersScreen>();
    ASSERT_TRUE(vorrak::testing::clickUntil(*count->getCountButton(1), [] { return current<TraitSelectionScreen>() != nullptr; }));
    vorrak::testing::settle();
    {
        // The trait screen's dice draw from the global generator, whose state
        // the tests run before this one left behind. The run is planned for
        // the hero these dice give: another could be a veteran, whose sheet
        // opens over the play screen, or one that cannot reach the seventh piece.
        std::lock_guard frame(vorrak::frameLock());
        globalRandom.seed(1);
    }
    ASSERT_TRUE(vorrak::testing::pressUntil(SDLK_RETURN, [] { return current<CharacterGenerationScreen>() != nullptr; }));
    vorrak::testing::settle();
    ASSERT_TRUE(vorrak::testing::pressUntil(SDLK_RETURN, [] { return current<PlayingState>() != nullptr; }));
    vorrak::testing::settle();

    std::shared_ptr<Player> hero;
    std::filesystem::path folder;
    int piecesFound = 0;
    std::map<uint8_t, int> piecesByDepth;
    {
        std::lock_guard frame(vorrak::frameLock());
        SaveGame* game = SaveGame::getCurrent();
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->getSeed(), 20261216u);
        hero = std::dynamic_pointer_cast<Player>(game->getCurrentPlayer());
        ASSERT_TRUE(hero);
        game->toFile();
        folder = std::filesystem::current_path() / game->getSaveFolder();
    }
    auto& hud = *vorrak::GUI::HudGame::getCurrent();

    // Level by level: every room the hero can step into, a staff piece picked
    // up where one lies, then down by the exit.
    for (int levels = 0; levels < 150 && !current<VictoryScreen>(); ++levels) {
        std::lock_guard frame(vorrak::frameLock());
        backToThePlayScreen();
        if (current<VictoryScreen>()) break;
        Level* level = hero->getCurrentLevel();
        ASSERT_NE(level, nullptr);
        std::set<uint32_t> tried;
        while (auto entry = nextRoomEntry(*level, tried)) {
            keepAlive(*hero);
            Position2D<short> const room = entry->first + entry->second.getOffset();
            tried.insert(roomIdAt(*level, room));
            hero->setPosition(entry->first, level->getLevelId());
            hero->moveInDirection(entry->second);
            keepAlive(*hero);
            if (auto piece = findForeground(*level, fg::STAFF_PIECE)) {
                hero->setPosition(*piece, level->getLevelId());
                hud.activateTile(*hero);
                EXPECT_EQ(level->getTile(*piece).foreground, fg::EMPTY);
                ++piecesFound;
                ++piecesByDepth[level->getDepth()];
                if (current<VictoryScreen>()) break;
            }
        }
        if (current<VictoryScreen>()) break;
        keepAlive(*hero);
        uint16_t const before = hero->getLevelId();
        hero->setPosition(level->getExit(), level->getLevelId());
        hud.activateTile(*hero);
        ASSERT_NE(hero->getLevelId(), before) << "the exit of level " << before << " led nowhere";
        keepAlive(*hero);
    }

    std::shared_ptr<VictoryScreen> victory;
    std::string heroName;
    {
        std::lock_guard frame(vorrak::frameLock());
        victory = current<VictoryScreen>();
        ASSERT_TRUE(victory) << piecesFound << " staff pieces found down to depth "
                             << int(hero->getCurrentLevel()->getDepth());
        EXPECT_EQ(piecesFound, 7);
        EXPECT_EQ(hero->getQuestLog().getCounter(vorrak::QuestLog::STAFF_PIECES_FOUND), 7u);
        // The running game's counters spread the pieces: never two at one depth.
        for (auto const& [depth, pieces] : piecesByDepth) EXPECT_EQ(pieces, 1) << "depth " << int(depth);
        heroName = hero->getName();
    }
    show("victory_run");

    Button const& ok = victory->getOkButton();
    int const okX = ok.getX() + ok.getWidth() / 2, okY = ok.getY() + ok.getHeight() / 2;
    victory.reset();
    ASSERT_TRUE(vorrak::testing::clickAtUntil(okX, okY, [] { return current<MainMenuState>() != nullptr; }));
    input.stop();

    if (auto* writer = vorrak::serialization::RecordWriter::getActive()) writer->waitUntilIdle();
    EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
    auto const list = vorrak::highscore::loadHighscores();
    auto const won = std::find_if(list.begin(), list.end(), [&](vorrak::QuestLog const& run) {
        return run.getName() == heroName && run.getEndReason() == vorrak::testing::text("[VICTORY_SCREEN]");
    });
    EXPECT_NE(won, list.end()) << "the won run is not in the Hall of fame";
}

INSTANTIATE_TEST_SUITE_P(Sizes, VictoryRun, ::testing::Values(std::pair{1024, 768}, std::pair{1920, 1080}));

}  // namespace
