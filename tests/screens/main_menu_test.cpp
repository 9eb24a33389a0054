// The main menu and the player-count screen under the dummy video driver: the
// buttons' places, when Continue shows, the maze drawn behind the buttons, and a
// walk from the menu to the player count and back through the engine.
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../gui/gui_environment.h"
#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "engine/resource_manager.h"
#include "graphics/renderer.h"
#include "gui/button.h"
#include "gui/image.h"
#include "screen_driver.h"
#include "screens/main_menu_state.h"
#include "screens/select_number_of_players_screen.h"
#include "screens/trait_selection_screen.h"
#include "world/tile_kind.h"
#include "creatures/trait_table.h"
#include "world/tile_rules.h"

namespace bg = vorrak::level::tiles::bg;

using vorrak::GameStates::SelectNumberOfPlayersScreen;
using vorrak::testing::GuiEnvironment;

namespace {

constexpr char gameFolder[] = "0123456789abcdef0123456789ABCDEF";

void writeSaveFile(std::filesystem::path const& folder) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "vorrak.sav") << "VRKS";
}

TEST(MainMenu, ButtonsSitAtTheirComputedPlaces) {
    for (auto [w, h] : {std::pair{800, 600}, {1024, 768}}) {
        GuiEnvironment env(w, h);
        auto menu = std::make_shared<MainMenuState>();
        int const logoHeight = static_cast<int>(static_cast<float>(w) * 0.25f);
        int top = 20 + logoHeight;
        for (size_t i = 0; i < 6; ++i) {
            Button const& button = *menu->getButton(i);
            EXPECT_EQ(button.getX(), w / 2 - 100) << i;
            EXPECT_EQ(button.getY(), top) << w << " button " << i;
            EXPECT_EQ(button.getWidth(), 200);
            EXPECT_EQ(button.getHeight(), 50);
            top += 50 + h / 20 - 25;
        }
        // Without a last save Continue is hidden, and its place stays empty.
        EXPECT_FALSE(menu->getButton(0)->isVisible());
        auto const components = menu->getComponents();
        ASSERT_EQ(components.size(), 9u);
        auto const& logo = *components[0];
        EXPECT_EQ(logo.getWidth(), static_cast<int>(static_cast<float>(w) * 0.66f));
        EXPECT_EQ(logo.getX(), w / 2 - logo.getWidth() / 2);
        // The credits sit 10 above the bottom, the version 5 above them, both clear of the buttons.
        EXPECT_EQ(components[1]->getY() + components[1]->getHeight(), h - 10);
        EXPECT_EQ(components[2]->getY() + components[2]->getHeight(), components[1]->getY() - 5);
    }
}

// The day a "Mmm D YYYY" or "Mmm  D YYYY" date names; nullopt when it names none.
std::optional<std::chrono::sys_days> menuTestDay(std::string const& date) {
    static constexpr std::array<char const*, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char month[4] = {};
    int day = 0, year = 0;
    if (std::sscanf(date.c_str(), "%3s %d %d", month, &day, &year) != 3) return std::nullopt;
    auto const named = [&](char const* m) { return std::string(m) == month; };
    auto const found = std::find_if(months.begin(), months.end(), named);
    if (found == months.end()) return std::nullopt;
    auto const number = unsigned(found - months.begin() + 1);
    std::chrono::year_month_day const ymd{std::chrono::year(year), std::chrono::month(number),
                                          std::chrono::day(unsigned(day))};
    // One space before the day, as the line shows it.
    std::string const written = std::string(month) + " " + std::to_string(day) + " " + std::to_string(year);
    if (!ymd.ok() || date != written) return std::nullopt;
    return std::chrono::sys_days(ymd);
}

// The version line names the day the game was built, with one space before
// the day whether it has one digit or two (the compiler pads one-digit days).
TEST(MainMenu, TheVersionLineNamesTheBuildDay) {
    std::string const text = MainMenuState::versionText();
    size_t const from = text.find(" - "), to = text.find('\n');
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    auto const shown = menuTestDay(text.substr(from + 3, to - from - 3));
    ASSERT_TRUE(shown) << text;
    // This file was built within a day of the menu's.
    std::string thisBuild = __DATE__;
    if (thisBuild[4] == ' ') thisBuild.erase(4, 1);
    auto const built = menuTestDay(thisBuild);
    ASSERT_TRUE(built);
    EXPECT_LE(std::chrono::abs(*shown - *built).count(), 1) << text;
}

// The menu brings the title track back, whatever played before it (a game's).
TEST(MainMenu, ThePlayersComeBackToTheTitleTrack) {
    std::filesystem::path const music = std::filesystem::path(VORRAK_GAME_DIR) / "music";
    if (!std::filesystem::exists(music / "death.ogg")) GTEST_SKIP() << "the asset folder is not built";
    GuiEnvironment env(800, 600);
    if (Mix_QuerySpec(nullptr, nullptr, nullptr) == 0) GTEST_SKIP() << "no audio device";
    std::filesystem::create_directories(env.folder() / "music");
    for (char const* track : {"archonsoflight.ogg", "death.ogg"})
        std::filesystem::copy_file(music / track, env.folder() / "music" / track);
    ResourceManager::playMusic("death.ogg");
    ASSERT_EQ(Mix_PlayingMusic(), 1);
    Mix_HaltMusic();
    auto menu = std::make_shared<MainMenuState>();
    EXPECT_EQ(Mix_PlayingMusic(), 1);
}

TEST(MainMenu, ContinueShowsOnlyForTheSaveFileOfTheLastGame) {
    GuiEnvironment env;
    std::filesystem::path const saves = env.folder() / "saves";
    writeSaveFile(saves / gameFolder);
    std::filesystem::create_directories(saves / "fedcba9876543210fedcba9876543210");  // a folder without its file
    writeSaveFile(env.folder() / "elsewhere");

    struct Case {
        std::string lastSave;
        bool shown;
    };
    for (Case const& c : {Case{"", false}, Case{gameFolder, true}, Case{"fedcba9876543210fedcba9876543210", false},
                          Case{"00000000000000000000000000000000", false}, Case{"../elsewhere", false},
                          Case{"../saves/" + std::string(gameFolder), false}}) {
        gameEngine->preferences.lastSave = c.lastSave;
        auto menu = std::make_shared<MainMenuState>();
        EXPECT_EQ(menu->getButton(0)->isVisible(), c.shown) << c.lastSave;
    }
    EXPECT_EQ(MainMenuState::lastSaveFile(gameFolder), std::filesystem::current_path() / "saves" / gameFolder / "vorrak.sav");
    EXPECT_TRUE(MainMenuState::lastSaveFile("../elsewhere").empty());
}

// A save still queued when the menu is made counts once it is written.
TEST(MainMenu, ContinueWaitsForTheQueuedSaveOfTheLastGame) {
    GuiEnvironment env;
    gameEngine->preferences.lastSave = gameFolder;
    std::filesystem::path const file = env.folder() / "saves" / gameFolder / "vorrak.sav";
    std::filesystem::create_directories(file.parent_path());
    // Every worker of the pool waits until released, so the write stays queued.
    std::mutex gate;
    std::unique_lock closed(gate);
    for (size_t i = 0; i < gameEngine->threadPool.workerCount(); ++i) {
        gameEngine->threadPool.enqueue([&gate] { std::lock_guard pass(gate); });
    }
    gameEngine->recordWriter.write(file, "VRKS");
    std::shared_ptr<MainMenuState> menu;
    // Made under the frame lock, as on the game thread: the menu lets the lock
    // go only to wait for the disk, so the lock coming free while the menu is
    // not made yet shows it waiting, however slowly the machine got it there.
    std::atomic<bool> holding{false};
    std::atomic<bool> made{false};
    std::thread maker([&] {
        {
            std::lock_guard frame(vorrak::frameLock());
            holding = true;
            menu = std::make_shared<MainMenuState>();
            made = true;
        }
        SDL_TLSCleanup();  // SDL's error text of this thread (no music in the test folder)
    });
    auto const guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool freed = false;
    while (!freed && std::chrono::steady_clock::now() < guard) {
        if (holding && vorrak::frameLock().try_lock()) {
            freed = true;
            EXPECT_FALSE(made) << "the menu was made before the save was written";
            vorrak::frameLock().unlock();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    EXPECT_TRUE(freed) << "the menu never let the frame lock go";
    EXPECT_FALSE(std::filesystem::exists(file));
    closed.unlock();
    maker.join();
    EXPECT_TRUE(menu->getButton(0)->isVisible());
    menu.reset();
}

TEST(MainMenu, DrawsTheMazeBehindTheButtons) {
    GuiEnvironment env;
    // The maze's pictures; the kinds take their textures from this folder.
    TileKind::initializeTiles();
    vorrak::graphics::Colour const wall{160, 40, 40};
    vorrak::testing::writePicture(env.folder() / "graphics" / TileKind::backgroundKinds[bg::BRICKWALL].getSpritePath(), wall);
    vorrak::testing::writePicture(env.folder() / "graphics" / TileKind::backgroundKinds[bg::FLOOR_DIRT].getSpritePath(), {40, 160, 40});
    auto menu = std::make_shared<MainMenuState>();
    ASSERT_TRUE(vorrak::testing::eventually([&] { return menu->getBackground().getCell(0, 0).background == bg::BRICKWALL; }));
    env.frame([&](Renderer& renderer) {
        menu->render(renderer);
        menu->drawComponents(renderer);
    });
    SDL_Color const corner = env.pixel(3, 3);
    EXPECT_EQ(corner.r, wall.r);
    EXPECT_EQ(corner.g, wall.g);
    // The exit button's picture lies over the maze (white at brightness 200).
    Button const& exit = *menu->getButton(5);
    EXPECT_EQ(env.pixel(exit.getX() + 3, exit.getY() + 3).r, 200);
    env.keepScreenshot("main_menu.png");
}

class MenuWalk : public ::testing::Test {
protected:
    // The tile kinds hold textures of the asset folder they were built in.
    MenuWalk() {
        TileKind::initializeTiles();
        initializeTraits();
    }
    GuiEnvironment env;
};

TEST_F(MenuWalk, NewGameLeadsToThePlayerCountAndBackToANewMenu) {
    auto first = std::make_shared<MainMenuState>();
    std::weak_ptr<MainMenuState> firstHandle = first;
    Button const& newGame = *first->getButton(1);
    gameEngine->setState(std::move(first));
    vorrak::testing::InputThread input;

    std::shared_ptr<SelectNumberOfPlayersScreen> count;
    ASSERT_TRUE(vorrak::testing::clickUntil(newGame, [&] {
        count = std::dynamic_pointer_cast<SelectNumberOfPlayersScreen>(gameEngine->getCurrentState());
        return count != nullptr;
    }));
    // The menu left the stack and went, its worker joined, on the input thread.
    EXPECT_TRUE(vorrak::testing::eventually([&] { return firstHandle.expired(); }));

    // Four players at the top, one at the bottom, the rows evenly spaced with
    // each picture level with its button; Back 70 above the bottom edge, below all.
    int const centreX = 800 / 2 + 64;
    std::vector<int> centres;
    for (int players : {4, 3, 2, 1}) {
        Button const& button = *count->getCountButton(players);
        EXPECT_EQ(button.getX() + button.getWidth() / 2, centreX) << players;
        centres.push_back(button.getY() + button.getHeight() / 2);
    }
    // The rows 116 pixels apart from the first at 134.
    EXPECT_EQ(centres, (std::vector<int>{134, 134 + 116, 134 + 2 * 116, 134 + 3 * 116}));
    int const back = count->getBackButton()->getY();
    EXPECT_EQ(back, 530);
    int picturesBottom = 0;
    std::vector<std::pair<int, int>> pictureSizes;
    for (auto const& component : count->getComponents()) {
        if (!dynamic_cast<Image*>(component.get())) continue;
        pictureSizes.emplace_back(component->getWidth(), component->getHeight());
        EXPECT_EQ(component->getX() + component->getWidth() / 2, 800 / 2 - 196);
        int const middle = component->getY() + component->getHeight() / 2;
        EXPECT_NE(std::find(centres.begin(), centres.end(), middle), centres.end()) << "picture at " << component->getY();
        EXPECT_GE(component->getY(), picturesBottom) << "pictures apart";
        picturesBottom = component->getY() + component->getHeight();
    }
    EXPECT_LT(picturesBottom, back);
    // Four heroes, three, two, one: a picture of each count at its own size.
    EXPECT_EQ(pictureSizes, (std::vector<std::pair<int, int>>{{110, 100}, {110, 100}, {110, 64}, {64, 64}}));
    EXPECT_LT(count->getCountButton(1)->getY() + count->getCountButton(1)->getHeight(), back);

    // A count button opens the first player's trait selection; its Escape comes back here.
    vorrak::testing::settle();
    ASSERT_TRUE(vorrak::testing::clickUntil(*count->getCountButton(2), [&] {
        return std::dynamic_pointer_cast<TraitSelectionScreen>(gameEngine->getCurrentState()) != nullptr;
    }));
    vorrak::testing::settle();
    ASSERT_TRUE(vorrak::testing::pressUntil(SDLK_ESCAPE, [&] { return gameEngine->getCurrentState() == count; }));
    vorrak::testing::settle();

    // Escape presses Back; the emptied stack gets a new main menu.
    std::shared_ptr<MainMenuState> second;
    ASSERT_TRUE(vorrak::testing::pressUntil(SDLK_ESCAPE, [&] {
        second = std::dynamic_pointer_cast<MainMenuState>(gameEngine->getCurrentState());
        return second != nullptr;
    }));
    EXPECT_TRUE(firstHandle.expired());
    count.reset();
    second.reset();
}

TEST_F(MenuWalk, EscapeOnTheMenuEndsTheProgram) {
    gameEngine->setState(std::make_shared<MainMenuState>());
    vorrak::testing::InputThread input;
    EXPECT_TRUE(vorrak::testing::pressUntil(SDLK_ESCAPE, [] { return !gameEngine->isRunning(); }));
}

}  // namespace
