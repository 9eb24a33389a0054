// The presentation seam: everything a game rule does only so that the player can
// see or hear it. Rules never sleep, wait for particles, play sounds, move the
// camera or write to the message log directly; they call the current
// presentation, so that every rule runs headless, instantly and deterministically
// under test while the game keeps its pacing.
//
// - SdlPresentation (the game's): real pauses and particle waits with the frame
//   lock released for the wait (engine/frame_lock.h), real sounds through the
//   resource manager, the renderer's camera and view, particles spawned into the
//   running game, messages to the running game's log.
// - QuietPresentation (tests and tools, and the default until start-up installs
//   the game's): no waiting at all, particles are made but never spawned and
//   count as finished, nothing in view unless a test says so, and every sound,
//   pause, camera move and message recorded for the test to read.
//
// Called on the game (input) thread only, but for a screen's scene thread
// that paces its scene with pause and plays its sounds (the death gaze): the
// game's presentation does both from any thread, and a quiet one records them,
// so a test reads what was recorded only once that scene has finished.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/position.h"
#include "engine/resource_manager.h"
#include "graphics/colour.h"

class Particle;
namespace vorrak::graphics {
struct ParticleProperties;
}

namespace vorrak {

class Presentation {
public:
    virtual ~Presentation() = default;

    // Holds the game thread so a step can be followed (frame lock released meanwhile).
    virtual void pause(std::chrono::milliseconds duration) = 0;
    // Makes a particle and, in the game, puts it into the running game's engine.
    virtual std::shared_ptr<Particle> spawnParticle(vorrak::graphics::ParticleProperties const& properties) = 0;
    // Holds the game thread until the particle has faded (frame lock released meanwhile).
    virtual void waitForParticle(std::shared_ptr<Particle> const& particle) = 0;
    virtual void playSound(SoundID sound) = 0;
    // The same, but at most once per short interval (repeated impacts).
    virtual void playSoundThrottled(SoundID sound) = 0;
    // One of the hit sounds, chosen at random.
    virtual void playRandomBlowSound() = 0;
    // True when the tile is inside the camera view.
    virtual bool isInView(Position2D<short> const& tile) const = 0;
    // Centres the camera (tile units).
    virtual void setCamera(Position2D<float> const& position) = 0;
    // One line of the running game's message log, in its colour.
    virtual void addLogMessage(std::string const& text, vorrak::graphics::Colour const& colour) = 0;
    // The player's choice of quicker animations (shorter pauses, fewer waits).
    virtual bool hasFastAnimations() const = 0;
};

// The presentation in use: the quiet one until one is installed.
Presentation& presentation();
// Installs a presentation (null: back to the quiet default). The caller keeps it
// alive while installed. Start-up installs the game's; tests install their own.
void setPresentation(Presentation* presentation);

// The game's presentation (see above).
class SdlPresentation : public Presentation {
public:
    void pause(std::chrono::milliseconds duration) override;
    std::shared_ptr<Particle> spawnParticle(vorrak::graphics::ParticleProperties const& properties) override;
    void waitForParticle(std::shared_ptr<Particle> const& particle) override;
    void playSound(SoundID sound) override;
    void playSoundThrottled(SoundID sound) override;
    void playRandomBlowSound() override;
    bool isInView(Position2D<short> const& tile) const override;
    void setCamera(Position2D<float> const& position) override;
    void addLogMessage(std::string const& text, vorrak::graphics::Colour const& colour) override;
    bool hasFastAnimations() const override;
};

// Headless and instant; remembers what it was asked to show.
class QuietPresentation : public Presentation {
public:
    struct Message {
        std::string text;
        vorrak::graphics::Colour colour;
    };
    static constexpr SoundID BLOW_SOUND = -1;  // recorded for playRandomBlowSound

    void pause(std::chrono::milliseconds duration) override { pauses.push_back(duration); }
    std::shared_ptr<Particle> spawnParticle(vorrak::graphics::ParticleProperties const& properties) override;
    void waitForParticle(std::shared_ptr<Particle> const& particle) override;
    void playSound(SoundID sound) override { sounds.push_back(sound); }
    void playSoundThrottled(SoundID sound) override { sounds.push_back(sound); }
    void playRandomBlowSound() override { sounds.push_back(BLOW_SOUND); }
    bool isInView(Position2D<short> const&) const override { return everythingInView; }
    void setCamera(Position2D<float> const& position) override { camera = position; }
    void addLogMessage(std::string const& text, vorrak::graphics::Colour const& colour) override {
        messages.push_back({text, colour});
    }
    bool hasFastAnimations() const override { return false; }

    // Forgets everything recorded.
    void clear();

    bool everythingInView = false;
    std::vector<std::chrono::milliseconds> pauses;
    std::vector<SoundID> sounds;
    std::vector<Message> messages;
    std::vector<std::shared_ptr<Particle>> particles;
    size_t particleWaits = 0;
    std::optional<Position2D<float>> camera;
};

// Installs a quiet presentation for its lifetime (tests).
class ScopedQuietPresentation : public QuietPresentation {
public:
    ScopedQuietPresentation() { setPresentation(this); }
    ~ScopedQuietPresentation() override { setPresentation(nullptr); }
    ScopedQuietPresentation(ScopedQuietPresentation const&) = delete;
    ScopedQuietPresentation& operator=(ScopedQuietPresentation const&) = delete;
};

}  // namespace vorrak
