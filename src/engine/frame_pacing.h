// When the main thread draws: only when the picture may have changed, so that an
// idle screen costs next to nothing without a graphics card.
//
// A frame is wanted when
// - the pump received an event (input, a window shown, exposed or resized: a
//   window system may have lost the picture), which it announces itself;
// - the frame lock's change count moved (every change of game state or widgets
//   happens under that lock, see engine/frame_lock.h);
// - something that changes without the lock asked for it: an animation drawn
//   from a clock (the caret, a tooltip's delay, the perk stars), the particle
//   thread while particles live, the menu's background worker. Each asks again
//   for as long as it animates, at the rate it needs.
// Frames come at most every `minFrameGap`; without any of the above one is
// still drawn every `maxFrameGap`, so a change that nobody announced is stale
// for at most that long. In between the main thread sleeps, waking every
// `pumpGap` to pump events and look at the count.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <thread>

class GameEngine;

namespace vorrak {

// Requests of a frame from any thread, on the clock of steadyNanoseconds.
class FrameRequests {
public:
    static constexpr int64_t never = std::numeric_limits<int64_t>::max();

    // A frame as soon as the frame rate allows.
    void requestFrame() { requestFrameAt(0); }
    // A frame no later than `steadyTime` (a frame that comes earlier does not
    // answer it: whoever animates asks again while it draws).
    void requestFrameAt(int64_t steadyTime);
    void requestFrameIn(std::chrono::nanoseconds delay);

    // Main thread: the earliest moment asked for (`never` when nobody asked).
    int64_t getRequestedTime() const { return requested.load(std::memory_order_acquire); }
    // Main thread, as a frame begins: every request made so far is answered by
    // this frame; those made while it draws are for the next.
    void takeRequests() { requested.store(never, std::memory_order_release); }

private:
    std::atomic<int64_t> requested{never};
};

// The process-wide requests (they exist with or without a renderer, so widgets
// under test ask the same way as in the game).
FrameRequests& frameRequests();

// What the process-wide frame lock counts: the holds that may have changed what
// a frame shows. Since every change of game state or widgets happens under the
// lock, a count that did not move since the last frame means the next frame
// would show the same picture, apart from what asks for frames itself. A hold
// counts when it ends, fully released or let go for a wait, unless it belongs
// to the drawing thread (what a frame changes asks for the next one) or its
// holder declared it quiet.
uint64_t frameChangeCount();
// The holder of the frame lock declares that its current hold changed nothing
// a frame shows (the game thread's pass that found nothing to do). A wait later
// in the hold still counts, and the next hold starts counting again. Without
// the lock it does nothing.
void markFrameHoldQuiet();
// Holds of this thread never count (the main thread, which draws); an empty id: none.
void setFrameDrawingThread(std::thread::id thread);
// Called by the frame lock as a hold of this thread begins and ends.
void frameHoldBegins();
void frameHoldEnds();

// A screen's update says whether it changed anything: the engine's idle pass
// calls expectUpdate, then the update, and asks updateSaidNothingChanged. The
// base update, and an override on a path that did nothing, call
// updateChangedNothing; an update that says nothing may have changed anything.
// (Game thread only: the flag is the calling thread's.)
void expectUpdate();
void updateChangedNothing();
bool updateSaidNothingChanged();

// The main thread's bookkeeping: when the last frame came and which change count
// it showed.
class FrameSchedule {
public:
    static constexpr int64_t minFrameGap = 16'000'000;    // at most about 60 frames a second
    static constexpr int64_t maxFrameGap = 1'000'000'000;  // at least one a second
    // Events are pumped at least this often: the frame loop's tick. Each turn
    // costs a wake-up and a look at the window system's queue, a sizeable
    // share of an idle screen's time; a turn per frame is what the frame rate
    // needs (a key repeat comes with the first turn after its due time).
    static constexpr int64_t pumpGap = 16'000'000;

    // The steady time at which the next frame is due, given the frame lock's
    // change count and the earliest requested time.
    int64_t nextFrameAt(uint64_t changeCount, int64_t requestedTime) const;
    void frameDrawn(int64_t now, uint64_t changeCount);

private:
    bool drawnOnce = false;
    int64_t lastFrame = 0;
    uint64_t drawnChanges = 0;
};

// What the drawing thread does in the time it has nothing to draw: short steps
// of work that spare later frames (pictures a screen will show, loaded before
// it opens). Called with the frame lock held, on the drawing thread.
class IdleWork {
public:
    virtual ~IdleWork() = default;
    // Works until the steady clock passes `deadline` (a step under way is
    // finished) or nothing is left; returns the steady time at which it has
    // work again (FrameRequests::never when it has none).
    virtual int64_t workUntil(int64_t deadline) = 0;
};

// The main thread's loop, one turn at a time: a turn pumps the events, draws
// the frame that is due and says when the next turn is due, all on the clock of
// steadyNanoseconds. runFrameLoop sleeps between turns; a test runs the turns
// itself on a clock of its own, so what it counts does not depend on how busy
// the machine is.
class FrameLoop {
public:
    // A turn lends the time until the next frame, at most this much of it,
    // to the idle work (after its frame, when it drew one).
    static constexpr int64_t idleSlice = 2'000'000;

    // Makes the calling thread the drawing thread. `idle`: what it does between
    // frames (null: nothing, for measurements of the drawing alone).
    FrameLoop(GameEngine& engine, IdleWork* idle);
    // One turn; returns the steady time at which the next one is due (always
    // later than the time the turn ended).
    int64_t turn();
    // Frames this loop drew.
    uint64_t getFramesDrawn() const { return framesDrawn; }

private:
    GameEngine& engine;
    IdleWork* idle;
    int64_t idleFrom = std::numeric_limits<int64_t>::min();
    FrameSchedule schedule;
    uint64_t framesDrawn = 0;
};

// Main thread: pumps events and draws the frames that are due while the engine
// runs (and, for measurements, until `until` on the steady clock), doing the
// idle work in between.
void runFrameLoop(GameEngine& engine, IdleWork* idle,
                  std::chrono::steady_clock::time_point until = std::chrono::steady_clock::time_point::max());

}  // namespace vorrak
