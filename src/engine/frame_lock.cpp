/*
 * Builds a recursive lock from a plain mutex, an atomic owner id and a depth. lock, try_lock and
 * lockMeanwhile compare the owner first: the owner only goes one level deeper, while another
 * thread must win the mutex before it sets owner and depth. Frame pacing hears of whole holds, not
 * nested levels, and only for the process-wide lock. Both unlock and releaseAll give the mutex up
 * through release(), whose signal wakes lockMeanwhile.
 */
#include "engine/frame_lock.h"

#include "engine/frame_pacing.h"

namespace vorrak {

namespace {
// A count, not a flag, so marks can nest: with two alive, ending one leaves 1 and active() stays
// true.
thread_local unsigned innerLocksHeld = 0;
}  // namespace

InsideFrameLock::InsideFrameLock() { ++innerLocksHeld; }
InsideFrameLock::~InsideFrameLock() { --innerLocksHeld; }
bool InsideFrameLock::active() { return innerLocksHeld != 0; }

void FrameLock::lock() {
    auto const self = std::this_thread::get_id();
    // Readable without the mutex: only this thread stores its own id, so a match proves it holds
    // the lock.
    if (owner.load(std::memory_order_acquire) == self) {
        ++depth;
        return;
    }
    mutex.lock();
    owner.store(self, std::memory_order_release);
    depth = 1;
    if (this == &frameLock()) frameHoldBegins();
}

void FrameLock::lockMeanwhile(std::chrono::milliseconds interval, std::function<void()> const& meanwhile) {
    auto const self = std::this_thread::get_id();
    if (owner.load(std::memory_order_acquire) == self) {
        ++depth;
        return;
    }
    auto due = std::chrono::steady_clock::now() + interval;
    for (;;) {
        // The count is read before the try: a release after a failed try
        // changes it, so the wait below cannot miss it.
        unsigned long seen = 0;
        {
            std::lock_guard signal(releaseMutex);
            seen = releases;
        }
        if (mutex.try_lock()) break;
        bool freed = false;
        {
            std::unique_lock signal(releaseMutex);
            // False only when `due` passed with no release since `seen` was read.
            freed = released.wait_until(signal, due, [&] { return releases != seen; });
        }
        // The interval runs across releases that another thread won: events
        // are still taken every `interval` while the lock passes between others.
        if (!freed) {
            meanwhile();
            due = std::chrono::steady_clock::now() + interval;
        }
    }
    owner.store(self, std::memory_order_release);
    depth = 1;
    if (this == &frameLock()) frameHoldBegins();
}

bool FrameLock::try_lock() {
    auto const self = std::this_thread::get_id();
    if (owner.load(std::memory_order_acquire) == self) {
        ++depth;
        return true;
    }
    if (!mutex.try_lock()) return false;
    owner.store(self, std::memory_order_release);
    depth = 1;
    if (this == &frameLock()) frameHoldBegins();
    return true;
}

void FrameLock::unlock() {
    if (--depth == 0) {
        // Before release(), so a change is counted by the time another thread can take the lock.
        if (this == &frameLock()) frameHoldEnds();
        release();
    }
}

bool FrameLock::heldByCurrentThread() const {
    return owner.load(std::memory_order_acquire) == std::this_thread::get_id();
}

unsigned FrameLock::releaseAll() {
    if (!heldByCurrentThread() || InsideFrameLock::active()) return 0;
    unsigned const held = depth;
    depth = 0;
    if (this == &frameLock()) frameHoldEnds();
    release();
    return held;
}

void FrameLock::release() {
    // Cleared while the mutex is still held: after the unlock, this store could wipe the id of the
    // next owner, whose nested lock() would then block on its own mutex.
    owner.store(std::thread::id{}, std::memory_order_release);
    mutex.unlock();
    {
        std::lock_guard signal(releaseMutex);
        ++releases;
    }
    released.notify_all();
}

void FrameLock::restore(unsigned held) {
    // Zero means releaseAll let nothing go; under an inner mark this thread may still own the
    // mutex, and locking it again would deadlock.
    if (held == 0) return;
    mutex.lock();
    owner.store(std::this_thread::get_id(), std::memory_order_release);
    depth = held;
    if (this == &frameLock()) frameHoldBegins();
}

FrameLock& frameLock() {
    static FrameLock lock;
    return lock;
}

void joinUnlocked(std::thread& thread) {
    if (!thread.joinable()) return;
    waitUnlocked([&] { thread.join(); });
}

}  // namespace vorrak
