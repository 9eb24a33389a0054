// The main thread's frame loop and the input thread's passes driven on a clock
// the test controls: the loop's turns run on the test's thread, the passes on a
// game thread of their own, one pass after each turn, and the clock jumps to the
// moment the loop wants its next turn. Nothing waits on real time, so the frames
// a test counts do not depend on how busy the machine is.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/frame_pacing.h"

class GameEngine;

namespace vorrak::testing {

// Installs itself as the steady clock and as the engine's millisecond ticks
// while it lives; starts far from zero, as the real clock does.
class TestClock {
public:
    explicit TestClock(GameEngine& engine);
    ~TestClock();
    TestClock(TestClock const&) = delete;
    TestClock& operator=(TestClock const&) = delete;

    static int64_t now();
    static void set(int64_t nanoseconds);
    static void advance(std::chrono::nanoseconds by);

private:
    GameEngine& engine;
};

// A thread that runs one pass of the engine's input thread whenever asked, and
// nothing in between (the pass's holds of the frame lock count as the input
// thread's do).
class GameThreadPasses {
public:
    GameThreadPasses();
    ~GameThreadPasses();
    GameThreadPasses(GameThreadPasses const&) = delete;
    GameThreadPasses& operator=(GameThreadPasses const&) = delete;

    // Runs one pass and returns when it is over.
    void pass();

private:
    void work();

    std::mutex mutex;
    std::condition_variable changed;
    uint64_t asked = 0;
    uint64_t done = 0;
    bool stopping = false;
    std::thread worker;
};

// The frame loop (the calling thread becomes the drawing thread), the game
// thread and the clock together.
class PacedFrames {
public:
    // `idle`: the loop's idle work (null: none).
    PacedFrames(GameEngine& engine, IdleWork* idle);
    ~PacedFrames();

    // Turns of the loop, each followed by a pass, until the clock has moved by `span`.
    void runFor(std::chrono::nanoseconds span);
    // Frames drawn so far.
    uint64_t frames() const { return loop.getFramesDrawn(); }
    // One pass of the game thread now, without a turn of the loop.
    void pass() { passes.pass(); }

private:
    TestClock clock;
    FrameLoop loop;
    GameThreadPasses passes;
};

}  // namespace vorrak::testing
