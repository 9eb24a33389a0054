// The load game screen and the in-game menu under the dummy video driver, driven
// through the engine's input thread as a player would.
#include <gtest/gtest.h>

#include <SDL.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "../gui/gui_environment.h"
#include "engine/game_engine.h"
#include "game/save_game_header.h"
#include "game/serialization.h"
#include "graphics/renderer.h"
#include "gui/button.h"
#include "gui/label.h"
#include "gui/scrollable_component_list.h"
#include "platform/message_box.h"
#include "screen_driver.h"
#include "screen_support.h"
#include "screens/ingame_menu.h"
#include "screens/high_score_screen.h"
#include "screens/load_game_screen.h"
#include "screens/main_menu_state.h"
#include "screens/options_screen.h"
#include "support/test_support.h"
#include "world/tile_kind.h"

using vorrak::GameStates::IngameMenu;
using vorrak::GameStates::LoadGameScreen;
using vorrak::testing::GuiEnvironment;
namespace fs = std::filesystem;

namespace {

using vorrak::testing::pressOnce;

// A save folder named by its identifier (all bytes `mark`) whose header reads as valid.
fs::path writeSave(std::string const& playerName, uint8_t mark) {
    std::array<uint8_t, 16> bytes;
    bytes.fill(mark);
    vorrak::UUID const id(bytes);
    fs::path const folder = fs::path("saves") / id.toString();
    fs::create_directories(folder);
    vorrak::QuestLog run;
    run.setName(playerName);
    run.setCounter(vorrak::QuestLog::DEEPEST_DUNGEON_LEVEL, 4);
    vorrak::savegame::SaveGameHeader const header(folder, id, {&run});
    {
        vorrak::serialization::FileOutputStream out(folder / "vorrak.sav");
        out.writeSerializable(header);
    }
    gameEngine->recordWriter.waitUntilIdle();
    return folder;
}

struct MessageBoxes {
    MessageBoxes() {
        vorrak::platform::testing::setSimpleBoxHandler(
            [this](Uint32 flags, std::string const& title, std::string const& text, SDL_Window* parent) {
                std::lock_guard lock(mutex);
                shown.push_back({flags, title, text, parent});
                return showable.load();
            });
    }
    ~MessageBoxes() { vorrak::platform::testing::setSimpleBoxHandler(nullptr); }
    struct Box {
        Uint32 flags;
        std::string title, text;
        SDL_Window* parent;
    };
    // False: the system cannot show a box (no desktop helper), as SDL then reports.
    std::atomic<bool> showable{true};
    std::vector<Box> boxes() {
        std::lock_guard lock(mutex);
        return shown;
    }
    std::mutex mutex;
    std::vector<Box> shown;
};

class Screens : public ::testing::Test {
protected:
    Screens() { TileKind::initializeTiles(); }
    GuiEnvironment env{1024, 768};
};

TEST_F(Screens, LoadListsTheSaveFoldersAndRefusesACorruptGame) {
    fs::path const good = writeSave("Ilse", 0x11);
    fs::path const corrupt = writeSave("Orm", 0x22);  // its header is fine, its body will not read
    fs::create_directories("saves/0000000000000000000000000000dead");  // no game file in it
    fs::path const stranger = "saves/ffffffffffffffffffffffffffffffff";
    fs::create_directories(stranger);
    std::ofstream(stranger / "vorrak.sav") << "NOPE";  // bad magic: listed, never loadable
    std::ofstream("saves/index.data") << "not a folder";

    vorrak::testing::LogCapture log;
    std::mutex loadsMutex;
    std::vector<fs::path> loads;
    auto screen = std::make_shared<LoadGameScreen>([&](fs::path const& folder) {
        std::lock_guard lock(loadsMutex);
        loads.push_back(folder);
        return folder != corrupt;
    });
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Save saves/0000000000000000000000000000dead is missing vorrak.sav"));
    EXPECT_FALSE(log.contains(LogLevel::WARNING, "Save saves/index.data is missing vorrak.sav")) << "a file is no save";
    ASSERT_EQ(screen->getHeaders().size(), 3u);
    ASSERT_EQ(screen->getList().getItemCount(), 3u);
    EXPECT_FALSE(screen->getLoadButton().isVisible());
    EXPECT_EQ(screen->getList().getWidth(), int(1024 * 0.33f));
    // Load at the right and Back at the left, both 250 x 50 under the list.
    int const underList = screen->getList().getY() + screen->getList().getHeight();
    for (auto const& [button, x] : {std::pair<Button*, int>{&screen->getLoadButton(), 1024 - 250 - 20},
                                    std::pair<Button*, int>{&screen->getBackButton(), 20}}) {
        EXPECT_EQ(std::tuple(button->getX(), button->getY(), button->getWidth(), button->getHeight()),
                  std::tuple(x, underList, 250, 50));
    }

    auto entryFor = [&](fs::path const& folder) -> Button* {
        auto const& headers = screen->getHeaders();
        auto const items = screen->getList().getComponents();
        for (size_t i = 0; i < headers.size(); ++i)
            if (headers[i].getFolder() == folder) return dynamic_cast<Button*>(items.at(i).get());
        return nullptr;
    };
    Button* goodEntry = entryFor(good);
    Button* corruptEntry = entryFor(corrupt);
    Button* strangerEntry = entryFor(stranger);
    ASSERT_TRUE(goodEntry && corruptEntry && strangerEntry);
    EXPECT_EQ(strangerEntry->getText(), "???");

    gameEngine->setState(std::make_shared<MainMenuState>());
    gameEngine->pushState(screen);
    vorrak::testing::InputThread input;
    MessageBoxes boxes;

    // Hovering the bad-magic save shows Load, disabled; Escape then does nothing.
    vorrak::testing::moveTo(strangerEntry->getX() + 5, strangerEntry->getY() + 5);
    ASSERT_TRUE(vorrak::testing::eventually([&] { return screen->getLoadButton().isVisible(); }));
    EXPECT_FALSE(screen->getLoadButton().isEnabled());
    pressOnce(SDLK_ESCAPE);

    // The corrupt game: its message, and the screen stays with its selection.
    vorrak::testing::moveTo(corruptEntry->getX() + 5, corruptEntry->getY() + 5);
    ASSERT_TRUE(vorrak::testing::eventually([&] { return screen->getLoadButton().isEnabled(); }));
    ASSERT_TRUE(vorrak::testing::pressUntil(SDLK_ESCAPE, [&] { return !boxes.boxes().empty(); }));
    auto const shown = boxes.boxes();
    EXPECT_EQ(shown[0].parent, gameEngine->getRenderer()->getWindow()) << "over the game's window";
    EXPECT_NE(shown[0].parent, nullptr);
    EXPECT_EQ(shown[0].flags, Uint32(SDL_MESSAGEBOX_WARNING));
    EXPECT_EQ(shown[0].title, "Load game failed");
    EXPECT_EQ(shown[0].text, "Save file is incompatible or corrupt.");
    EXPECT_EQ(gameEngine->getCurrentState(), screen);
    EXPECT_EQ(screen->getSelectedHeader()->getFolder(), corrupt);

    // The good one loads on a click of Load.
    vorrak::testing::moveTo(goodEntry->getX() + 5, goodEntry->getY() + 5);
    ASSERT_TRUE(vorrak::testing::eventually([&] { return screen->getSelectedHeader()->getFolder() == good; }));
    ASSERT_TRUE(vorrak::testing::clickUntil(screen->getLoadButton(), [&] {
        std::lock_guard lock(loadsMutex);
        return !loads.empty() && loads.back() == good;
    }));
    std::lock_guard lock(loadsMutex);
    EXPECT_EQ(std::count(loads.begin(), loads.end(), stranger), 0);
    EXPECT_EQ(boxes.boxes().size(), 1u);
}

TEST_F(Screens, TheMainMenuOpensHighscoresAndLoadGameAndGetsThemBack) {
    auto menu = std::make_shared<MainMenuState>();
    Button const& load = *menu->getButton(2);
    Button const& highscores = *menu->getButton(3);
    gameEngine->setState(menu);
    vorrak::testing::InputThread input;

    std::shared_ptr<vorrak::GameStates::HighScoreScreen> scores;
    ASSERT_TRUE(vorrak::testing::clickUntil(highscores, [&] {
        scores = std::dynamic_pointer_cast<vorrak::GameStates::HighScoreScreen>(gameEngine->getCurrentState());
        return scores != nullptr;
    }));
    vorrak::testing::settle();
    ASSERT_TRUE(vorrak::testing::pressUntil(SDLK_ESCAPE, [&] { return gameEngine->getCurrentState() == menu; }));
    scores.reset();
    vorrak::testing::settle();

    std::shared_ptr<LoadGameScreen> loading;
    ASSERT_TRUE(vorrak::testing::clickUntil(load, [&] {
        loading = std::dynamic_pointer_cast<LoadGameScreen>(gameEngine->getCurrentState());
        return loading != nullptr;
    }));
    vorrak::testing::settle();
    // Nothing picked: Escape does nothing; Back returns.
    pressOnce(SDLK_ESCAPE);
    EXPECT_EQ(gameEngine->getCurrentState(), loading);
    ASSERT_TRUE(vorrak::testing::clickUntil(loading->getBackButton(), [&] { return gameEngine->getCurrentState() == menu; }));
    loading.reset();
    menu.reset();
}

TEST_F(Screens, NoSavesFolderListsNothing) {
    auto screen = std::make_shared<LoadGameScreen>([](fs::path const&) { return true; });
    EXPECT_EQ(screen->getList().getItemCount(), 0u);
    // A plain file named "saves" is no folder either.
    std::ofstream("saves") << "x";
    auto again = std::make_shared<LoadGameScreen>([](fs::path const&) { return true; });
    EXPECT_EQ(again->getList().getItemCount(), 0u);

    // A folder that cannot be opened (here for want of a free file handle, as
    // the tests may run with every permission) lists nothing and says why.
    fs::remove("saves");
    writeSave("Ilse", 0x11);
    vorrak::testing::LogCapture log;
    std::shared_ptr<LoadGameScreen> unopened;
    ASSERT_TRUE(vorrak::testing::withNoFreeFileHandle(
        [&] { unopened = std::make_shared<LoadGameScreen>([](fs::path const&) { return true; }); }));
    EXPECT_EQ(unopened->getList().getItemCount(), 0u);
    EXPECT_TRUE(log.contains(LogLevel::WARNING,
                             "Unable to list saves: " + std::make_error_code(std::errc::too_many_files_open).message()));
}

TEST_F(Screens, InGameMenuPausesOverTheScreenBeneath) {
    auto beneath = std::make_shared<MainMenuState>();
    auto menu = std::make_shared<IngameMenu>(beneath);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(menu->getButton(i).getY(), 200 + int(i) * 70);
        EXPECT_EQ(menu->getButton(i).getX(), 1024 / 2 - 150);
    }
    gameEngine->setState(beneath);
    gameEngine->pushState(menu);
    Button& options = menu->getButton(1);
    Button& mainMenu = menu->getButton(2);
    std::weak_ptr<IngameMenu> handle = menu;

    // The veil: the screen beneath drawn dark, the menu's buttons bright on top.
    Button const& exitBeneath = *beneath->getButton(5);
    int const bx = exitBeneath.getX() + 3;
    int const by = exitBeneath.getY() + 3;
    env.frame([&](Renderer& renderer) {
        beneath->render(renderer);
        beneath->drawComponents(renderer);
    });
    int const plain = env.pixel(bx, by).r;
    env.frame([&](Renderer& renderer) {
        menu->render(renderer);
        menu->drawComponents(renderer);
    });
    EXPECT_GT(plain, 150);
    EXPECT_LT(env.pixel(bx, by).r, plain / 3);
    EXPECT_EQ(env.pixel(mainMenu.getX() + 3, mainMenu.getY() + 3).r, 200);

    vorrak::testing::InputThread input;
    // Options, then its Back, returns to the menu.
    std::shared_ptr<OptionsScreen> shownOptions;
    ASSERT_TRUE(vorrak::testing::clickUntil(options, [&] {
        shownOptions = std::dynamic_pointer_cast<OptionsScreen>(gameEngine->getCurrentState());
        return shownOptions != nullptr;
    }));
    vorrak::testing::settle();
    shownOptions.reset();
    ASSERT_TRUE(vorrak::testing::pressUntil(SDLK_ESCAPE, [&] { return gameEngine->getCurrentState() == menu; }));
    vorrak::testing::settle();
    // Escape continues: the screen beneath is current again.
    ASSERT_TRUE(vorrak::testing::pressUntil(SDLK_ESCAPE, [&] { return gameEngine->getCurrentState() == beneath; }));
    menu.reset();
    EXPECT_TRUE(vorrak::testing::eventually([&] { return handle.expired(); }));

    // Main menu replaces the whole stack.
    auto again = std::make_shared<IngameMenu>(beneath);
    gameEngine->pushState(again);
    Button& toMenu = again->getButton(2);
    std::weak_ptr<MainMenuState> oldBeneath = beneath;
    vorrak::testing::settle();
    ASSERT_TRUE(vorrak::testing::clickUntil(toMenu, [&] {
        auto current = gameEngine->getCurrentState();
        return current != again && current != beneath && std::dynamic_pointer_cast<MainMenuState>(current);
    }));
    again.reset();
    beneath.reset();
    EXPECT_TRUE(vorrak::testing::eventually([&] { return oldBeneath.expired(); }));

    // Save and exit ends the program.
    auto last = std::make_shared<IngameMenu>(gameEngine->getCurrentState());
    gameEngine->pushState(last);
    Button& saveAndExit = last->getButton(3);
    last.reset();
    vorrak::testing::settle();
    EXPECT_TRUE(vorrak::testing::clickUntil(saveAndExit, [] { return !gameEngine->isRunning(); }));
}

// Continue on a save the game refuses. Where the system can show the box, the box
// (over the game's window) tells the player and the menu stays as it was; where
// it cannot (a desktop without the helper SDL needs), the menu itself says it,
// beside Continue, in lines the player can read; so does the load screen.
class RefusedContinue : public vorrak::testing::RealAssetsTest {};

TEST_P(RefusedContinue, TheMenuSaysSoWhenNoBoxCanBeShown) {
    auto const [w, h] = GetParam();
    fs::path const folder = writeSave("Orm", 0x33);  // a header only: the game itself cannot be read
    gameEngine->preferences.lastSave = folder.filename().string();
    std::string const refusal = "Load game failed\nSave file is incompatible or corrupt.";
    auto const line = [&](MainMenuState const& menu) -> std::shared_ptr<Label> {
        for (auto const& label : vorrak::testing::partsOf<Label>(menu))
            if (label->getText() == refusal) return label;
        return nullptr;
    };
    for (bool const showable : {true, false}) {
        SCOPED_TRACE(showable ? "the box can be shown" : "no box can be shown");
        vorrak::testing::LogCapture log;
        MessageBoxes boxes;
        boxes.showable = showable;
        auto menu = std::make_shared<MainMenuState>();
        Button const& proceed = *menu->getButton(0);
        ASSERT_TRUE(proceed.isVisible());
        gameEngine->setState(menu);
        {
            vorrak::testing::InputThread input;
            ASSERT_TRUE(vorrak::testing::clickUntil(proceed, [&] { return !boxes.boxes().empty(); }));
            vorrak::testing::settle();
        }
        gameEngine->quitRequested = false;  // the input thread ends by asking the engine to quit
        auto const tried = boxes.boxes();
        ASSERT_EQ(tried.size(), 1u);
        EXPECT_EQ(tried[0].title, "Load game failed");
        EXPECT_EQ(tried[0].text, "Save file is incompatible or corrupt.");
        EXPECT_EQ(tried[0].parent, gameEngine->getRenderer()->getWindow());
        EXPECT_EQ(gameEngine->getCurrentState(), menu) << "the refused game is not played";
        // A box that could not be shown is told in the log, for whoever looks into it.
        auto const warnings = log.texts(LogLevel::WARNING);
        EXPECT_EQ(std::any_of(warnings.begin(), warnings.end(),
                              [](std::string const& line) { return line.starts_with("Unable to show the message box"); }),
                  !showable);
        std::shared_ptr<Label> said;
        {
            std::lock_guard frame(vorrak::frameLock());
            said = line(*menu);
        }
        if (showable) {
            EXPECT_FALSE(said) << "the box said it already";
            continue;
        }
        ASSERT_TRUE(said);
        show("main_menu_refused_continue");
        // Drawn where the player sees it: inside the window, level with Continue
        // and right of the buttons (the credits take the left side).
        SDL_Rect const place{said->getX(), said->getY(), said->getWidth(), said->getHeight()};
        EXPECT_EQ(place.y, proceed.getY());
        EXPECT_GE(place.x, proceed.getX() + proceed.getWidth());
        EXPECT_LE(place.x + place.w, w);
        EXPECT_LE(place.y + place.h, h);
        Renderer& renderer = *gameEngine->getRenderer();
        std::vector<uint32_t> pixels(size_t(w) * size_t(h));
        {
            std::lock_guard frame(vorrak::frameLock());
            renderer.beginFrame();
            menu->render(renderer);
            menu->drawComponents(renderer);
            SDL_RenderReadPixels(renderer.getSDLRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4);
            renderer.endFrame();
        }
        // Light red letters on a dark ground: nothing else on the menu is that red.
        int letters = 0, dark = 0;
        for (int y = place.y; y < place.y + place.h; ++y)
            for (int x = place.x; x < place.x + place.w; ++x) {
                uint32_t const p = pixels[size_t(y) * size_t(w) + size_t(x)];
                int const r = int(p >> 16 & 255), g = int(p >> 8 & 255), b = int(p & 255);
                letters += r > 200 && g < 140 && b < 140;
                dark += r + g + b < 150;
            }
        int const area = place.w * place.h;
        EXPECT_GT(letters, area / 50) << "the line's letters";
        EXPECT_GT(dark, area / 3) << "the line's ground";

        // The same save picked on the load screen: its Load says it, over the top of
        // the save's picture, right of the list.
        auto loading = std::make_shared<LoadGameScreen>();
        gameEngine->pushState(loading);
        ASSERT_EQ(loading->getList().getItemCount(), 1u);
        auto const entry = loading->getList().getComponents().at(0);
        {
            vorrak::testing::InputThread input;
            vorrak::testing::moveTo(entry->getX() + 5, entry->getY() + 5);
            ASSERT_TRUE(vorrak::testing::eventually([&] { return loading->getLoadButton().isEnabled(); }));
            ASSERT_TRUE(vorrak::testing::pressUntil(SDLK_ESCAPE, [&] { return loading->getLoadFailureLine() != nullptr; }));
            vorrak::testing::settle();
        }
        gameEngine->quitRequested = false;
        EXPECT_EQ(boxes.boxes().size(), 2u);
        EXPECT_EQ(gameEngine->getCurrentState(), loading);
        show("load_game_refused");
        auto const& onLoad = *loading->getLoadFailureLine();
        EXPECT_EQ(onLoad.getText(), refusal);
        EXPECT_TRUE(vorrak::testing::shows(*loading, refusal)) << "drawn with the screen";
        auto const& list = loading->getList();
        EXPECT_GE(onLoad.getX(), list.getX() + list.getWidth());
        EXPECT_LE(onLoad.getX() + onLoad.getWidth(), w);
        EXPECT_LE(onLoad.getY() + onLoad.getHeight(), loading->getLoadButton().getY());
        loading.reset();
        menu.reset();
        gameEngine->clearStates();
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, RefusedContinue, ::testing::Values(std::pair{1024, 768}, std::pair{1920, 1080}));

}  // namespace
