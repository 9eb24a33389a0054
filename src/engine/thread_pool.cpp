/*
 * Runs queued jobs on a fixed set of threads until stop() raises the flag, wakes the sleepers and
 * joins them.
 */
#include "engine/thread_pool.h"

#include <algorithm>
#include <chrono>

namespace vorrak {

unsigned ThreadPool::workersFor(unsigned reportedProcessors) {
    // A report of 0, meaning unknown, gives 1 worker; 16 gives 4.
    return std::clamp(reportedProcessors, 1u, 4u);
}

ThreadPool::ThreadPool() : ThreadPool(std::thread::hardware_concurrency()) {}

ThreadPool::ThreadPool(unsigned reportedProcessors) : ThreadPool(reportedProcessors, std::chrono::seconds(5)) {}

ThreadPool::ThreadPool(unsigned reportedProcessors, std::chrono::milliseconds idlePoll) : idlePoll(idlePoll) {
    unsigned const count = workersFor(reportedProcessors);
    workers.reserve(count);
    for (unsigned i = 0; i < count; ++i) workers.emplace_back([this] { workerLoop(); });
}

ThreadPool::~ThreadPool() { stop(); }

void ThreadPool::enqueue(std::function<void()> const& job) { jobs.push(job); }

void ThreadPool::stop() {
    stopped = true;
    jobs.wakeAll();
    for (auto& worker : workers) {
        if (worker.joinable()) worker.join();
    }
}

void ThreadPool::workerLoop() {
    for (;;) {
        // Testing the flag alone would drop jobs still queued at stop().
        if (stopped && jobs.empty()) return;
        jobs.waitFor(idlePoll, [this] { return stopped.load(); });
        std::function<void()> job;
        // The wait can end by timeout or stop, or another worker may have taken the job.
        if (!jobs.tryPop(job)) continue;
        job();
    }
}

}  // namespace vorrak
