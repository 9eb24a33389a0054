#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

TEST(ThreadPool, IdlePoolStopsPromptly) {
    ThreadPool pool(4);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    auto start = std::chrono::steady_clock::now();
    pool.stop();
    // Workers are woken, not left to their 5-second poll.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}
