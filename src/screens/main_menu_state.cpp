#include "screens/main_menu_state.h"

#include <chrono>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/frame_lock.h"
#include "engine/frame_pacing.h"
#include "engine/game_engine.h"
#include "engine/resource_manager.h"
#include "engine/startup.h"
#include "game/record_writer.h"
#include "graphics/renderer.h"
#include "gui/button.h"
#include "gui/gui_component.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "screens/options_screen.h"
#include "screens/screen_pictures.h"
#include "screens/screen_links.h"
#include "screens/select_number_of_players_screen.h"

namespace {

constexpr int mainMenuButtonWidth = 200;
constexpr int mainMenuButtonHeight = 50;
constexpr FontSize creditFont = 4;

constexpr char creditsLine[] = "Thanks to the tile artists who share their work, and to every tester.";
constexpr char developerCredit[] = "Made by the Vorrak team";

uint64_t backgroundSeed() {
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

bool isGameFolderName(std::string const& name) {
    if (name.size() != 32) return false;
    for (char c : name) {
        bool const hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return false;
    }
    return true;
}

// "Apr 17 2021" out of the compiler's "Apr 17 2021" or "Apr  7 2021".
std::string buildDate() {
    std::string date = __DATE__;
    if (date.size() > 4 && date[4] == ' ') date.erase(4, 1);
    return date;
}

}  // namespace

std::filesystem::path MainMenuState::lastSaveFile(std::string const& lastSave) {
    if (!isGameFolderName(lastSave)) return {};
    std::error_code error;
    std::filesystem::path const here = std::filesystem::current_path(error);
    if (error) return {};
    return here / "saves" / lastSave / "vorrak.sav";
}

std::string MainMenuState::versionText() {
    return fmt::format("Version: {}.{}.{} - {}\n{}", vorrak::versionMajor, vorrak::versionMinor, vorrak::versionPatch,
                       buildDate(), developerCredit);
}

MainMenuState::MainMenuState()
    : GameState(false),
      background(MouseCursor::getScreenWidth(), MouseCursor::getScreenHeight(), backgroundSeed()) {
    ResourceManager::playMusic(titleMusic);
    // The logo, texts and buttons are drawn again only when they change: the
    // maze beneath them changes ten times a second, they seldom do.
    setKeepComponentPictures(true);

    int const w = MouseCursor::getScreenWidth();
    int const h = MouseCursor::getScreenHeight();

    // Made ahead at this size, if not yet (the window's size may have changed).
    vorrak::screens::prepareMenuPicture();
    auto logo = std::make_shared<Image>(std::string("gamelogo.png"));
    SDL_Point const logoSize = vorrak::screens::menuLogoSize(w);
    logo->setSize(static_cast<float>(logoSize.x), static_cast<float>(logoSize.y));
    logo->setPosition(w / 2 - logo->getWidth() / 2, 20);
    addComponent(logo);

    // The credits stay left of the buttons: on a wide, low screen the buttons
    // reach down to them.
    int const creditsWidth = w / 2 - mainMenuButtonWidth / 2 - 50 - 16;
    auto credits = std::make_shared<Label>(std::string(creditsLine), creditFont);
    if (credits->getWidth() > creditsWidth) credits->setWrapWidth(creditsWidth);
    credits->setPosition(50, h - credits->getHeight() - 10);
    addComponent(credits);

    auto version = std::make_shared<Label>(versionText(), creditFont);
    if (version->getWidth() > creditsWidth) version->setWrapWidth(creditsWidth);
    version->setPosition(50, credits->getY() - version->getHeight() - 5);
    addComponent(version);

    StringID const captions[] = {"[CONTINUE_GAME_BUTTON]", "[NEW_GAME_BUTTON]", "[LOAD_GAME_BUTTON]",
                                 "[HIGH_SCORE]",           "[BUTTON_OPTIONS]",  "[EXIT_BUTTON]"};
    for (size_t i = 0; i < buttons.size(); ++i) {
        SDL_Keycode const hotKey = i + 1 == buttons.size() ? SDLK_ESCAPE : 0;
        auto button = std::make_shared<Button>(ResourceManager::getString(captions[i]), hotKey);
        button->setSize(mainMenuButtonWidth, mainMenuButtonHeight);
        if (i == 0) {
            // Its top touches the logo's bottom.
            button->centerOn(w / 2, logo->getY() + logo->getHeight(), true);
        } else {
            // Each centre lies h / 20 below the bottom of the button before, even
            // when that one is hidden: the places never move.
            Button const& above = *buttons[i - 1];
            button->centerOn(w / 2, above.getY() + above.getHeight() + h / 20, false);
        }
        buttons[i] = button;
        addComponent(button);
    }

    std::filesystem::path const saveFile =
        lastSaveFile(gameEngine ? gameEngine->preferences.lastSave : std::string());
    // A save queued a moment ago (the in-game menu saves, then makes this menu)
    // or a removal of a dead party's folder must have reached the disk first.
    if (!saveFile.empty()) {
        if (auto* writer = vorrak::serialization::RecordWriter::getActive()) {
            vorrak::waitUnlocked([&] { writer->waitForPath(saveFile); });
        }
    }
    std::error_code error;
    bool const saveExists = !saveFile.empty() && std::filesystem::is_regular_file(saveFile, error);
    buttons[0]->setVisible(saveExists);
    buttons[0]->setOnClick([this, folder = saveFile.parent_path()] {
        if (!vorrak::screens::continueSavedGame(folder)) sayLoadFailed();
    });
    buttons[1]->setOnClick([] { gameEngine->setState(std::make_shared<vorrak::GameStates::SelectNumberOfPlayersScreen>()); });
    buttons[2]->setOnClick([] { vorrak::screens::openLoadGame(); });
    buttons[3]->setOnClick([] { vorrak::screens::openHighscores(); });
    buttons[4]->setOnClick([] { gameEngine->pushState(std::make_shared<OptionsScreen>()); });
    buttons[5]->setOnClick([] { gameEngine->quit(); });

    worker = std::thread(&MainMenuState::animateBackground, this);
    vorrak::screens::retryPendingUploads();
}

void MainMenuState::sayLoadFailed() {
    if (loadFailureLine) return;  // already said
    int const w = MouseCursor::getScreenWidth();
    // Beside Continue, where the player looks after clicking it: the column of
    // buttons and the credits at the left leave that side free at every size.
    Button const& proceed = *buttons.front();
    int const left = proceed.getX() + proceed.getWidth() + 16;
    loadFailureLine = vorrak::screens::makeLoadFailureLine(w - left - 16);
    loadFailureLine->setPosition(left, proceed.getY());
    addComponent(loadFailureLine);
}

MainMenuState::~MainMenuState() {
    {
        std::lock_guard lock(pauseMutex);
        stopWorker = true;
    }
    pauseEnded.notify_all();
    vorrak::joinUnlocked(worker);
}

void MainMenuState::animateBackground() {
    background.reset();
    while (!stopWorker) {
        std::chrono::milliseconds const pause = background.step();
        // The drawn cells change without the frame lock: the step asks for its frame.
        vorrak::frameRequests().requestFrame();
        if (pause.count() == 0) continue;
        std::unique_lock lock(pauseMutex);
        pauseEnded.wait_for(lock, pause, [this] { return stopWorker.load(); });
    }
}

uint64_t MainMenuState::componentsPrint(Renderer& renderer) {
    uint64_t print = 0;
    for (auto const& component : getComponents()) {
        if (!component->isVisible() || component->isMarkedForRemoval()) continue;
        DrawFingerprint piece;
        renderer.beginFingerprint(piece);
        component->draw(renderer);
        renderer.endFingerprint();
        print = (print ^ piece.hash) * 0x9E3779B97F4A7C15ull + uint64_t(uint32_t(piece.bounds.x)) +
                (uint64_t(uint32_t(piece.bounds.w)) << 32);
    }
    return print;
}

void MainMenuState::render(Renderer& renderer) {
    // A step changes a cell or two of the maze, and the logo, texts and buttons
    // seldom change: while the window's picture still holds this screen's last
    // frame, only the changed cells and those under the last frame's pointer
    // are drawn again, with the components' kept pictures over them. Anything
    // else (the first frame, another screen's frames in between, a component
    // that changed, an overlay, this screen drawn beneath another) draws all.
    bool const current = gameEngine && gameEngine->getCurrentState().get() == this;
    uint64_t const print = componentsPrint(renderer);
    bool const kept = current && print == lastComponentsPrint && !getOverlay() && renderer.keepPreviousFrame(lastFrame);
    lastComponentsPrint = print;
    lastFrame = current ? renderer.getFrameNumber() : 0;
    if (!kept) {
        background.draw(renderer);
        return;
    }
    std::vector<SDL_Rect> const pointer{renderer.getLastCursorBounds()};
    std::vector<SDL_Rect> redrawn;
    background.draw(renderer, &pointer, &redrawn);
    clipKeptPictures(std::move(redrawn));
}
