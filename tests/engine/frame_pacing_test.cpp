// Paced frames: a frame is drawn when the picture may have changed (a change under
// the frame lock, an event, an animation's request) and not otherwise.
#include "engine/frame_pacing.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "engine/clock.h"
#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "graphics/renderer.h"
#include "gui/game_state.h"
#include "support/paced_frames.h"
#include "support/test_support.h"

namespace {

using vorrak::FrameLock;
using vorrak::FrameLoop;
using vorrak::FrameRequests;
using vorrak::FrameSchedule;

constexpr int64_t ms = 1'000'000;

TEST(FramePacingSchedule, NextFrameFollowsChangesRequestsAndTheLongestPause) {
    constexpr int64_t last = 5'000 * ms;  // the last frame, drawn at change count 7
    struct Case {
        char const* what;
        uint64_t changes;
        int64_t requested;
        int64_t due;
    };
    Case const cases[] = {
        {"nothing changed, nothing asked: the longest pause", 7, FrameRequests::never, last + FrameSchedule::maxFrameGap},
        {"a change under the frame lock: at the frame rate", 8, FrameRequests::never, last + FrameSchedule::minFrameGap},
        {"a change and a late request: the change wins", 8, last + 300 * ms, last + FrameSchedule::minFrameGap},
        {"asked for at once: at the frame rate", 7, 0, last + FrameSchedule::minFrameGap},
        {"asked for a moment: that moment", 7, last + 100 * ms, last + 100 * ms},
        {"asked for beyond the longest pause: the pause", 7, last + 5'000 * ms, last + FrameSchedule::maxFrameGap},
    };
    FrameSchedule schedule;
    EXPECT_EQ(schedule.nextFrameAt(0, FrameRequests::never), std::numeric_limits<int64_t>::min())
        << "the first frame is due at once";
    schedule.frameDrawn(last, 7);
    for (Case const& c : cases) EXPECT_EQ(schedule.nextFrameAt(c.changes, c.requested), c.due) << c.what;
}

TEST(FramePacingRequests, EarliestRequestWinsUntilAFrameTakesThem) {
    using namespace std::chrono_literals;
    FrameRequests requests;
    EXPECT_EQ(requests.getRequestedTime(), FrameRequests::never);
    requests.requestFrameAt(900);
    requests.requestFrameAt(300);
    requests.requestFrameAt(600);
    EXPECT_EQ(requests.getRequestedTime(), 300);
    // Many threads at once: the earliest of all stays.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int64_t i = 0; i < 1000; ++i) requests.requestFrameAt(100 + t * 1000 + i);
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(requests.getRequestedTime(), 100);
    requests.takeRequests();
    EXPECT_EQ(requests.getRequestedTime(), FrameRequests::never);

    // A delay counts from the steady clock (a test's own here).
    static int64_t now = 40 * ms;
    vorrak::setSteadyTimeSource([] { return now; });
    requests.requestFrameIn(250ms);
    EXPECT_EQ(requests.getRequestedTime(), 290 * ms);
    requests.requestFrameIn(-5ms);  // never before now
    EXPECT_EQ(requests.getRequestedTime(), 40 * ms);
    vorrak::setSteadyTimeSource(nullptr);
}

TEST(FramePacingLock, HoldsCountUnlessTheDrawingThreadsOrDeclaredQuiet) {
    FrameLock& lock = vorrak::frameLock();
    uint64_t count = vorrak::frameChangeCount();
    auto moved = [&] {
        uint64_t const now = vorrak::frameChangeCount();
        uint64_t const by = now - count;
        count = now;
        return by;
    };
    // A hold counts once however deeply it nests, when it ends.
    lock.lock();
    lock.lock();
    lock.unlock();
    EXPECT_EQ(moved(), 0u);
    lock.unlock();
    EXPECT_EQ(moved(), 1u);
    ASSERT_TRUE(lock.try_lock());
    lock.unlock();
    EXPECT_EQ(moved(), 1u);

    // A quiet hold does not count; the next one does again.
    lock.lock();
    vorrak::markFrameHoldQuiet();
    lock.unlock();
    EXPECT_EQ(moved(), 0u);
    lock.lock();
    lock.unlock();
    EXPECT_EQ(moved(), 1u);

    // A wait inside a hold shows what was changed before it; a quiet mark made
    // before the wait is spent by it.
    lock.lock();
    vorrak::markFrameHoldQuiet();
    {
        FrameLock::Unlocked waiting(lock);
        EXPECT_EQ(moved(), 0u);
    }
    lock.unlock();
    EXPECT_EQ(moved(), 1u);
    lock.lock();
    {
        FrameLock::Unlocked waiting(lock);
        EXPECT_EQ(moved(), 1u);
    }
    vorrak::markFrameHoldQuiet();
    lock.unlock();
    EXPECT_EQ(moved(), 0u);

    // Marking without holding changes nothing.
    vorrak::markFrameHoldQuiet();
    lock.lock();
    lock.unlock();
    EXPECT_EQ(moved(), 1u);

    // Another lock (a test's own) counts nothing.
    FrameLock other;
    other.lock();
    other.unlock();
    EXPECT_EQ(moved(), 0u);

    // The drawing thread's holds never count; another thread's do.
    vorrak::setFrameDrawingThread(std::this_thread::get_id());
    lock.lock();
    lock.unlock();
    EXPECT_EQ(moved(), 0u);
    std::thread([&] {
        lock.lock();
        lock.unlock();
    }).join();
    EXPECT_EQ(moved(), 1u);
    vorrak::setFrameDrawingThread({});
}

// Counts its frames; its update says it changed nothing unless told otherwise.
class FramePacingScreen : public GameState {
public:
    void update() override {
        if (busy) return;
        vorrak::updateChangedNothing();
    }
    void render(Renderer& renderer) override {
        ++frames;
        renderer.fillRect(nullptr, 30, 60, 90, 255);
    }
    std::atomic<bool> busy{false};
    std::atomic<int> frames{0};
};

// The engine with the screen above; the input thread's passes and the main
// loop's turns are run by the test itself, on a clock of its own.
class FramePacingEngine : public ::testing::Test {
protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        Preferences preferences;
        preferences.fullScreen = false;
        preferences.resolutionWidth = 800;
        preferences.resolutionHeight = 600;
        gameEngine = std::make_unique<GameEngine>(preferences);
        ASSERT_TRUE(gameEngine->isUsable());
        clock = std::make_unique<vorrak::testing::TestClock>(*gameEngine);
        gameEngine->pumpEvents();
        gameEngine->setState(screen);
    }
    void TearDown() override {
        clock.reset();
        vorrak::setFrameDrawingThread({});
        if (gameEngine) {
            gameEngine->clearStates();
            gameEngine.reset();
        }
        std::filesystem::current_path(previous);
    }
    uint64_t passesMoveTheCountBy(int passes) {
        uint64_t const before = vorrak::frameChangeCount();
        for (int i = 0; i < passes; ++i) gameEngine->runPass();
        return vorrak::frameChangeCount() - before;
    }

    vorrak::testing::TempDir dir;
    std::filesystem::path previous;
    std::unique_ptr<vorrak::testing::TestClock> clock;
    std::shared_ptr<FramePacingScreen> screen = std::make_shared<FramePacingScreen>();
};

TEST_F(FramePacingEngine, IdlePassesAskForNoFrameWhileEventsAndBusyUpdatesDo) {
    // The first pass handles what start-up left (the screen that came, the
    // pointer's first motion); from then on nothing happens.
    gameEngine->runPass();
    EXPECT_EQ(passesMoveTheCountBy(10), 0u) << "an idle screen's passes changed nothing";

    // An update that does not say it changed nothing may have changed anything.
    screen->busy = true;
    EXPECT_EQ(passesMoveTheCountBy(3), 3u);
    screen->busy = false;
    EXPECT_EQ(passesMoveTheCountBy(3), 0u);

    // An event: the pump asks for a frame at once, and its handling counts.
    vorrak::frameRequests().takeRequests();
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 40;
    motion.motion.y = 50;
    motion.common.timestamp = Uint32(vorrak::testing::TestClock::now() / ms);
    ASSERT_EQ(SDL_PeepEvents(&motion, 1, SDL_ADDEVENT, 0, 0), 1);
    gameEngine->pumpEvents();
    EXPECT_EQ(vorrak::frameRequests().getRequestedTime(), 0);
    EXPECT_EQ(passesMoveTheCountBy(1), 1u);
    EXPECT_EQ(passesMoveTheCountBy(3), 0u);
}

TEST_F(FramePacingEngine, LoopDrawsOnlyWhenSomethingAsksAndAtLeastOnceASecond) {
    using namespace std::chrono_literals;
    clock.reset();  // the paced frames bring their own
    vorrak::testing::PacedFrames paced(*gameEngine, nullptr);
    auto const framesIn = [&](std::chrono::nanoseconds span) {
        int const before = screen->frames;
        paced.runFor(span);
        return screen->frames - before;
    };
    // Whatever start-up left (the screen, window events) is drawn; then nothing moves.
    EXPECT_GE(framesIn(100ms), 1);
    EXPECT_EQ(framesIn(800ms), 0) << "an idle screen is not drawn again";

    // Another thread changes something under the frame lock: drawn once.
    std::thread([] { std::lock_guard frame(vorrak::frameLock()); }).join();
    EXPECT_EQ(framesIn(30ms), 1);

    // An animation asks for a frame a little later: drawn then, not before.
    vorrak::frameRequests().requestFrameIn(50ms);
    EXPECT_EQ(framesIn(45ms), 0);
    EXPECT_EQ(framesIn(10ms), 1);

    // With nothing at all, a frame still comes once a second.
    EXPECT_EQ(framesIn(990ms), 0);
    EXPECT_EQ(framesIn(20ms), 1);
    EXPECT_EQ(framesIn(5s), 5);

    // A busy update: frames at the frame rate, no faster.
    screen->busy = true;
    EXPECT_NEAR(framesIn(1s), 1'000 / (FrameSchedule::minFrameGap / ms), 1);
    screen->busy = false;
    EXPECT_EQ(framesIn(5ms + FrameSchedule::minFrameGap * 1ns), 1) << "the last change is drawn";
    EXPECT_EQ(framesIn(500ms), 0);
    EXPECT_EQ(paced.frames(), uint64_t(screen->frames.load()));
}

// An idle screen's loop wakes once a frame's time: each turn costs a wake-up
// and a look at the window system's queue, and more turns would answer nothing sooner.
TEST_F(FramePacingEngine, IdleTurnsComeOneFrameApart) {
    vorrak::FrameLoop loop(*gameEngine, nullptr);
    int64_t const start = vorrak::testing::TestClock::now();
    int turns = 0;
    while (vorrak::testing::TestClock::now() - start < 2'000 * ms) {
        int64_t const wake = loop.turn();
        ASSERT_GT(wake, vorrak::testing::TestClock::now());
        vorrak::testing::TestClock::set(wake);
        ++turns;
    }
    // Two seconds of 16 ms turns; the frame each second and start-up's own
    // frame may shorten a turn or two.
    EXPECT_GE(turns, 125);
    EXPECT_LE(turns, 128);
}

// Stands in for the idle work: notes each call, and wants the next one at the
// time `again` gives for the moment of the call.
struct NotedIdleWork final : vorrak::IdleWork {
    struct Call {
        int64_t now;
        int64_t deadline;
        bool locked;
        int frames;
    };
    int64_t workUntil(int64_t deadline) override {
        int64_t const now = vorrak::testing::TestClock::now();
        calls.push_back({now, deadline, vorrak::frameLock().heldByCurrentThread(), screen->frames.load()});
        return again(now);
    }
    std::shared_ptr<FramePacingScreen> screen;
    std::function<int64_t(int64_t)> again;
    std::vector<Call> calls;
};

TEST_F(FramePacingEngine, TheIdleWorkHasTheTurnsThatDrawNothingAndNeverDelaysAFrame) {
    using namespace std::chrono_literals;
    clock.reset();  // the paced frames bring their own
    NotedIdleWork work;
    work.screen = screen;
    work.again = [](int64_t now) { return now + 100 * ms; };
    vorrak::testing::PacedFrames paced(*gameEngine, &work);
    paced.runFor(1s);
    // Called when it asked, under the frame lock, for a slice at most.
    ASSERT_GE(work.calls.size(), 9u);
    for (size_t i = 0; i < work.calls.size(); ++i) {
        auto const& call = work.calls[i];
        EXPECT_TRUE(call.locked);
        EXPECT_GT(call.deadline, call.now);
        EXPECT_LE(call.deadline - call.now, vorrak::FrameLoop::idleSlice);
        if (i > 0) {
            EXPECT_GE(call.now - work.calls[i - 1].now, 100 * ms);
            EXPECT_LE(call.now - work.calls[i - 1].now, 100 * ms + FrameSchedule::pumpGap);
        }
    }

    // Always wanting more while every pass changes something: one turn a
    // frame works (the one that drew it), and never past the next one.
    work.calls.clear();
    work.again = [](int64_t now) { return now; };
    screen->busy = true;
    paced.runFor(200ms);
    screen->busy = false;
    ASSERT_GE(work.calls.size(), 8u);
    for (size_t i = 1; i < work.calls.size(); ++i)
        EXPECT_GT(work.calls[i].frames, work.calls[i - 1].frames) << "two turns worked without a frame between";
    // A frame asked for a little later, once the last one is long past.
    paced.runFor(100ms);
    work.calls.clear();
    int64_t const frameAt = vorrak::testing::TestClock::now() + FrameSchedule::pumpGap + FrameLoop::idleSlice / 2;
    vorrak::frameRequests().requestFrameAt(frameAt);
    paced.runFor(std::chrono::nanoseconds(FrameSchedule::pumpGap + FrameLoop::idleSlice));
    ASSERT_FALSE(work.calls.empty());
    for (auto const& call : work.calls) {
        if (call.now >= frameAt) continue;
        EXPECT_LE(call.deadline, frameAt) << "the work ran into a frame that was due";
    }

    // Without any work left, it is not called again.
    work.calls.clear();
    work.again = [](int64_t) { return FrameRequests::never; };
    paced.runFor(1s);
    EXPECT_EQ(work.calls.size(), 1u);
    paced.runFor(3s);
    EXPECT_EQ(work.calls.size(), 1u);
}

TEST_F(FramePacingEngine, TheLoopEndsWithTheQuitFlag) {
    clock.reset();
    gameEngine->quit();
    vorrak::runFrameLoop(*gameEngine, nullptr);  // returns at once
    EXPECT_EQ(screen->frames, 0);
}

}  // namespace
