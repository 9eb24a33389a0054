// The first frame of each screen, opened cold after start-up: the main
// thread's CPU time for the frame that first shows a screen (pictures not yet
// drawn by that screen decoded, kept pictures made), with the software
// renderer (dummy video driver), at 1920 x 1080 or at the size
// VORRAK_FIRST_FRAME_SIZE names ("1024x768"). The engine is started once,
// with start-up's loading steps; the menus and the end of the run are each
// made the only screen, the screens of a running game are opened over its
// play screen (drawn once before), and the first frame of each is timed; the
// time column is that frame's main-thread CPU time. What start-up queued for
// the engine's workers, and what the drawing thread loads between frames, is
// done before a screen opens: in a game, minutes pass between start-up and a
// death, and many frames' idle time between the play screen and a dialog.
// Run from the game folder, or with VORRAK_GAME_DIR naming it;
// VORRAK_SCREENSHOT_DIR names a folder for a picture of each first frame.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "ability/spell_id.h"
#include "creatures/attribute_id.h"
#include "creatures/player.h"
#include "engine/frame_lock.h"
#include "engine/frame_pacing.h"
#include "engine/game_engine.h"
#include "engine/loading_steps.h"
#include "engine/resource_manager.h"
#include "game/quest_log.h"
#include "game/save_game.h"
#include "graphics/png.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "gui/mouse_cursor.h"
#include "items/item_creation.h"
#include "items/item_kinds.h"
#include "items/merchant.h"
#include "screens/ability_screen.h"
#include "screens/auto_map_state.h"
#include "screens/character_info_screen.h"
#include "screens/controls_settings.h"
#include "screens/end_of_run_screen.h"
#include "screens/friendly_wizard_screen.h"
#include "screens/genie_wish_screen.h"
#include "screens/high_score_screen.h"
#include "screens/ingame_menu.h"
#include "screens/item_selection_screen.h"
#include "screens/load_game_screen.h"
#include "screens/lore_screen.h"
#include "screens/main_menu_state.h"
#include "screens/merchant_screen.h"
#include "screens/new_hero.h"
#include "screens/options_screen.h"
#include "screens/perk_selection_screen.h"
#include "screens/playing_state.h"
#include "screens/quest_log_screen.h"
#include "screens/screen_links.h"
#include "screens/screen_pictures.h"
#include "screens/select_number_of_players_screen.h"
#include "screens/spell_book_screen.h"
#include "screens/trainer_screen.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/tile.h"
#include "world/tile_rules.h"

namespace {

namespace fs = std::filesystem;

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Runner : vorrak::GameStates::FinishedRunPlayer {
    Runner() {
        run.setName(name);
        run.setCounter(vorrak::QuestLog::MONSTERS_DEFEATED, 140);
        run.setCounter(vorrak::QuestLog::TURNS_SURVIVED, 5210);
        run.setEndReason("poison (Giant spider)");
    }
    std::string const& getName() const override { return name; }
    vorrak::QuestLog& getQuestLog() override { return run; }
    std::vector<TraitID::Enum> getTraits() const override { return {}; }
    std::string name = "Mirela";
    vorrak::QuestLog run;
};

// The engine as start-up leaves it, in a folder of its own; made once for
// every screen (each measures its own first frame in one process).
struct Started {
    Started() {
        char const* folder = std::getenv("VORRAK_GAME_DIR");
        fs::path const game = fs::absolute(folder ? fs::path(folder) : fs::current_path());
        if (!fs::exists(game / "graphics") || !fs::exists(game / "languages")) return;
        previous = fs::current_path();
        home = fs::temp_directory_path() / ("vorrak_first_frame_bench_" + std::to_string(::getpid()));
        fs::create_directories(home / "saves");
        for (char const* sub : {"graphics", "sounds", "music", "languages"})
            if (fs::exists(game / sub)) fs::create_directory_symlink(game / sub, home / sub);
        fs::current_path(home);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        Preferences preferences;
        preferences.fullScreen = false;
        preferences.resolutionWidth = 1920;
        preferences.resolutionHeight = 1080;
        if (char const* size = std::getenv("VORRAK_FIRST_FRAME_SIZE")) {
            unsigned w = 0;
            unsigned h = 0;
            if (std::sscanf(size, "%ux%u", &w, &h) == 2 && w > 0 && h > 0) {
                preferences.resolutionWidth = w;
                preferences.resolutionHeight = h;
            }
        }
        preferences.renderDriver = "software";
        gameEngine = std::make_unique<GameEngine>(preferences);
        if (!gameEngine->isUsable()) return;
        // Start-up's loading steps, timed: what is loaded ahead for the screens lands here.
        double const loadingStart = threadCpuSeconds();
        auto const loadingBegan = std::chrono::steady_clock::now();
        for (vorrak::LoadingStep const& step : vorrak::loadingSteps())
            if ((!step.applies || step.applies()) && step.run) step.run();
        loadingSeconds = threadCpuSeconds() - loadingStart;
        // With what they wait for (the workers' pictures).
        loadingWallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - loadingBegan).count();
        // The loading screen's frames come first in the game: the first one
        // takes what engine start-up asked of the frames (textures let go).
        gameEngine->renderFrame();
        MouseCursor::instance().attach(gameEngine->getRenderer(), gameEngine.get());
        // The level of the automap: a walled grid, half of it explored.
        level = std::make_unique<Level>(1, vorrak::dungeon::MAZEHOLD, 40, 1);
        for (short x = 0; x < 40; ++x)
            for (short y = 0; y < 40; ++y) {
                bool const wall = x == 0 || y == 0 || x == 39 || y == 39 || (x % 6 == 0 && y % 5 != 2);
                level->getTileXY(x, y).background =
                    wall ? vorrak::level::tiles::bg::BRICKWALL : vorrak::level::tiles::bg::FLOOR_DIRT;
                if (x < 20) level->markExplored({x, y}, true);
            }
        // A running game of one hero, for the screens opened over its play screen.
        vorrak::screens::NewHero made;
        made.name = "Mirela";
        made.traits = {TraitID::FIRE_MAGIC, TraitID::WATER_MAGIC, TraitID::ELEMENTAL_MASTERY};
        if (vorrak::screens::startNewGame({made}, 1, 1) && SaveGame::getCurrent())
            hero = std::dynamic_pointer_cast<vorrak::Creatures::Player>(SaveGame::getCurrent()->getCurrentPlayer());
        if (hero) {
            std::lock_guard frame(vorrak::frameLock());
            hero->changeAttribute(AttributeID::SPELL_POWER, int16_t(40 - hero->getBaseAttribute(AttributeID::SPELL_POWER)), false);
            hero->learnAvailableSpells();
            merchant = std::make_unique<vorrak::Merchant>(1, 0);
            playScreen = gameEngine->getCurrentState();
        }
        usable = true;
    }
    // What start-up queued for the workers is done, and the drawing thread's
    // idle work (see the file's head).
    void waitForPicturesMadeAhead() const {
        {
            vorrak::screens::IconsAhead icons;
            std::lock_guard frame(vorrak::frameLock());
            icons.workUntil(vorrak::FrameRequests::never);
        }
        int const w = gameRenderer->getWidth();
        int const h = gameRenderer->getHeight();
        SDL_Point const logo = vorrak::screens::menuLogoSize(w);
        auto wait = [](char const* path, int width, int height) {
            if (Texture* picture = ResourceManager::getTexture(ResourceManager::getTextureID(path)))
                picture->waitForKeptPicture(width, height);
        };
        wait("gamelogo.png", logo.x, logo.y);
        wait("deathscreen.png", w, h);
        wait("victoryscreen.png", w, h);
    }
    ~Started() {
        if (gameEngine) {
            std::lock_guard frame(vorrak::frameLock());
            MouseCursor::instance().attach(nullptr, nullptr);
            gameEngine->clearStates();
        }
        playScreen.reset();
        merchant.reset();
        hero.reset();
        SaveGame::setCurrent(nullptr);
        level.reset();
        gameEngine.reset();
        if (!home.empty()) {
            fs::current_path(previous);
            std::error_code error;
            fs::remove_all(home, error);
        }
    }
    bool usable = false;
    double loadingSeconds = 0;
    double loadingWallSeconds = 0;
    fs::path previous;
    fs::path home;
    std::unique_ptr<Level> level;
    std::shared_ptr<vorrak::Creatures::Player> hero;
    std::unique_ptr<vorrak::Merchant> merchant;
    std::shared_ptr<GameState> playScreen;
    Tile trainerTile{vorrak::level::tiles::bg::FLOOR_DIRT, vorrak::level::tiles::fg::TRAINER_4, AttributeID::LUCK, 0};
};

Started& started() {
    static Started engine;
    return engine;
}

// To look at what is measured: the window's picture after the frame, as shown.
void keepPicture(char const* screen) {
    char const* folder = std::getenv("VORRAK_SCREENSHOT_DIR");
    SDL_Surface* shown = folder && gameRenderer ? SDL_GetWindowSurface(gameRenderer->getWindow()) : nullptr;
    if (!shown) return;
    std::string const name = std::string(screen) + "-" + std::to_string(shown->w) + "x" + std::to_string(shown->h) + ".png";
    savePNG(shown, (fs::path(folder) / name).string());
}

// Made on this thread as the game thread makes it, then shown: the first
// frame is the one timed (once: a second one would not be cold).
void firstFrame(benchmark::State& state, char const* screenName, std::function<std::shared_ptr<GameState>()> const& make) {
    Started& engine = started();
    if (!engine.usable) {
        state.SkipWithError("run from the game folder or set VORRAK_GAME_DIR");
        return;
    }
    for (auto _ : state) {
        engine.waitForPicturesMadeAhead();
        std::shared_ptr<GameState> screen;
        {
            std::lock_guard frame(vorrak::frameLock());
            screen = make();
            gameEngine->setState(screen);
        }
        double const start = threadCpuSeconds();
        gameEngine->renderFrame();
        double const used = threadCpuSeconds() - start;
        keepPicture(screenName);
        state.SetIterationTime(used);
        state.counters["first_frame_ms"] = used * 1e3;
        state.counters["loading_steps_ms"] = engine.loadingSeconds * 1e3;
        state.counters["loading_steps_wall_ms"] = engine.loadingWallSeconds * 1e3;
        std::lock_guard frame(vorrak::frameLock());
        gameEngine->clearStates();
    }
}

// Opened over the running game's play screen, which has drawn a frame before,
// as the game opens it; closed again afterwards.
void firstFrameInGame(benchmark::State& state, char const* screenName,
                      std::function<std::shared_ptr<GameState>(vorrak::Creatures::Player&)> const& make) {
    Started& engine = started();
    if (!engine.usable || !engine.hero || !engine.playScreen) {
        state.SkipWithError("no running game (run from the game folder or set VORRAK_GAME_DIR)");
        return;
    }
    for (auto _ : state) {
        engine.waitForPicturesMadeAhead();
        {
            std::lock_guard frame(vorrak::frameLock());
            gameEngine->setState(engine.playScreen);
        }
        gameEngine->renderFrame();
        std::shared_ptr<GameState> screen;
        {
            std::lock_guard frame(vorrak::frameLock());
            screen = make(*engine.hero);
            gameEngine->pushState(screen);
        }
        double const start = threadCpuSeconds();
        gameEngine->renderFrame();
        double const used = threadCpuSeconds() - start;
        keepPicture(screenName);
        state.SetIterationTime(used);
        state.counters["first_frame_ms"] = used * 1e3;
        std::lock_guard frame(vorrak::frameLock());
        screen->close();
    }
}

using namespace vorrak::GameStates;

#define FIRST_FRAME(name, ...)                                                                  \
    void name(benchmark::State& state) {                                                        \
        firstFrame(state, #name, [] { return std::shared_ptr<GameState>(__VA_ARGS__); });       \
    }                                                                                           \
    BENCHMARK(name)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond)

FIRST_FRAME(firstFrameMainMenu, std::make_shared<MainMenuState>());
FIRST_FRAME(firstFramePlayerCount, std::make_shared<SelectNumberOfPlayersScreen>());
FIRST_FRAME(firstFrameHighscores, std::make_shared<HighScoreScreen>());
FIRST_FRAME(firstFrameLoadGame, std::make_shared<LoadGameScreen>([](fs::path const&) { return false; }));
FIRST_FRAME(firstFrameOptions, std::make_shared<OptionsScreen>());
FIRST_FRAME(firstFrameControls, std::make_shared<ControlsSettings>());
FIRST_FRAME(firstFrameIngameMenu, std::make_shared<IngameMenu>(std::make_shared<MainMenuState>()));
FIRST_FRAME(firstFrameDeath, std::make_shared<DeathScreen>(std::make_shared<Runner>()));
FIRST_FRAME(firstFrameVictory, std::make_shared<VictoryScreen>(std::make_shared<Runner>(), std::nullopt));
FIRST_FRAME(firstFrameAutomap, std::make_shared<AutoMapState>(*started().level, false));

#define FIRST_FRAME_IN_GAME(name, ...)                                                                  \
    void name(benchmark::State& state) {                                                                \
        firstFrameInGame(state, #name, [](vorrak::Creatures::Player& hero) {                            \
            return std::shared_ptr<GameState>(__VA_ARGS__);                                              \
        });                                                                                             \
    }                                                                                                   \
    BENCHMARK(name)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond)

using vorrak::ability::SpellID;

FIRST_FRAME_IN_GAME(firstFrameCharacterSheet, std::make_shared<CharacterInfoScreen>(hero));
FIRST_FRAME_IN_GAME(firstFrameSpellBook, std::make_shared<SpellBookScreen>(hero, std::vector<SpellID::Enum>{}));
FIRST_FRAME_IN_GAME(firstFrameSkills, std::make_shared<AbilityScreen>(hero));
FIRST_FRAME_IN_GAME(firstFrameQuestLog, std::make_shared<QuestLogScreen>(hero.getQuestLog()));
FIRST_FRAME_IN_GAME(firstFrameMerchant, std::make_shared<MerchantScreen>(hero, *started().merchant, std::nullopt));
FIRST_FRAME_IN_GAME(firstFrameLore, std::make_shared<LoreScreen>(*hero.getCurrentLevel(), hero.getPosition()));
FIRST_FRAME_IN_GAME(firstFrameWizard, std::make_shared<FriendlyWizardNPC>(hero.getPosition(), hero));
FIRST_FRAME_IN_GAME(firstFrameGenie,
                    std::make_shared<GenieWish>(Position2D<short>{short(hero.getX() - 3), short(hero.getY() - 1)}, hero,
                                                nullptr));
FIRST_FRAME_IN_GAME(firstFrameTrainer, std::make_shared<TrainerScreen>(hero, started().trainerTile));
FIRST_FRAME_IN_GAME(firstFrameItemChoice,
                    std::make_shared<SelectItemState>(hero, ResourceManager::getString(StringID("[BUTTON_SELECT_ITEM]")),
                                                      hero.getEquippedItems(), SpellID::IDENTIFY, 1));
FIRST_FRAME_IN_GAME(firstFramePerkChoice, std::make_shared<PerkSelectionScreen>(hero));

}  // namespace
