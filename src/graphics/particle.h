// Particles: the short-lived pictures of spells, hits and floating numbers.
// A `Particle` is a sprite (optionally with a text) that moves, grows, turns and
// fades; a `BoltParticle` is a jagged lightning line between two tiles. Both live
// in the running game's ParticleEngine, which updates them on its own thread.
//
// Thread rules: the particle thread updates particles under the engine's mutex and
// the main thread draws them under the same mutex, so the fields below (position,
// size, alpha, text, ...) are read and written only under it. Game logic that
// changes a live particle after spawning it takes the engine's lock first
// (ParticleEngine::lock). `alive` is atomic and its change to false is signalled
// through the particle's own mutex, so isAlive and waitUntilFinished work anywhere.
// A particle killed during the particle thread's step (its expiry, its fading or
// its update function) releases its waiters when that step is over: the step
// goes on changing the particle after the kill, and a released waiter reads it.
#pragma once

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/non_copyable.h"
#include "engine/position.h"
#include "graphics/colour.h"

class Renderer;
class Texture;
class Particle;

namespace vorrak::graphics {

// Mirroring of a particle's sprite.
enum class ParticleFlip : uint8_t { NONE = 0, HORIZONTAL = 1 };

class AbstractParticle : vorrak::NonCopyable {
public:
    using UpdateFunction = std::function<void(Particle&)>;

    explicit AbstractParticle(UpdateFunction onUpdate = {});
    virtual ~AbstractParticle();

    // One step of the particle thread: expiry, fading, then the update function.
    virtual void update();
    // The engine's step of the particle: update, then the release of the
    // waiters if the update killed it.
    void advance();
    // Draws the particle with the view's top-left corner at origin (tiles).
    virtual void draw(Renderer& renderer, Position2D<float> const& origin) = 0;

    // Final: wakes every thread waiting for the particle (from within advance,
    // once the step is over).
    void kill();
    // Blocks until the particle is dead; returns at once for a dead particle. A
    // thread that holds the frame lock gives it up for the wait and has it again
    // afterwards, so frames are drawn meanwhile. Never call it from an update
    // function (the particle thread would wait for itself).
    void waitUntilFinished();

    bool isAlive() const { return alive.load(std::memory_order_acquire); }
    uint8_t getAlpha() const { return alpha; }
    Colour const& getColour() const { return colour; }
    void setAlpha(int value);
    void setFadeSpeed(uint8_t speed) { fadeSpeed = speed; }
    void setColour(Colour const& value) { colour = value; }
    // The particle dies at its first update after `milliseconds` from now.
    void setLifetime(int milliseconds);
    // Lowers the alpha by amount; at 0 the particle dies.
    void fade(uint8_t amount);

protected:
    // The Particle behind this object, for the update function (null for bolts).
    virtual Particle* asParticle() { return nullptr; }

    uint8_t alpha = 255;
    uint8_t fadeSpeed = 0;
    Colour colour{255, 255, 255};
    std::atomic<bool> alive{true};
    uint32_t expiry = UINT32_MAX;
    UpdateFunction onUpdate;

private:
    void releaseWaiters();

    std::atomic<bool> advancing{false};  // inside advance, on the particle thread
    std::mutex finishedMutex;
    std::condition_variable finished;
    bool released = false;  // under finishedMutex: the waiters may go
};

}  // namespace vorrak::graphics

class Particle final : public vorrak::graphics::AbstractParticle {
public:
    Particle(Texture* sprite, UpdateFunction onUpdate);

    void update() override;
    void draw(Renderer& renderer, Position2D<float> const& origin) override;

    void setPosition(Position2D<float> const& value) { position = value; }
    void setPositionXY(float x, float y) { position = {x, y}; }
    // The sprite's square starts at the tile's top-left corner.
    void setTilePosition(Position2D<short> const& tile) { position = {float(tile.x), float(tile.y)}; }
    Position2D<float> const& getPosition() const { return position; }
    Position2D<short> getTilePosition() const { return {short(position.x), short(position.y)}; }
    void move(float dx, float dy) { position.x += dx; position.y += dy; }

    // Keeps the square's centre; a size of 0 or less is ignored.
    void setSize(float value);
    float getSize() const { return size; }
    void setGrowth(float value) { growth = value; }
    void setRotationSpeed(float value) { rotationSpeed = value; }
    void setAngle(double value) { angle = value; }
    double getAngle() const { return angle; }
    void setText(std::string value) { text = std::move(value); }
    std::string const& getText() const { return text; }
    void setFlip(vorrak::graphics::ParticleFlip value) { flip = value; }
    vorrak::graphics::ParticleFlip getFlip() const { return flip; }

    // The destination of the sprite on screen for a view whose top-left corner is
    // origin and whose tiles are tileWidth x tileHeight pixels.
    SDL_Rect screenRect(Position2D<float> const& origin, int tileWidth, int tileHeight) const;

protected:
    Particle* asParticle() override { return this; }

private:
    Position2D<float> position;
    float size = 1.0f;
    float growth = 0.0f;
    float rotationSpeed = 0.0f;
    double angle = 0.0;
    Texture* sprite = nullptr;
    std::string text;
    vorrak::graphics::ParticleFlip flip = vorrak::graphics::ParticleFlip::NONE;
};

namespace vorrak::graphics {

class BoltParticle final : public AbstractParticle {
public:
    // Builds the jagged path between the centres of the two tiles (one draw of the
    // global random generator per point between them).
    BoltParticle(Position2D<short> const& from, Position2D<short> const& to);

    void draw(Renderer& renderer, Position2D<float> const& origin) override;

    std::vector<Position2D<float>> const& getPoints() const { return points; }
    bool isVertical() const { return vertical; }

private:
    std::vector<Position2D<float>> points;
    bool vertical = false;
};

// How game logic describes a particle to spawn.
struct ParticleProperties {
    Texture* sprite = nullptr;
    std::optional<Position2D<float>> position;
    uint8_t alpha = 255;
    uint8_t fadeSpeed = 0;
    float size = 1.0f;
    float growth = 0.0f;
    double angle = 0.0;
    float rotationSpeed = 0.0f;
    AbstractParticle::UpdateFunction onUpdate;
    std::optional<int64_t> duration;
    Colour colour{255, 255, 255};
    ParticleFlip flip = ParticleFlip::NONE;
};

// Repairs the properties in place (each repair logs a warning), makes the particle
// and hands it to the running game's particle engine. A game must be running.
std::shared_ptr<Particle> spawnParticle(ParticleProperties& properties);
// The same for records that must stay as they are: a copy is repaired.
std::shared_ptr<Particle> spawnParticle(ParticleProperties const& properties);
// Repairs the properties and makes the particle without adding it anywhere.
std::shared_ptr<Particle> makeParticle(ParticleProperties& properties);

// Sets the sprite to "particles/<file>" (under "graphics") and returns the record.
ParticleProperties& loadParticleTexture(ParticleProperties& properties, std::filesystem::path const& file);

}  // namespace vorrak::graphics
