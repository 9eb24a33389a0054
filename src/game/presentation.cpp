#include "game/presentation.h"

#include <atomic>
#include <thread>

#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "engine/log.h"
#include "engine/resource_manager.h"
#include "game/save_game.h"
#include "graphics/particle.h"
#include "graphics/renderer.h"

namespace vorrak {

namespace {

// Built at the first call and shared by all later ones, so what it records adds up.
QuietPresentation& quietDefault() {
    static QuietPresentation quiet;
    return quiet;
}

// Not owned. The release store and acquire load pair up, so a thread that sees the pointer also
// sees the object finished before it was installed.
std::atomic<Presentation*> installed{nullptr};

Renderer* currentRenderer() { return gameEngine ? gameEngine->getRenderer() : nullptr; }

}  // namespace

Presentation& presentation() {
    // Loaded once, so the null test and the dereference use the same value even if another thread
    // installs one in between.
    Presentation* current = installed.load(std::memory_order_acquire);
    return current ? *current : quietDefault();
}

void setPresentation(Presentation* presentation) { installed.store(presentation, std::memory_order_release); }

// --- The game's presentation ---

void SdlPresentation::pause(std::chrono::milliseconds duration) { sleepUnlocked(duration); }

std::shared_ptr<Particle> SdlPresentation::spawnParticle(graphics::ParticleProperties const& properties) {
    return graphics::spawnParticle(properties);
}

void SdlPresentation::waitForParticle(std::shared_ptr<Particle> const& particle) {
    if (particle) particle->waitUntilFinished();
}

void SdlPresentation::playSound(SoundID sound) { ResourceManager::playSound(sound); }
void SdlPresentation::playSoundThrottled(SoundID sound) { ResourceManager::playSoundThrottled(sound); }
void SdlPresentation::playRandomBlowSound() { ResourceManager::playRandomBlowSound(); }

bool SdlPresentation::isInView(Position2D<short> const& tile) const {
    Renderer* renderer = currentRenderer();
    return renderer && renderer->isInView(tile.x, tile.y);
}

void SdlPresentation::setCamera(Position2D<float> const& position) {
    if (Renderer* renderer = currentRenderer()) {
        // Held while the camera moves, so a frame drawn under the same lock sees one position
        // throughout.
        std::lock_guard lock(frameLock());
        renderer->setCameraPosition(position);
    }
}

void SdlPresentation::addLogMessage(std::string const& text, graphics::Colour const& colour) {
    if (SaveGame* game = SaveGame::getCurrent()) {
        game->addLogText(colour, text);
        return;
    }
    // No game to show it in (a rule run outside play): keep it in the program's
    // log, escaped, as it quotes translations and names.
    writeLogf(LogLevel::INFO, "{}", logExcerpt(text, maxTextLineSize));
}

bool SdlPresentation::hasFastAnimations() const { return gameEngine && gameEngine->preferences.fasterAnimations; }

// --- The quiet presentation ---

std::shared_ptr<Particle> QuietPresentation::spawnParticle(graphics::ParticleProperties const& properties) {
    // The caller's properties are const; makeParticle works on this copy.
    graphics::ParticleProperties copy = properties;
    auto particle = graphics::makeParticle(copy);
    particles.push_back(particle);
    return particle;
}

void QuietPresentation::waitForParticle(std::shared_ptr<Particle> const& particle) {
    // Counted even for a null particle.
    ++particleWaits;
    if (particle) particle->kill();  // finished at once
}

// everythingInView is a setting, not a recording, and keeps its value.
void QuietPresentation::clear() {
    pauses.clear();
    sounds.clear();
    messages.clear();
    particles.clear();
    particleWaits = 0;
    camera.reset();
}

}  // namespace vorrak
