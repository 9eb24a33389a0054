// What an idle screen costs: CPU time of the whole process (every thread) per
// second of wall time while the engine's frame loop runs on the main menu, with
// the software renderer (dummy video driver, so nothing reaches a display).
// Arguments: width, height, and 1 for the loop as it was before frames were
// paced (a frame every 16 ms whatever changed), for a ratio in one run. The time
// column is that CPU time per wall second. Run from the game folder, or with
// VORRAK_GAME_DIR naming it.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <thread>

#include <unistd.h>

#include "engine/frame_pacing.h"
#include "engine/game_engine.h"
#include "engine/loading_steps.h"
#include "gui/mouse_cursor.h"
#include "screens/main_menu_state.h"
#include "screens/screen_pictures.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The loop before pacing: every 16 ms a frame, then the events.
void drawEveryFrame(Clock::time_point until) {
    while (gameEngine->isRunning() && Clock::now() < until) {
        auto const deadline = Clock::now() + std::chrono::milliseconds(16);
        gameEngine->renderFrame();
        gameEngine->pumpEvents();
        if (Clock::now() < deadline) std::this_thread::sleep_until(deadline);
    }
}

void idleMainMenuCpuPerSecond(benchmark::State& state) {
    char const* folder = std::getenv("VORRAK_GAME_DIR");
    fs::path const game = fs::absolute(folder ? fs::path(folder) : fs::current_path());
    if (!fs::exists(game / "graphics") || !fs::exists(game / "languages")) {
        state.SkipWithError("run from the game folder or set VORRAK_GAME_DIR");
        return;
    }
    // A folder of its own, so that the settings written at the end go nowhere else.
    auto const previous = fs::current_path();
    fs::path const home = fs::temp_directory_path() / ("vorrak_idle_bench_" + std::to_string(::getpid()));
    fs::create_directories(home);
    for (char const* sub : {"graphics", "sounds", "music", "languages"})
        if (fs::exists(game / sub) && !fs::exists(home / sub)) fs::create_directory_symlink(game / sub, home / sub);
    fs::current_path(home);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    Preferences preferences;
    preferences.fullScreen = false;
    preferences.resolutionWidth = uint32_t(state.range(0));
    preferences.resolutionHeight = uint32_t(state.range(1));
    preferences.renderDriver = "software";
    gameEngine = std::make_unique<GameEngine>(preferences);
    if (!gameEngine->isUsable()) {
        state.SkipWithError("no window or renderer");
    } else {
        for (vorrak::LoadingStep const& step : vorrak::loadingSteps())
            if ((!step.applies || step.applies()) && step.run) step.run();
        MouseCursor::instance().attach(gameEngine->getRenderer(), gameEngine.get());
        gameEngine->setState(std::make_shared<MainMenuState>());
        std::thread input([] { gameEngine->run(); });
        bool const everyFrame = state.range(2) != 0;
        // The installed game's idle work (done within the first half second).
        vorrak::screens::IconsAhead iconsAhead;
        auto loop = [&](Clock::time_point until) {
            if (everyFrame) {
                drawEveryFrame(until);
            } else {
                vorrak::runFrameLoop(*gameEngine, &iconsAhead, until);
            }
        };
        loop(Clock::now() + std::chrono::milliseconds(500));  // pictures and glyphs loaded
        double share = 0.0;
        for (auto _ : state) {
            double const cpu = processCpuSeconds();
            auto const start = Clock::now();
            loop(start + std::chrono::seconds(1));
            double const wall = std::chrono::duration<double>(Clock::now() - start).count();
            double const used = processCpuSeconds() - cpu;
            state.SetIterationTime(used / wall);
            share += used / wall;
        }
        state.counters["cpuShare"] = share / double(state.iterations());
        state.SetLabel(everyFrame ? "a frame every 16 ms" : "paced frames");
        gameEngine->quit();
        input.join();
        MouseCursor::instance().attach(nullptr, nullptr);
        gameEngine->clearStates();
    }
    gameEngine.reset();
    fs::current_path(previous);
    std::error_code error;
    fs::remove_all(home, error);
}
BENCHMARK(idleMainMenuCpuPerSecond)
    ->Args({1920, 1080, 1})
    ->Args({1920, 1080, 0})
    ->Args({1024, 768, 1})
    ->Args({1024, 768, 0})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
