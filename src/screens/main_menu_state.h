// The first screen, and the one the program returns to: the logo over the
// animated maze, the version and credits, and six buttons (continue the last
// game, new game, load, highscores, options, exit). Building it starts the
// title music and queues the retry of highscore uploads that failed earlier.
//
// Threads: built and given input on the game thread (the first one on the main
// thread at start-up); drawn on the main thread; the maze is animated by the
// screen's own worker thread, which the destructor stops and joins.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "gui/game_state.h"
#include "screens/menu_background.h"

class Button;
class Label;

class MainMenuState : public GameState {
public:
    MainMenuState();
    ~MainMenuState() override;

    void render(Renderer& renderer) override;

    // The worker's body: animates the maze until the screen goes. The maze's
    // digging state belongs to the worker: only it resets and steps the maze.
    void animateBackground();
    void resetBackground() { background.reset(); }
    bool isOpenCell(Position2D<short> cell) const { return background.isOpenCell(cell); }

    vorrak::screens::MenuBackground const& getBackground() const { return background; }
    // The six buttons in screen order: continue, new game, load, highscores, options, exit.
    std::shared_ptr<Button> const& getButton(size_t index) const { return buttons.at(index); }
    // The lines beside Continue that say its save was refused, once the refusal
    // could not be shown in a message box; null until then.
    std::shared_ptr<Label> const& getLoadFailureLine() const { return loadFailureLine; }

    // The save file that Continue loads: "saves"/<last save>/"vorrak.sav" under
    // the working directory. Empty when the preference holds no folder name of a
    // game (32 hexadecimal digits), so that the setup file can never point the
    // loader outside "saves".
    static std::filesystem::path lastSaveFile(std::string const& lastSave);

    // "Version: 1.9.1 - Apr 17 2021" and the developer credit, on two lines.
    static std::string versionText();

    static constexpr char const* titleMusic = "archonsoflight.ogg";

private:
    // Game thread, frame lock held: Continue's save was refused and no box told the player.
    void sayLoadFailed();

    // Main thread: one fingerprint of everything the components draw now; the
    // one of the last frame this screen drew as the current one, and that
    // frame's number (0 when the last frame drew it beneath another screen).
    uint64_t componentsPrint(Renderer& renderer);
    uint64_t lastComponentsPrint = 0;
    uint64_t lastFrame = 0;

    vorrak::screens::MenuBackground background;
    std::array<std::shared_ptr<Button>, 6> buttons;
    std::shared_ptr<Label> loadFailureLine;

    std::atomic<bool> stopWorker{false};
    // Lets the destructor cut the worker's pause short instead of waiting for it.
    std::mutex pauseMutex;
    std::condition_variable pauseEnded;
    std::thread worker;
};
