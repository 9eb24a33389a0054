// The program's one engine: live preferences, thread pool, renderer, the stack
// of screens, the event queue between the main thread (drawing, event pump) and
// the input thread (all game logic), key repeat and the screenshot key.
//
// Threads and locks (see engine/frame_lock.h for the whole discipline):
// - main thread: renderFrame and pumpEvents; holds the frame lock per frame.
// - input thread: run; holds the frame lock around every update and handler call,
//   never while it waits for events.
// - the state lock is a leaf lock held only to copy or change the stack, the
//   current handle and the retired list; no screen is made, called or destroyed
//   under it. Screens taken off the stack are retired and destroyed by the input
//   thread at the start of its next pass, so every screen destructor runs on the
//   game thread.
// - the pump publishes what other threads may know of the keyboard: an atomic
//   set of held scancodes and an atomic panic flag (left Ctrl + C). Nobody else
//   reads SDL_GetKeyboardState.
// - SDL's text input (start, stop, the candidate rectangle) and the pointer warp
//   are done by the pump alone: on X11 those calls talk to the display the pump
//   reads events from, so screens only ask for them from any thread.
//
// How presses reach screens:
// - every press is delivered once, also when its key was let go before the
//   input thread got to it (remote desktops, on-screen keyboards and scripted
//   input send press and release together);
// - a held key first repeats after 250 ms, so an ordinary press never acts twice;
// - each queued event remembers which screen was current when its press was
//   made. A press, click, wheel turn or typed text meant for a screen that is no
//   longer current is dropped, and the repeats of a held key reach only the
//   screen its press reached: a press can never act on the screen its own action
//   opened. The text a key types belongs to that key's press, also the text the
//   system types again while the key is held, so a key held across a change of
//   screen types nothing into the new screen's field. Pointer motion always goes
//   to the current screen, so hovering stays right.
// - the pump goes on taking events while the main thread waits for the frame
//   lock, so a press made while the game thread is busy is known as made on the
//   screen the player saw, not on one that game thread opened meanwhile.
#pragma once

#include <filesystem>

#include <SDL.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/concurrent_queue.h"
#include "engine/non_copyable.h"
#include "engine/preferences.h"
#include "engine/thread_pool.h"
#include "game/highscore.h"
#include "game/record_writer.h"

class GameState;
class Renderer;

class GameEngine : vorrak::NonCopyable {
public:
    explicit GameEngine(Preferences const& preferences);
    ~GameEngine();

    // Each screenshot has a name of its own, so no later write of the same file
    // takes away what a write a kill cut short left: the next screenshot takes
    // the unfinished ones of `folder`. Returns how many went.
    static int removeUnfinishedScreenshots(std::filesystem::path const& folder);

    bool isRunning() const { return !quitRequested.load(); }
    void quit() { quitRequested.store(true); }

    // State stack (input thread; setState also once by start-up).
    void pushState(std::shared_ptr<GameState> const& state);
    void setState(std::shared_ptr<GameState> state);
    void removeState(GameState const* state);
    std::shared_ptr<GameState> getCurrentState() const;
    // Empties the stack, the current handle and the retired list without pushing
    // a new main menu (shutdown, while the engine still exists).
    void clearStates();

    // Main thread.
    void renderFrame();
    void pumpEvents();
    // The input thread's body; returns when the quit flag is set.
    void run();
    // One pass of the input thread: the current screen's update, then every
    // queued event. run waits for events between passes; a test may call it on
    // a thread of its own in place of run, a pass at a time.
    void runPass();
    // Screens taken off the stack since the last pass end here (each pass
    // calls it first, frame lock held; so does a test that drives the game
    // thread itself), and so does the running game's replacement, before the
    // game the retired screens read goes. True when it released any screen.
    bool releaseRetired();
    void clearInputQueue() { eventQueue.clear(); }
    // True while events wait for the input thread (tests wait until it took them).
    bool hasQueuedInput() const { return !eventQueue.empty(); }

    void setSoundVolume(float volume);
    void setMusicVolume(float volume);
    void setResolution(int width, int height, bool fullScreen);
    void setHighVideoQuality(bool high);

    Renderer* getRenderer() const { return renderer.get(); }
    // Counts the changes of the drawing size; a screen laid out for an older
    // count is laid out for a size the window no longer has.
    uint64_t getLayoutChanges() const { return layoutChanges.load(); }
    // True from a change of video mode asked on the game thread until the main
    // thread applied it and the preferences hold the mode the window took.
    bool isVideoModeSettling() const { return videoModeAsked.load(); }
    // True when SDL, the window and the SDL renderer all came up.
    bool isUsable() const;

    // A text field asks for SDL's text input while it lives (any thread); the
    // pump switches it on while at least one field wants it.
    void requestTextInput(bool wanted);
    void setTextInputRect(SDL_Rect const& rect);
    // The candidate area last handed over, whether or not the pump applied it yet.
    SDL_Rect getTextInputRect() const;
    // Moves the system pointer (in window pixels) from any thread; the pump
    // moves it, on the thread that owns the window.
    void warpPointer(int x, int y);
    int getTextInputRequests() const { return textInputRequests.load(); }

    // What the pump has seen of the keyboard (any thread).
    bool isScancodeDown(SDL_Scancode scancode) const;
    // Key presses the game thread let go unhandled so far: come too late, or
    // made while another screen was current. A scripted session that sees
    // its press dropped presses again.
    unsigned getDroppedKeyPresses() const { return droppedKeyPresses; }
    // How often the current screen changed so far (a screen opened or closed).
    uint64_t getScreenChanges() const { return screenChanges.load(); }
    bool isPanicKeyDown() const { return panicKeyDown.load(); }

    // Where the pointer is, for the motion event a screen gets when it becomes
    // current again; the mouse cursor installs its own source.
    void setPointerSource(std::function<std::pair<float, float>()> source) { pointerSource = std::move(source); }
    // Test seam: the millisecond clock behind event ages and key repeat (SDL_GetTicks by default).
    void setTickSource(std::function<Uint32()> source) { tickSource = std::move(source); }

    std::atomic<bool> quitRequested{false};
    Preferences preferences;
    vorrak::ThreadPool threadPool;
    // Commits saved records on the pool, off the game thread; active while the engine lives.
    vorrak::serialization::RecordWriter recordWriter{threadPool};
    // Retries of failed highscore uploads, on threads of their own; stopped and
    // joined before the record writer goes, since a retry may still store the list.
    vorrak::highscore::SubmissionRetry highscoreRetry;

private:
    // An event as the pump queued it, with the screen its press was made on
    // (counted by screenChanges).
    struct QueuedEvent {
        SDL_Event event;
        uint64_t screen;
    };

    bool initSubsystems();
    void queue(SDL_Event const& event, uint64_t screen);
    void applyTextInput();
    // Main thread, frame lock held: the drawing size follows the window that
    // exists, and the preferences keep the mode it really has.
    void syncWindowMode();
    // The current screen and the count of screen changes so far, read together.
    std::pair<std::shared_ptr<GameState>, uint64_t> currentStateAndChanges() const;
    void changeCurrent(std::shared_ptr<GameState> state);
    void handleEvent(SDL_Event const& event, std::shared_ptr<GameState> const& state);
    void takeScreenshotNow();
    void setScancode(SDL_Scancode scancode, bool down);
    Uint32 ticks() const;
    // Calls leftStack once on each screen of the list (state lock not held).
    static void notifyLeftStack(std::vector<std::shared_ptr<GameState>> const& dropped);

    bool sdlReady = false;
    bool mixerReady = false;
    bool fontsReady = false;
    std::unique_ptr<Renderer> renderer;

    mutable std::mutex stateMutex;  // leaf: stateStack, currentState, retired
    std::vector<std::shared_ptr<GameState>> stateStack;  // bottom first
    std::shared_ptr<GameState> currentState;
    std::vector<std::shared_ptr<GameState>> retired;
    // Counts every change of the current screen (under the state lock; read by the pump).
    std::atomic<uint64_t> screenChanges{0};
    std::atomic<unsigned> droppedKeyPresses{0};
    std::atomic<uint64_t> layoutChanges{0};
    std::atomic<bool> videoModeAsked{false};  // a mode was asked; synced once the main thread applied it

    ConcurrentQueue<QueuedEvent> eventQueue;
    // Input thread only: the screen that received the press of each held key,
    // the only one its repeats may reach.
    std::unordered_map<SDL_Keycode, std::weak_ptr<GameState>> pressedOn;
    std::atomic<int> textInputRequests{0};
    bool textInputOn = false;  // main thread only: what the pump last applied
    mutable std::mutex textRectMutex;  // leaf: textRect, textRectChanged, pendingWarp
    SDL_Rect textRect{};
    bool textRectChanged = false;
    std::optional<SDL_Point> pendingWarp;
    std::unordered_set<SDL_Keycode> heldKeys;  // main thread only
    // Main thread only: the screen each held key was pressed on, and the screen
    // of the last key press or system repeat while the text it types may still
    // follow.
    std::unordered_map<SDL_Keycode, uint64_t> pressedScreen;
    std::optional<uint64_t> typingScreen;
    Uint32 repeatDeadline = 0;                 // main thread only, in ticks
    std::array<std::atomic<bool>, SDL_NUM_SCANCODES> scancodesDown{};
    std::atomic<bool> panicKeyDown{false};
    std::atomic<float> lastPointerX{0.0f};  // the pump's last motion position
    std::atomic<float> lastPointerY{0.0f};

    std::function<std::pair<float, float>()> pointerSource;
    std::function<Uint32()> tickSource;
};

// The one engine, set by start-up and emptied at shutdown.
extern std::unique_ptr<GameEngine> gameEngine;
