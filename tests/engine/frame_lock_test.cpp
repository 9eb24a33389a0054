// The frame lock: recursive, owner-aware, and released completely for blocking waits.
#include "engine/frame_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

using vorrak::FrameLock;

// How long a test's helper thread waits for what the lock should bring about
// before it gives up: far beyond what a working lock needs on a loaded
// machine, so that a broken wait fails the test instead of hanging it.
constexpr auto guard = std::chrono::seconds(20);

TEST(FrameLock, RecursiveAndKnowsItsOwner) {
    FrameLock lock;
    EXPECT_FALSE(lock.heldByCurrentThread());
    lock.lock();
    lock.lock();
    EXPECT_TRUE(lock.heldByCurrentThread());
    // The owner's try goes one level deeper; another thread's fails.
    EXPECT_TRUE(lock.try_lock());
    bool otherSawIt = true;
    std::thread([&] { otherSawIt = lock.heldByCurrentThread() || lock.try_lock(); }).join();
    EXPECT_FALSE(otherSawIt);
    lock.unlock();
    lock.unlock();
    EXPECT_TRUE(lock.heldByCurrentThread());
    lock.unlock();
    EXPECT_FALSE(lock.heldByCurrentThread());
}

TEST(FrameLock, UnlockedScopeReleasesEveryLevelAndRestoresThem) {
    FrameLock lock;
    lock.lock();
    lock.lock();
    lock.lock();
    {
        FrameLock::Unlocked unlocked(lock);
        EXPECT_FALSE(lock.heldByCurrentThread());
        bool taken = false;
        std::thread([&] {
            taken = lock.try_lock();
            if (taken) lock.unlock();
        }).join();
        EXPECT_TRUE(taken);
    }
    EXPECT_TRUE(lock.heldByCurrentThread());
    lock.unlock();
    lock.unlock();
    EXPECT_TRUE(lock.heldByCurrentThread());
    lock.unlock();
    EXPECT_FALSE(lock.heldByCurrentThread());

    // Without the lock the scope changes nothing.
    { FrameLock::Unlocked unlocked(lock); }
    EXPECT_FALSE(lock.heldByCurrentThread());
}

TEST(FrameLock, LockMeanwhileKeepsCallingWhileAnotherThreadHoldsIt) {
    FrameLock lock;
    std::atomic<bool> holding{false};
    std::atomic<bool> letGo{false};
    int written = 0;  // guarded by the lock alone: a wait that does not synchronise races here
    std::thread holder([&] {
        std::lock_guard held(lock);
        written = 42;
        holding = true;
        auto const giveUp = std::chrono::steady_clock::now() + guard;
        while (!letGo && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
    });
    while (!holding) std::this_thread::yield();

    // Only the calls made while waiting can let the holder go, so the lock is
    // taken only after several of them.
    int calls = 0;
    lock.lockMeanwhile(std::chrono::milliseconds(1), [&] {
        EXPECT_FALSE(lock.heldByCurrentThread());
        if (++calls == 3) letGo = true;
    });
    EXPECT_GE(calls, 3);
    EXPECT_TRUE(lock.heldByCurrentThread());
    EXPECT_EQ(written, 42);
    written = 7;

    // Already held: one level deeper, nothing to wait for; nor for a free lock.
    int const callsWhileWaiting = calls;
    lock.lockMeanwhile(std::chrono::milliseconds(1), [&] { ++calls; });
    EXPECT_EQ(calls, callsWhileWaiting);
    FrameLock free;
    free.lockMeanwhile(std::chrono::milliseconds(1), [&] { ++calls; });
    EXPECT_EQ(calls, callsWhileWaiting);
    EXPECT_TRUE(free.heldByCurrentThread());
    free.unlock();
    lock.unlock();
    EXPECT_TRUE(lock.heldByCurrentThread());
    lock.unlock();
    holder.join();

    int seen = 0;
    std::thread([&] {
        std::lock_guard held(lock);
        seen = written;
    }).join();
    EXPECT_EQ(seen, 7);
}

// The work meanwhile runs once an interval, never more often: the calls made
// while another thread holds the lock are each an interval after the one
// before, however many wake-ups come between them. The bound holds on any
// machine (a busy one only makes fewer calls); a wait that ran the work at
// every wake-up, or no longer counted the interval from the last call, makes
// the holder's fifty calls far sooner.
TEST(FrameLock, TheWaitRunsItsMeanwhileWorkOnceAnInterval) {
    FrameLock lock;
    std::atomic<int> calls{0};
    std::atomic<bool> holding{false};
    std::thread holder([&] {
        std::lock_guard held(lock);
        holding = true;
        auto const giveUp = std::chrono::steady_clock::now() + guard;
        while (calls < 50 && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
    });
    while (!holding) std::this_thread::yield();
    constexpr auto interval = std::chrono::milliseconds(4);
    auto const began = std::chrono::steady_clock::now();
    lock.lockMeanwhile(interval, [&] { ++calls; });
    auto const waited = std::chrono::steady_clock::now() - began;
    lock.unlock();
    holder.join();
    EXPECT_GE(calls, 50);
    EXPECT_LE(calls, waited / interval + 1) << "calls in " << std::chrono::duration<double>(waited).count() << " s";
}

// True while the thread `id` of this process sleeps (state S: blocked in a wait).
bool asleep(pid_t id) {
    std::ifstream stat("/proc/self/task/" + std::to_string(id) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The state follows the name, which is in parentheses.
    size_t const name = line.rfind(')');
    return name != std::string::npos && name + 2 < line.size() && line[name + 2] == 'S';
}

// A release wakes every waiter: two threads that wait with intervals far
// longer than the test both take the lock after it, and neither runs its work
// meanwhile. A wait that missed the release would end only with its interval,
// and the test then fails instead of hanging.
TEST(FrameLock, AReleaseWakesEveryWaiter) {
    FrameLock lock;
    lock.lock();
    constexpr auto interval = std::chrono::seconds(30);
    std::atomic<pid_t> waiters[2]{0, 0};
    std::atomic<int> meanwhileCalls{0};
    std::atomic<int> took{0};
    auto const waiter = [&](int index) {
        waiters[index] = pid_t(::syscall(SYS_gettid));
        lock.lockMeanwhile(interval, [&] { ++meanwhileCalls; });
        ++took;
        lock.unlock();
    };
    std::thread first(waiter, 0);
    std::thread second(waiter, 1);
    // Released only once both sleep in their wait (a wait that spins never
    // does: the lock is let go after the guard's time, and the test fails).
    auto const giveUp = std::chrono::steady_clock::now() + guard;
    for (auto const& thread : waiters)
        while ((thread == 0 || !asleep(thread)) && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
    EXPECT_LT(std::chrono::steady_clock::now(), giveUp) << "the waiters never slept in their wait";
    auto const released = std::chrono::steady_clock::now();
    lock.unlock();
    first.join();
    second.join();
    EXPECT_EQ(took, 2);
    EXPECT_EQ(meanwhileCalls, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - released, interval) << "the waiters slept through the release";
}

TEST(FrameLock, BlockingHelpersLetOtherThreadsTakeTheLock) {
    std::lock_guard held(vorrak::frameLock());
    // A thread that needs the lock to finish: joining it under the lock would hang.
    std::atomic<bool> ranUnderLock{false};
    std::thread needsLock([&] {
        std::lock_guard inner(vorrak::frameLock());
        ranUnderLock = true;
    });
    vorrak::joinUnlocked(needsLock);
    EXPECT_TRUE(ranUnderLock);
    EXPECT_TRUE(vorrak::frameLock().heldByCurrentThread());

    std::atomic<bool> tookDuringSleep{false};
    std::atomic<bool> stop{false};
    std::thread poller([&] {
        while (!stop) {
            if (vorrak::frameLock().try_lock()) {
                tookDuringSleep = true;
                vorrak::frameLock().unlock();
                return;
            }
            std::this_thread::yield();
        }
    });
    // Sleeps until the poller got its turn: on a loaded machine it may not be
    // scheduled within one short sleep, and a lock kept through the sleeps
    // still fails the check after ten seconds.
    for (int i = 0; i < 200 && !tookDuringSleep; ++i) vorrak::sleepUnlocked(std::chrono::milliseconds(50));
    stop = true;
    vorrak::joinUnlocked(poller);
    EXPECT_TRUE(tookDuringSleep);

    int const result = vorrak::waitUnlocked([] {
        return vorrak::frameLock().heldByCurrentThread() ? 1 : 2;
    });
    EXPECT_EQ(result, 2);
}

}  // namespace
