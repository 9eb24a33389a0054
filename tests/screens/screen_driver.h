// Drives screens as a player does: events go through the engine's own pump to
// its input thread, and the test waits until their effect shows.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "gui/button.h"

namespace vorrak::testing {

// The engine's milliseconds (event ages, key repeat) while an InputThread runs:
// the real ticks, except while pressFor or pressOnce holds a key, when they
// move only as far as the press is meant to last. A busy machine then cannot
// make a held key repeat, or its press go stale, behind a test's back.
class DriverTicks {
public:
    static Uint32 now() { return stopped.load() ? stoppedAt.load() : SDL_GetTicks() - lag.load(); }
    static void stop() {
        stoppedAt = now();
        stopped = true;
    }
    static void advance(Uint32 milliseconds) { stoppedAt += milliseconds; }
    // Goes on from where it stood.
    static void resume() {
        lag = SDL_GetTicks() - stoppedAt.load();
        stopped = false;
    }

private:
    static inline std::atomic<bool> stopped{false};
    static inline std::atomic<Uint32> stoppedAt{0};
    static inline std::atomic<Uint32> lag{0};
};

// Runs the engine's input thread for the life of the object.
class InputThread {
public:
    InputThread() {
        gameEngine->setTickSource([] { return DriverTicks::now(); });
        thread = std::thread([] { gameEngine->run(); });
    }
    ~InputThread() { stop(); }
    InputThread(InputThread const&) = delete;
    InputThread& operator=(InputThread const&) = delete;

    void stop() {
        if (!thread.joinable()) return;
        gameEngine->quit();
        thread.join();
        gameEngine->setTickSource(nullptr);
    }

private:
    std::thread thread;
};

// Polls (under the frame lock, as drawing would) until the condition holds; false after the time.
template <typename Predicate>
bool eventually(Predicate const& holds, int milliseconds = 10000) {
    for (int i = 0; i < milliseconds; ++i) {
        {
            std::lock_guard frame(vorrak::frameLock());
            if (holds()) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

inline void pushAndPump(SDL_Event event) {
    event.common.timestamp = DriverTicks::now();
    SDL_PushEvent(&event);
    gameEngine->pumpEvents();
}

// The key going down or coming up.
inline SDL_Event keyEvent(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    return e;
}

inline void moveTo(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    pushAndPump(e);
}

// A motion to the place, then a press of the button there.
inline void clickAt(int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = x;
    motion.motion.y = y;
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = button;
    press.button.state = SDL_PRESSED;
    press.button.x = x;
    press.button.y = y;
    motion.common.timestamp = press.common.timestamp = DriverTicks::now();
    SDL_PushEvent(&motion);
    SDL_PushEvent(&press);
    gameEngine->pumpEvents();
}

template <typename Rect>
void clickOn(Rect const& component) {
    clickAt(component.getX() + component.getWidth() / 2, component.getY() + component.getHeight() / 2);
}

// The engine drops an event that waited longer than 200 ms, and right after a
// change of screen the input thread may still hand the events of its pass to the
// screen it began with. So an action whose effect does not show within a while
// (long after it was either handled or dropped) is sent again.
constexpr int attempts = 4;
constexpr int attemptMilliseconds = 2500;

// Presses the key and holds it until the condition holds (a key is handed to
// screens only while it is down), then lets it go. False when it never did.
template <typename Predicate>
bool pressUntil(SDL_Keycode key, Predicate const& done) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        pushAndPump(keyEvent(key, true));
        bool const happened = eventually(done, attemptMilliseconds);
        pushAndPump(keyEvent(key, false));
        if (happened) return true;
    }
    return false;
}

template <typename Predicate>
bool clickAtUntil(int x, int y, Predicate const& done) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        clickAt(x, y);
        if (eventually(done, attemptMilliseconds)) return true;
    }
    return false;
}

template <typename Rect, typename Predicate>
bool clickUntil(Rect const& component, Predicate const& done) {
    return clickAtUntil(component.getX() + component.getWidth() / 2, component.getY() + component.getHeight() / 2, done);
}

// Gives the input thread time to end the pass in which the screen changed, so
// that the next event reaches the new screen (a player's next click comes
// later still).
inline void settle() {
    eventually([] { return true; });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    eventually([] { return true; });
}

// A key pressed and let go in the same instant, as remote desktops, on-screen
// keyboards, scripted input and fast fingers send it: one pump sees both.
inline void tap(SDL_Keycode key) {
    SDL_Event down = keyEvent(key, true);
    SDL_Event up = keyEvent(key, false);
    down.common.timestamp = up.common.timestamp = DriverTicks::now();
    SDL_PushEvent(&down);
    SDL_PushEvent(&up);
    gameEngine->pumpEvents();
}

// A key held for the time, with the pump running about every frame meanwhile,
// as the main loop runs it; then let go and given time to act.
// The engine's clock moves by exactly the time held, a pump's 8 ms at a time,
// each step after the pump's events were handled and after at least as much
// real time (so it never runs ahead of the ticks SDL stamps its events with).
inline void pressFor(SDL_Keycode key, int milliseconds) {
    DriverTicks::stop();
    pushAndPump(keyEvent(key, true));
    for (int held = 0; held < milliseconds; held += 8) {
        int const step = std::min(8, milliseconds - held);
        eventually([] { return !gameEngine->hasQueuedInput(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(step));
        DriverTicks::advance(uint32_t(step));
        gameEngine->pumpEvents();
    }
    eventually([] { return !gameEngine->hasQueuedInput(); });
    pushAndPump(keyEvent(key, false));
    DriverTicks::resume();
    settle();
}

// A click whose press and release come in the same instant (touchpad tap-to-click).
inline void tapAt(int x, int y) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = x;
    motion.motion.y = y;
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.state = SDL_PRESSED;
    press.button.x = x;
    press.button.y = y;
    SDL_Event release = press;
    release.type = SDL_MOUSEBUTTONUP;
    release.button.state = SDL_RELEASED;
    motion.common.timestamp = press.common.timestamp = release.common.timestamp = DriverTicks::now();
    SDL_PushEvent(&motion);
    SDL_PushEvent(&press);
    SDL_PushEvent(&release);
    gameEngine->pumpEvents();
}

template <typename Rect>
void tapOn(Rect const& component) {
    tapAt(component.getX() + component.getWidth() / 2, component.getY() + component.getHeight() / 2);
}

// A key pressed and let go once the input thread had time to see it.
inline void pressOnce(SDL_Keycode key) {
    DriverTicks::stop();  // however long the wait, the press is not held long enough to repeat
    pushAndPump(keyEvent(key, true));
    settle();
    pushAndPump(keyEvent(key, false));
    DriverTicks::resume();
}

}  // namespace vorrak::testing
