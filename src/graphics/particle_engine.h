// The particles of the running game: adopted, updated and dropped on a thread of
// the engine's own every 33 ms, drawn over the level by the play screen.
//
// Locks: the recursive `mutex` guards both lists and, by convention, every field of
// a live particle (see graphics/particle.h). It is held for a whole update pass,
// for drawing, and by game logic that changes a live particle (lock()). Order: the
// frame lock, then this mutex, then a particle's own mutex or the light map's
// mutex. The particle thread never takes the frame lock; update functions touch
// only their own particle, the light map and leaf-locked tables, and never wait
// for particles.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/non_copyable.h"
#include "engine/position.h"

class Renderer;
namespace vorrak::graphics {
class AbstractParticle;
}

class ParticleEngine : vorrak::NonCopyable {
public:
    // Starts the particle thread.
    ParticleEngine();
    // Tests: an engine without a thread, advanced by step().
    struct ManualSteps {};
    explicit ParticleEngine(ManualSteps);
    // Stops and joins the thread, kills what is left (waiters are released) and
    // drops every particle.
    ~ParticleEngine();
    // Stops and joins the thread; the particles stay until the destructor. The
    // owner calls it while the engine can still be reached, since an update
    // in flight may add to it (a bolt's impact adds its burst). Once is enough.
    void stop();

    // Any thread: the particle is adopted at the start of the next step.
    void addParticle(std::shared_ptr<vorrak::graphics::AbstractParticle> particle);
    // Main thread, inside the frame: draws every living particle around the camera.
    void draw(Renderer& renderer, Position2D<float> const& camera);
    // One step of the thread: adopt the pending particles, update the active ones
    // in order, drop the dead ones.
    void step();
    // The lock for game logic that changes a live particle.
    std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock<std::recursive_mutex>(mutex); }

    // Counts of the two lists (tests).
    size_t getActiveCount() const;
    size_t getPendingCount() const;
    // The destructor has begun: the thread ends after the step in flight (tests).
    bool isStopping() const { return !running.load(); }

    static constexpr int stepMilliseconds = 33;

private:
    void run();

    std::vector<std::shared_ptr<vorrak::graphics::AbstractParticle>> pending;
    std::vector<std::shared_ptr<vorrak::graphics::AbstractParticle>> active;
    mutable std::recursive_mutex mutex;
    std::atomic<bool> running{true};
    // Lets the destructor cut the thread's sleep short, and a particle added
    // wake a thread that sleeps with none to step (leaf lock).
    std::mutex sleepMutex;
    std::condition_variable wake;
    std::atomic<uint64_t> added{0};  // particles added so far
    std::thread thread;
};
