#include "engine/startup.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "engine/display_loss.h"
#include "engine/frame_pacing.h"
#include "engine/game_engine.h"
#include "engine/loading_steps.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/resource_manager.h"
#include "game/presentation.h"
#include "graphics/renderer.h"
#include "game/server_settings.h"
#include "game/update_check.h"
#include "gui/mouse_cursor.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/single_instance.h"
#include "screens/main_menu_state.h"
#include "screens/screen_pictures.h"

namespace vorrak {
namespace {

namespace fs = std::filesystem;

constexpr auto panicPoll = std::chrono::milliseconds(500);
constexpr char titleMusic[] = "archonsoflight.ogg";

bool assetFoldersPresent() {
    std::error_code error;
    return fs::is_directory("graphics", error) && fs::is_directory("languages", error);
}

void runLoadingSteps(Renderer& renderer) {
    for (LoadingStep const& step : loadingSteps()) {
        if (step.applies && !step.applies()) continue;
        drawLoadingBar(renderer, static_cast<float>(step.percent));
        if (step.run) step.run();
    }
}

void fadeOut(Renderer& renderer) {
    SDL_Renderer* sdl = renderer.getSDLRenderer();
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 25);
    for (int layer = 0; layer < 50; ++layer) {
        SDL_RenderFillRect(sdl, nullptr);
        SDL_RenderPresent(sdl);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

void checkPanicKey() {
    if (!gameEngine->isPanicKeyDown()) return;
    platform::showSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "Vorrak", "Panic key was pressed (CTRL+C)");
    logWarning("Performing a forced exit");
    gameEngine->quit();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    platform::panicExit(1);
}

void watchPanicKey() {
    while (gameEngine->isRunning()) {
        checkPanicKey();
        std::this_thread::sleep_for(panicPoll);
    }
}

void drawLoadingBar(Renderer& renderer, float percent) {
    int const screenWidth = renderer.getWidth();
    int const screenHeight = renderer.getHeight();
    int const w = static_cast<int>(static_cast<float>(screenWidth) * 0.8f);
    int const h = screenHeight / 8;
    int const x = screenWidth / 2 - w / 2;
    int const y = screenHeight / 2 - h / 2;
    SDL_Rect const box{x, y, w, h};
    renderer.fillRect(&box, 64, 64, 64, 255);
    SDL_Rect const bar{x + 2, y + 2, static_cast<int>(static_cast<float>(w - 4) * percent * 0.01f), h - 4};
    renderer.fillRect(&bar, 255, 255, 255, 255);
    SDL_RenderPresent(renderer.getSDLRenderer());
}

int runGame(int argc, char* argv[]) {
    if (!assetFoldersPresent()) {
        fs::path const folder = platform::programFolder(argc > 0 ? argv[0] : "");
        std::error_code error;
        if (!folder.empty()) fs::current_path(folder, error);
    }
    openLog();

    if (!platform::acquireSingleInstance(platform::defaultInstanceLockPath())) {
        platform::showSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Vorrak startup failed",
                                       "Another instance of the game is already running.");
        return 0;
    }
    writeLogf(LogLevel::INFO, "Game Version {}.{}.{}", versionMajor, versionMinor, versionPatch);

    if (!assetFoldersPresent()) {
        std::error_code error;
        writeLogf(LogLevel::ERROR,
                  "Vorrak needs to be run in the same directory as the game assets are located.\n(Current dir: {})",
                  fs::current_path(error).string());
        return 1;
    }

    Preferences preferences;
    preferences.load("setup.ini");

    // Lives to the end of the program: a check that found no answer in time is
    // joined there, its late answer ignored.
    UpdateCheck updateCheck;
    if (preferences.checkForUpdates) {
        writeLog(LogLevel::INFO, "Checking for updates...");
        ServerSettings const server = ServerSettings::load();
        if (updateCheck.run(server) && offerNewVersion(server)) return 0;
    }

    gameEngine = std::make_unique<GameEngine>(preferences);
    if (!gameEngine->isUsable()) {
        // The errors have been logged and shown; nothing can be drawn without them.
        gameEngine.reset();
        return 1;
    }
    // From here on the loss of the display ends the game at once, before
    // anything a running thread uses is destroyed.
    installDisplayLossHandlers();
    writeLogf(LogLevel::INFO, "Successfully initialized Vorrak game engine {}.{}.{}...", versionMajor, versionMinor,
              versionPatch);

    // Game rules show themselves through the game's presentation from here on.
    SdlPresentation presentation;
    setPresentation(&presentation);

    std::thread panicWatcher(watchPanicKey);
    ResourceManager::playMusic(titleMusic);

    Renderer& renderer = *gameEngine->getRenderer();
    runLoadingSteps(renderer);

    // The game's own pointer: drawn last in every frame, and the position that a
    // screen hears when it becomes current again.
    MouseCursor::instance().attach(&renderer, gameEngine.get());
    gameEngine->setState(std::make_shared<MainMenuState>());
    std::thread inputThread([] { gameEngine->run(); });

    // Between frames the drawing thread loads the icons the next screens show.
    vorrak::screens::IconsAhead iconsAhead;
    runFrameLoop(*gameEngine, &iconsAhead);
    fadeOut(renderer);

    inputThread.join();
    panicWatcher.join();

    // Screens go while the engine and everything they use still exist.
    gameEngine->clearStates();
    setPresentation(nullptr);
    gameEngine.reset();

    writeLog(LogLevel::INFO, "Exited cleanly");
    return 0;
}

}  // namespace vorrak
