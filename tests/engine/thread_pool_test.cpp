#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/thread_pool.h"

using vorrak::ThreadPool;

TEST(ThreadPool, WorkerCountIsClamped) {
    EXPECT_EQ(ThreadPool::workersFor(0), 1u);
    EXPECT_EQ(ThreadPool::workersFor(1), 1u);
    EXPECT_EQ(ThreadPool::workersFor(3), 3u);
    EXPECT_EQ(ThreadPool::workersFor(16), 4u);
    ThreadPool pool(16);
    EXPECT_EQ(pool.workerCount(), 4u);
}

TEST(ThreadPool, OneWorkerRunsJobsInQueueOrder) {
    std::vector<int> order;
    std::mutex m;
    {
        ThreadPool pool(1);
        for (int i = 0; i < 10; ++i) {
            pool.enqueue([&, i] {
                std::lock_guard lock(m);
                order.push_back(i);
            });
        }
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(ThreadPool, StopRunsQueuedJobsFirst) {
    std::atomic<int> done{0};
    ThreadPool pool(2);
    for (int i = 0; i < 20; ++i) {
        pool.enqueue([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ++done;
        });
    }
    pool.stop();
    EXPECT_EQ(done, 20);
    pool.stop();  // a second stop is harmless
}

// The workers must be woken, by a job and by stop(), never left to their
// poll: with a poll of an hour, a lost wake-up shows as a job or a stop that
// does not end. The bounds only tell that apart from an hour, so no machine
// is slow enough to reach them.
TEST(ThreadPool, IdleWorkersAreWokenNotLeftToTheirPoll) {
    using namespace std::chrono_literals;
    auto pool = std::make_unique<ThreadPool>(4, std::chrono::milliseconds(1h));
    // Every worker asleep, so that the job and the stop meet sleeping workers
    // however late the machine started them.
    auto allAsleep = [&pool] {
        auto const deadline = std::chrono::steady_clock::now() + 60s;
        while (pool->sleepingWorkers() < pool->workerCount()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    };
    ASSERT_TRUE(allAsleep()) << "the workers never went to sleep";
    std::promise<void> ran;
    pool->enqueue([&ran] { ran.set_value(); });
    bool const woken = ran.get_future().wait_for(60s) == std::future_status::ready;
    EXPECT_TRUE(woken) << "a job given to an idle pool waited for the poll";
    if (woken) {
        EXPECT_TRUE(allAsleep()) << "the workers never went back to sleep";
    }
    auto stopped = std::async(std::launch::async, [&pool] { pool->stop(); });
    bool const stoppedInTime = stopped.wait_for(60s) == std::future_status::ready;
    EXPECT_TRUE(stoppedInTime) << "stop() left idle workers to their poll";
    if (!woken || !stoppedInTime) {
        // Joining the sleeping workers would take the hour: end the program
        // with the failure instead of hanging until the test times out.
        std::fflush(stdout);
        std::_Exit(1);
    }
}
