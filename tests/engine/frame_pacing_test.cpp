// Paced frames: a frame is drawn when the picture may have changed (a change under
// the frame lock, an event, an animation's request) and not otherwise.
#include "engine/frame_pacing.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <limits>
#include <memory>
#include <thread>

#include "engine/clock.h"
#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "graphics/renderer.h"
#include "gui/game_state.h"
#include "support/test_support.h"

namespace {

using namespace std::chrono_literals;
using vorrak::FrameLock;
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

template <typename Predicate>
bool waitUntil(Predicate done, std::chrono::milliseconds limit = 5000ms) {
    auto const deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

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
        gameEngine->pumpEvents();
        gameEngine->setState(screen);
    }
    void TearDown() override {
        if (input.joinable()) {
            gameEngine->quit();
            input.join();
        }
        vorrak::setFrameDrawingThread({});
        if (gameEngine) {
            gameEngine->clearStates();
            gameEngine.reset();
        }
        std::filesystem::current_path(previous);
    }
    void startInput() {
        input = std::thread([] { gameEngine->run(); });
    }
    // Waits for `passes` more idle passes of the input thread (each takes the frame lock).
    void letInputIdle(int passes) {
        for (int i = 0; i < passes; ++i) {
            std::this_thread::sleep_for(6ms);
            std::lock_guard frame(vorrak::frameLock());
            vorrak::markFrameHoldQuiet();  // the test's own look is no change
        }
    }

    // Waits until what start-up left (the pointer's first motion) is handled:
    // the count then stands still over a few idle passes.
    uint64_t settledCount() {
        uint64_t count = vorrak::frameChangeCount();
        for (int tries = 0; tries < 200; ++tries) {
            letInputIdle(3);
            uint64_t const now = vorrak::frameChangeCount();
            if (now == count) break;
            count = now;
        }
        return count;
    }

    vorrak::testing::TempDir dir;
    std::filesystem::path previous;
    std::shared_ptr<FramePacingScreen> screen = std::make_shared<FramePacingScreen>();
    std::thread input;
};

TEST_F(FramePacingEngine, IdlePassesAskForNoFrameWhileEventsAndBusyUpdatesDo) {
    startInput();
    uint64_t const idle = settledCount();
    letInputIdle(10);
    EXPECT_EQ(vorrak::frameChangeCount(), idle) << "an idle screen's passes changed nothing";

    // An update that does not say it changed nothing may have changed anything.
    screen->busy = true;
    EXPECT_TRUE(waitUntil([&] { return vorrak::frameChangeCount() > idle + 2; }));
    screen->busy = false;

    // An event: the pump asks for a frame at once, and its handling counts.
    uint64_t const beforeEvent = settledCount();
    vorrak::frameRequests().takeRequests();
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 40;
    motion.motion.y = 50;
    motion.common.timestamp = SDL_GetTicks();
    ASSERT_EQ(SDL_PeepEvents(&motion, 1, SDL_ADDEVENT, 0, 0), 1);
    gameEngine->pumpEvents();
    EXPECT_EQ(vorrak::frameRequests().getRequestedTime(), 0);
    EXPECT_TRUE(waitUntil([&] { return vorrak::frameChangeCount() > beforeEvent; }));
}

TEST_F(FramePacingEngine, LoopDrawsOnlyWhenSomethingAsksAndAtLeastOnceASecond) {
    startInput();
    std::atomic<bool> idleKeptStill{false}, changeDrawn{false}, requestDrawn{false}, secondIdleKeptStill{false};
    std::atomic<bool> pauseEnded{false};
    std::thread script([&] {
        auto const done = [&] { gameEngine->quit(); };
        if (!waitUntil([&] { return screen->frames >= 1; })) return done();
        // Whatever start-up left (window events) is drawn; then nothing moves.
        std::this_thread::sleep_for(100ms);
        int frames = screen->frames;
        std::this_thread::sleep_for(300ms);
        idleKeptStill = screen->frames == frames;

        // Another thread changes something under the frame lock: drawn.
        frames = screen->frames;
        { std::lock_guard frame(vorrak::frameLock()); }
        changeDrawn = waitUntil([&] { return screen->frames > frames; });

        // An animation asks for a frame a little later: drawn.
        frames = screen->frames;
        vorrak::frameRequests().requestFrameIn(50ms);
        requestDrawn = waitUntil([&] { return screen->frames > frames; });

        std::this_thread::sleep_for(50ms);
        frames = screen->frames;
        std::this_thread::sleep_for(300ms);
        secondIdleKeptStill = screen->frames == frames;

        // With nothing at all, a frame still comes within the longest pause.
        frames = screen->frames;
        pauseEnded = waitUntil([&] { return screen->frames > frames; }, 3000ms);
        done();
    });
    auto const started = std::chrono::steady_clock::now();
    vorrak::runFrameLoop(*gameEngine, started + 30s);
    script.join();
    EXPECT_TRUE(idleKeptStill);
    EXPECT_TRUE(changeDrawn);
    EXPECT_TRUE(requestDrawn);
    EXPECT_TRUE(secondIdleKeptStill);
    EXPECT_TRUE(pauseEnded);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 25s) << "the loop ends with the quit flag";
}

}  // namespace
