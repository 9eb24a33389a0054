#include "engine/frame_lock.h"

#include "engine/frame_pacing.h"

namespace vorrak {

namespace {
thread_local unsigned innerLocksHeld = 0;
}  // namespace

InsideFrameLock::InsideFrameLock() { ++innerLocksHeld; }
InsideFrameLock::~InsideFrameLock() { --innerLocksHeld; }
bool InsideFrameLock::active() { return innerLocksHeld != 0; }

void FrameLock::lock() {
    auto const self = std::this_thread::get_id();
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
    while (!mutex.try_lock_for(interval)) meanwhile();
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
        if (this == &frameLock()) frameHoldEnds();
        owner.store(std::thread::id{}, std::memory_order_release);
        mutex.unlock();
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
    owner.store(std::thread::id{}, std::memory_order_release);
    mutex.unlock();
    return held;
}

void FrameLock::restore(unsigned held) {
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
