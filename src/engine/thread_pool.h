// One to four workers that carry out the game's file writes off the game and
// drawing threads. Stopping the pool carries out every queued job first, so the
// save after the last turn is still written at exit.
#pragma once

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "engine/concurrent_queue.h"

namespace vorrak {

class ThreadPool {
public:
    // Workers: the hardware concurrency clamped to 1..4.
    ThreadPool();
    // For tests: a pool with exactly this many workers (clamped as above).
    explicit ThreadPool(unsigned reportedProcessors);
    ~ThreadPool();

    ThreadPool(ThreadPool const&) = delete;
    ThreadPool& operator=(ThreadPool const&) = delete;

    void enqueue(std::function<void()> const& job);
    // Runs every queued job, then joins the workers. Safe to call twice.
    void stop();

    size_t workerCount() const { return workers.size(); }
    static unsigned workersFor(unsigned reportedProcessors);

private:
    void workerLoop();

    std::vector<std::thread> workers;
    ConcurrentQueue<std::function<void()>> jobs;
    std::atomic<bool> stopped{false};
};

}  // namespace vorrak
