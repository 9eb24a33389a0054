// The frame lock: the one game-state lock of the program.
//
// Discipline (every thread follows it; it is the reason drawing and game logic
// never see each other half-way):
// - The lock is the outermost of all locks. Inside it, in this order: each
//   container's component lock, the particle engine's mutex (a particle's own
//   mutex inside that), the light map's mutex. Leaf locks (taken for a short copy
//   or change, holding nothing else, never calling out): the engine's state lock,
//   the event queue, the thread pool's queue, the key-map lock, the random
//   generator, the texture registry's and the other resource tables' shared
//   mutexes, the sound effects' decoder lock, the text locks of widgets, the
//   glyph caches, the render-to-disk queue, the mouse cursor's lock, and the
//   frame lock's own release signal (taken, after the lock is let go, only to
//   count a release or to wait for one). The random generator's lock is also held
//   across a generation loop through a held generator (Xoshiro256StarStar::Held);
//   such a loop only reads and writes tiles, taking no lock and logging nothing.
// - The main thread holds it for each whole frame (beginFrame to endFrame) and
//   for each render-to-disk drawing; it takes its handle of the current screen
//   inside the lock and drops it before releasing.
// - The input thread holds it around every update and every input handler of a
//   pass, but never while it waits for events. All game logic and every widget
//   change therefore run under it.
// - A thread that holds it and must block (sleep, wait for a particle, wait on a
//   condition, join a thread, a network call, a modal box) releases it
//   completely for the wait and takes it again afterwards: sleepUnlocked,
//   waitUnlocked, joinUnlocked. Never join a thread or wait for another thread
//   that may want the lock while holding it. An ERROR log line shows a modal box
//   and lets the lock go for it, so no ERROR is logged under a leaf lock.
// - Work that needs the main thread (a change of video mode) is handed to it and
//   applied before its next frame, never awaited under the lock.
// - Worker threads of screens take it for each step that reads or changes game
//   objects or widgets and test their atomic stop flag before and after taking it.
//   The particle thread never takes it.
//
// - A thread that holds a lock ordered inside the frame lock (a container's
//   component lock, the particle engine's mutex) marks it with InsideFrameLock
//   while it calls out. A blocking wait under such a mark keeps the frame lock:
//   letting it go would let another thread take the frame lock and then block
//   on the inner lock, while this one waits for the frame lock again. (An ERROR
//   logged from a component's draw shows its box that way.)
//
// The lock is recursive (game logic that already holds it may call operations
// that take it themselves) and knows its owning thread, so a blocking helper can
// release every level at once and restore them afterwards.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

namespace vorrak {

class FrameLock {
public:
    FrameLock() = default;
    FrameLock(FrameLock const&) = delete;
    FrameLock& operator=(FrameLock const&) = delete;

    // Lockable, so std::unique_lock<FrameLock> and std::lock_guard work.
    void lock();
    bool try_lock();
    void unlock();
    // Takes the lock, calling `meanwhile` every `interval` while another thread
    // holds it (the main thread goes on taking events while it waits for a frame).
    // It tries the lock and sleeps on the release signal between tries, waking
    // at each release and when `interval` has passed: a plain try-lock and a
    // condition wait, which every tool that watches locks sees (a timed lock
    // waits in a call that ThreadSanitizer does not intercept, so it would
    // never see this thread hold the lock).
    void lockMeanwhile(std::chrono::milliseconds interval, std::function<void()> const& meanwhile);

    bool heldByCurrentThread() const;

    // Releases every level this thread holds and returns how many there were
    // (0 when it held none, and 0 without releasing anything while the thread
    // is inside an inner lock, see InsideFrameLock); restore() takes the lock
    // again with that depth.
    unsigned releaseAll();
    void restore(unsigned depth);

    // While alive, the calling thread does not hold the lock; on leaving scope it
    // holds it again exactly as deeply as before.
    class Unlocked {
    public:
        explicit Unlocked(FrameLock& lock) : frameLock(lock), depth(lock.releaseAll()) {}
        ~Unlocked() { frameLock.restore(depth); }
        Unlocked(Unlocked const&) = delete;
        Unlocked& operator=(Unlocked const&) = delete;

    private:
        FrameLock& frameLock;
        unsigned depth;
    };

private:
    // Drops the mutex and wakes a thread in lockMeanwhile.
    void release();

    std::mutex mutex;
    std::atomic<std::thread::id> owner{};
    unsigned depth = 0;  // written only by the owner
    // The release signal: counts the releases of `mutex`, so that a thread in
    // lockMeanwhile that found it held sleeps until the next one.
    std::mutex releaseMutex;  // leaf
    std::condition_variable released;
    unsigned long releases = 0;  // under releaseMutex
};

// Marks, for its lifetime, that the calling thread holds a lock ordered inside
// the frame lock; while any mark is alive, blocking helpers keep the frame lock.
class InsideFrameLock {
public:
    InsideFrameLock();
    ~InsideFrameLock();
    InsideFrameLock(InsideFrameLock const&) = delete;
    InsideFrameLock& operator=(InsideFrameLock const&) = delete;

    static bool active();
};

// The process-wide frame lock (it exists with or without a renderer, so game
// logic under test locks the same way as in the game).
FrameLock& frameLock();

// Runs a blocking call with the frame lock released (if this thread held it)
// and takes it again afterwards.
template <typename Blocking>
decltype(auto) waitUnlocked(Blocking&& blocking) {
    FrameLock::Unlocked unlocked(frameLock());
    return std::forward<Blocking>(blocking)();
}

template <typename Rep, typename Period>
void sleepUnlocked(std::chrono::duration<Rep, Period> duration) {
    waitUnlocked([&] { std::this_thread::sleep_for(duration); });
}

// Joins a thread (if joinable) with the frame lock released.
void joinUnlocked(std::thread& thread);

}  // namespace vorrak
