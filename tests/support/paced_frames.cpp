/*
 * Runs the frame loop against a hand-set clock, with the engine's passes on a second thread. Each
 * round takes one loop turn, waits for one whole pass, then moves the clock, so turn and pass do
 * not overlap. The clock is a single atomic that both time sources read.
 */
#include "support/paced_frames.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>

#include "engine/clock.h"
#include "engine/game_engine.h"

namespace vorrak::testing {

namespace {

std::atomic<int64_t> testClockNow{0};

}  // namespace

TestClock::TestClock(GameEngine& engine) : engine(engine) {
    testClockNow = 3'600'000'000'000;  // an hour after the clock's start
    setSteadyTimeSource([] { return testClockNow.load(); });
    engine.setTickSource([] { return Uint32(testClockNow.load() / 1'000'000); });
}

TestClock::~TestClock() {
    engine.setTickSource(nullptr);
    setSteadyTimeSource(nullptr);
}

int64_t TestClock::now() { return testClockNow.load(); }
void TestClock::set(int64_t nanoseconds) { testClockNow = nanoseconds; }
void TestClock::advance(std::chrono::nanoseconds by) { testClockNow += by.count(); }

// The thread is the last member declared, so the mutex and counters exist before work() uses them.
GameThreadPasses::GameThreadPasses() : worker([this] { work(); }) {}

GameThreadPasses::~GameThreadPasses() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    worker.join();
}

void GameThreadPasses::pass() {
    std::unique_lock lock(mutex);
    // The caller's ticket: with 4 passes asked before, it waits until done reaches 5.
    uint64_t const mine = ++asked;
    changed.notify_all();
    changed.wait(lock, [&] { return done >= mine; });
}

void GameThreadPasses::work() {
    std::unique_lock lock(mutex);
    while (true) {
        changed.wait(lock, [&] { return stopping || asked > done; });
        if (stopping) break;
        // Released during the pass so that other threads can still ask or stop meanwhile.
        lock.unlock();
        gameEngine->runPass();
        lock.lock();
        ++done;
        changed.notify_all();
    }
    lock.unlock();
    SDL_TLSCleanup();  // SDL's error text of a thread it did not start
}

PacedFrames::PacedFrames(GameEngine& engine, IdleWork* idle) : clock(engine), loop(engine, idle) {}

PacedFrames::~PacedFrames() { setFrameDrawingThread({}); }

void PacedFrames::runFor(std::chrono::nanoseconds span) {
    int64_t const end = TestClock::now() + span.count();
    while (TestClock::now() < end) {
        int64_t const wake = loop.turn();
        passes.pass();
        // Moves at least 1 ns and never past the end: at 100 with end 150, a wake of 90 gives 101
        // and one of 400 gives 150.
        TestClock::set(std::clamp(wake, TestClock::now() + 1, end));
    }
}

}  // namespace vorrak::testing
