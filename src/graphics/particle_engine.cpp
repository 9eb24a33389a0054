#include "graphics/particle_engine.h"

#include <algorithm>
#include <chrono>

#include "engine/frame_lock.h"
#include "engine/frame_pacing.h"
#include "graphics/particle.h"
#include "graphics/renderer.h"

using vorrak::graphics::AbstractParticle;

ParticleEngine::ParticleEngine() : thread([this] { run(); }) {}

ParticleEngine::ParticleEngine(ManualSteps) {}

ParticleEngine::~ParticleEngine() {
    stop();
    std::vector<std::shared_ptr<AbstractParticle>> left;
    {
        std::lock_guard lock(mutex);
        left = std::move(active);
        left.insert(left.end(), pending.begin(), pending.end());
        pending.clear();
    }
    // A game that ends releases whoever still waits for one of its particles.
    for (auto const& particle : left) particle->kill();
}

void ParticleEngine::stop() {
    {
        std::lock_guard lock(sleepMutex);
        running.store(false);
    }
    wake.notify_all();
    if (thread.joinable()) thread.join();
}

void ParticleEngine::addParticle(std::shared_ptr<AbstractParticle> particle) {
    if (!particle) return;
    {
        std::lock_guard lock(mutex);
        pending.push_back(std::move(particle));
    }
    added.fetch_add(1);
    // Taken once, so a thread that found nothing to step is either asleep
    // now or sees the count when it tests before sleeping.
    { std::lock_guard handOver(sleepMutex); }
    wake.notify_all();
}

void ParticleEngine::step() {
    std::lock_guard lock(mutex);
    if (!pending.empty()) {
        active.insert(active.end(), std::make_move_iterator(pending.begin()), std::make_move_iterator(pending.end()));
        pending.clear();
    }
    if (active.empty()) return;
    // Particles move without the frame lock: each step asks for the frame that
    // shows it, the one after the last particle died included.
    vorrak::frameRequests().requestFrame();
    // By index: an update function may spawn particles, which go to `pending`.
    for (size_t i = 0; i < active.size(); ++i) active[i]->advance();
    std::erase_if(active, [](auto const& particle) { return !particle->isAlive(); });
}

void ParticleEngine::run() {
    using Clock = std::chrono::steady_clock;
    while (running.load()) {
        auto const start = Clock::now();
        uint64_t const seen = added.load();
        step();
        bool idle = false;
        {
            std::lock_guard lock(mutex);
            idle = active.empty() && pending.empty();
        }
        std::unique_lock lock(sleepMutex);
        if (idle) {
            // Nothing to advance: no tick until a particle comes (an idle
            // screen's thread would otherwise wake thirty times a second for nothing).
            wake.wait(lock, [&] { return !running.load() || added.load() != seen; });
        } else {
            wake.wait_until(lock, start + std::chrono::milliseconds(stepMilliseconds), [this] { return !running.load(); });
        }
    }
}

void ParticleEngine::draw(Renderer& renderer, Position2D<float> const& camera) {
    std::lock_guard lock(mutex);
    vorrak::InsideFrameLock inside;  // a wait while drawing keeps the frame lock
    Position2D<float> const origin{camera.x - renderer.getViewWidthInTiles() / 2.0f,
                                   camera.y - renderer.getViewHeightInTiles() / 2.0f};
    // Unturned sprites go into a tile batch over the level where the renderer
    // has one; a text, a turned sprite or a bolt closes it (SDL draws those),
    // and the next particle opens it again, so the order of the picture stays.
    for (auto const& particle : active) {
        if (!particle->isAlive()) continue;
        renderer.beginTilesOver();
        particle->draw(renderer, origin);
    }
    renderer.endTiles();
}

size_t ParticleEngine::getActiveCount() const {
    std::lock_guard lock(mutex);
    return active.size();
}

size_t ParticleEngine::getPendingCount() const {
    std::lock_guard lock(mutex);
    return pending.size();
}
