// A locked first-in-first-out queue with a condition variable: the engine's
// input events, the thread pool's jobs and the render-to-disk requests.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

template <typename T>
class ConcurrentQueue {
public:
    ConcurrentQueue() = default;
    ConcurrentQueue(ConcurrentQueue const&) = delete;
    ConcurrentQueue& operator=(ConcurrentQueue const&) = delete;

    ~ConcurrentQueue() {
        std::lock_guard lock(mutex);
        signal.notify_all();
    }

    void push(T const& item) {
        {
            std::lock_guard lock(mutex);
            items.push_back(item);
        }
        signal.notify_one();
    }

    bool tryPop(T& out) {
        std::lock_guard lock(mutex);
        if (items.empty()) return false;
        out = std::move(items.front());
        items.pop_front();
        return true;
    }

    // Waits until an element is added, `wake` turns true, or the duration has
    // passed; the caller looks at the queue again afterwards. `wake` is tested
    // under the queue's mutex, so a flag set before wakeAll() is never missed.
    template <typename Rep, typename Period, typename Predicate>
    void waitFor(std::chrono::duration<Rep, Period> duration, Predicate wake) {
        std::unique_lock lock(mutex);
        ++sleepers;
        signal.wait_for(lock, duration, [&] { return !items.empty() || wake(); });
        --sleepers;
    }

    // Threads asleep in waitFor: counted under the mutex that the wait lets go,
    // so a thread counted here is inside the wait and only a notification (or
    // its duration) ends it. For tests that must know a push meets a sleeping
    // thread.
    size_t sleeping() const {
        std::lock_guard lock(mutex);
        return sleepers;
    }

    bool empty() const {
        std::lock_guard lock(mutex);
        return items.empty();
    }

    size_t size() const {
        std::lock_guard lock(mutex);
        return items.size();
    }

    void clear() {
        std::deque<T> dropped;
        {
            std::lock_guard lock(mutex);
            dropped.swap(items);
            signal.notify_all();
        }
        // Elements are destroyed outside the lock, nothing of them is carried out.
    }

    void wakeAll() {
        std::lock_guard lock(mutex);
        signal.notify_all();
    }

private:
    mutable std::mutex mutex;
    std::condition_variable signal;
    std::deque<T> items;
    size_t sleepers = 0;
};
