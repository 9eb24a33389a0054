#include "engine/frame_pacing.h"

#include <algorithm>
#include <thread>

#include "engine/clock.h"
#include "engine/frame_lock.h"
#include "engine/game_engine.h"

namespace vorrak {

void FrameRequests::requestFrameAt(int64_t steadyTime) {
    int64_t current = requested.load(std::memory_order_relaxed);
    while (steadyTime < current &&
           !requested.compare_exchange_weak(current, steadyTime, std::memory_order_acq_rel, std::memory_order_relaxed)) {
    }
}

void FrameRequests::requestFrameIn(std::chrono::nanoseconds delay) {
    requestFrameAt(steadyNanoseconds() + std::max<int64_t>(delay.count(), 0));
}

FrameRequests& frameRequests() {
    static FrameRequests requests;
    return requests;
}

namespace {

std::atomic<uint64_t> changeCount{0};
std::atomic<std::thread::id> drawingThread{};
// A thread holds the frame lock at most once at a time: its hold's mark is its own.
thread_local bool quietHold = false;
thread_local bool quietUpdate = false;

}  // namespace

uint64_t frameChangeCount() { return changeCount.load(std::memory_order_acquire); }

void markFrameHoldQuiet() {
    if (frameLock().heldByCurrentThread()) quietHold = true;
}

void setFrameDrawingThread(std::thread::id thread) { drawingThread.store(thread, std::memory_order_release); }

void frameHoldBegins() { quietHold = false; }

void frameHoldEnds() {
    if (!quietHold && drawingThread.load(std::memory_order_acquire) != std::this_thread::get_id())
        changeCount.fetch_add(1, std::memory_order_acq_rel);
    quietHold = false;
}

void expectUpdate() { quietUpdate = false; }
void updateChangedNothing() { quietUpdate = true; }
bool updateSaidNothingChanged() { return quietUpdate; }

int64_t FrameSchedule::nextFrameAt(uint64_t changeCount, int64_t requestedTime) const {
    if (!drawnOnce) return std::numeric_limits<int64_t>::min();
    int64_t const soonest = lastFrame + minFrameGap;
    if (changeCount != drawnChanges) return soonest;
    int64_t const latest = lastFrame + maxFrameGap;
    if (requestedTime >= latest) return latest;
    return std::max(requestedTime, soonest);
}

void FrameSchedule::frameDrawn(int64_t now, uint64_t changeCount) {
    drawnOnce = true;
    lastFrame = now;
    drawnChanges = changeCount;
}

FrameLoop::FrameLoop(GameEngine& engine, IdleWork* idle) : engine(engine), idle(idle) {
    // What the frames change asks for its own next frame; the drawing's hold
    // of the lock would otherwise ask for another frame after every frame.
    setFrameDrawingThread(std::this_thread::get_id());
}

int64_t FrameLoop::turn() {
    FrameRequests& requests = frameRequests();
    engine.pumpEvents();
    int64_t now = steadyNanoseconds();
    // Read before the frame: a change made while this frame waits for the
    // lock is drawn by it and, counted after this reading, once more.
    uint64_t const changes = frameChangeCount();
    if (now >= schedule.nextFrameAt(changes, requests.getRequestedTime())) {
        requests.takeRequests();
        schedule.frameDrawn(now, changes);
        engine.renderFrame();
        ++framesDrawn;
        now = steadyNanoseconds();
    }
    // A slow frame is followed at once by the next one that is due: no
    // catching up, no skipping.
    int64_t due = schedule.nextFrameAt(frameChangeCount(), requests.getRequestedTime());
    // The idle work never delays a frame, and the pump waits for it at most
    // a slice; it does not wait for the game thread to let the lock go. A
    // turn that drew lends it the rest of its frame's time too: while every
    // frame is due one tick after the last, no turn falls between two frames.
    int64_t const until = std::min(due, now + idleSlice);
    if (idle && now >= idleFrom && until > now && frameLock().try_lock()) {
        idleFrom = idle->workUntil(until);
        frameLock().unlock();
        now = steadyNanoseconds();
        due = schedule.nextFrameAt(frameChangeCount(), requests.getRequestedTime());
    }
    return std::max(std::min(due, now + FrameSchedule::pumpGap), now + 1);
}

void runFrameLoop(GameEngine& engine, IdleWork* idle, std::chrono::steady_clock::time_point until) {
    FrameLoop loop(engine, idle);
    while (engine.isRunning() && std::chrono::steady_clock::now() < until) {
        int64_t const wake = loop.turn();
        int64_t const now = steadyNanoseconds();
        if (wake > now + 1) std::this_thread::sleep_for(std::chrono::nanoseconds(wake - now));
    }
}

}  // namespace vorrak
