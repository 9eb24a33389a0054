// One to four workers that carry out the game's file writes off the game and
// drawing threads. Stopping the pool carries out every queued job first, so the
// save after the last turn is still written at exit.
#pragma once

#include <atomic>
#include <chrono>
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
    // For tests: also how long an idle worker sleeps before looking again. A
    // worker is woken by a job or by stop(); the poll is only a safety net,
    // and a test makes it very long to show nothing relies on it.
    ThreadPool(unsigned reportedProcessors, std::chrono::milliseconds idlePoll);
    ~ThreadPool();

    ThreadPool(ThreadPool const&) = delete;
    ThreadPool& operator=(ThreadPool const&) = delete;

    void enqueue(std::function<void()> const& job);
    // Runs every queued job, then joins the workers. Safe to call twice.
    void stop();

    size_t workerCount() const { return workers.size(); }
    // Workers asleep waiting for a job (tests: a job given now must wake one).
    size_t sleepingWorkers() const { return jobs.sleeping(); }
    static unsigned workersFor(unsigned reportedProcessors);

private:
    void workerLoop();

    std::vector<std::thread> workers;
    ConcurrentQueue<std::function<void()>> jobs;
    std::atomic<bool> stopped{false};
    std::chrono::milliseconds idlePoll;
};

}  // namespace vorrak
