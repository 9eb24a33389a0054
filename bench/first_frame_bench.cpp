// The first frame of each screen, opened cold after start-up: the main
// thread's CPU time for the frame that first shows a screen (pictures not yet
// drawn by that screen decoded, kept pictures made), at 1920 x 1080 with the
// software renderer (dummy video driver). The engine is started once, with
// start-up's loading steps, then each screen is made the only one and its
// first frame timed; the time column is that frame's main-thread CPU time.
// Run from the game folder, or with VORRAK_GAME_DIR naming it.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "engine/loading_steps.h"
#include "game/quest_log.h"
#include "gui/mouse_cursor.h"
#include "screens/auto_map_state.h"
#include "screens/controls_settings.h"
#include "screens/end_of_run_screen.h"
#include "screens/high_score_screen.h"
#include "screens/ingame_menu.h"
#include "screens/load_game_screen.h"
#include "screens/main_menu_state.h"
#include "screens/options_screen.h"
#include "screens/select_number_of_players_screen.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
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
        preferences.renderDriver = "software";
        gameEngine = std::make_unique<GameEngine>(preferences);
        if (!gameEngine->isUsable()) return;
        // Start-up's loading steps, timed: what is loaded ahead for the screens lands here.
        double const loadingStart = threadCpuSeconds();
        for (vorrak::LoadingStep const& step : vorrak::loadingSteps())
            if ((!step.applies || step.applies()) && step.run) step.run();
        loadingSeconds = threadCpuSeconds() - loadingStart;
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
        usable = true;
    }
    ~Started() {
        if (gameEngine) {
            std::lock_guard frame(vorrak::frameLock());
            MouseCursor::instance().attach(nullptr, nullptr);
            gameEngine->clearStates();
        }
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
    fs::path previous;
    fs::path home;
    std::unique_ptr<Level> level;
};

Started& started() {
    static Started engine;
    return engine;
}

// Made on this thread as the game thread makes it, then shown: the first
// frame is the one timed (once: a second one would not be cold).
void firstFrame(benchmark::State& state, std::function<std::shared_ptr<GameState>()> const& make) {
    Started& engine = started();
    if (!engine.usable) {
        state.SkipWithError("run from the game folder or set VORRAK_GAME_DIR");
        return;
    }
    for (auto _ : state) {
        std::shared_ptr<GameState> screen;
        {
            std::lock_guard frame(vorrak::frameLock());
            screen = make();
            gameEngine->setState(screen);
        }
        double const start = threadCpuSeconds();
        gameEngine->renderFrame();
        double const used = threadCpuSeconds() - start;
        state.SetIterationTime(used);
        state.counters["first_frame_ms"] = used * 1e3;
        state.counters["loading_steps_ms"] = engine.loadingSeconds * 1e3;
        std::lock_guard frame(vorrak::frameLock());
        gameEngine->clearStates();
    }
}

using namespace vorrak::GameStates;

#define FIRST_FRAME(name, ...)                                                                  \
    void name(benchmark::State& state) {                                                        \
        firstFrame(state, [] { return std::shared_ptr<GameState>(__VA_ARGS__); });              \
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

}  // namespace
