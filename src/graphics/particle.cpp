#include "graphics/particle.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/frame_lock.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/resource_manager.h"
#include "graphics/game_view.h"
#include "graphics/particle_engine.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"

namespace vorrak::graphics {

AbstractParticle::AbstractParticle(UpdateFunction onUpdate) : onUpdate(std::move(onUpdate)) {}

AbstractParticle::~AbstractParticle() { kill(); }

void AbstractParticle::update() {
    if (!isAlive()) return;
    if (SDL_GetTicks() > expiry) {
        kill();
        return;
    }
    if (fadeSpeed != 0) {
        if (fadeSpeed < alpha) {
            alpha = uint8_t(alpha - fadeSpeed);
        } else {
            alpha = 0;
            kill();
        }
    }
    if (onUpdate)
        if (Particle* particle = asParticle()) onUpdate(*particle);
}

// A kill from another thread and this step each write one flag and read the
// other's: in one total order at least one of them sees the other's write and
// releases the waiters. With weaker orders both could read the old value, and
// a waiter would sleep for good. The step releases whenever the particle is
// dead after it, not only when it died during it: a kill just before the step
// may still read `advancing` set and leave the release to the step. A second
// release is harmless, and a dead particle is stepped at most once more.
void AbstractParticle::advance() {
    advancing.store(true, std::memory_order_seq_cst);
    update();
    advancing.store(false, std::memory_order_seq_cst);
    if (!alive.load(std::memory_order_seq_cst)) releaseWaiters();
}

void AbstractParticle::kill() {
    alive.store(false, std::memory_order_seq_cst);
    if (!advancing.load(std::memory_order_seq_cst)) releaseWaiters();
}

void AbstractParticle::releaseWaiters() {
    {
        std::lock_guard lock(finishedMutex);
        released = true;
    }
    finished.notify_all();
}

void AbstractParticle::waitUntilFinished() {
    // Game logic waits here holding the frame lock; frames must go on meanwhile,
    // or the animation being waited for would never be seen.
    vorrak::waitUnlocked([this] {
        std::unique_lock lock(finishedMutex);
        finished.wait(lock, [this] { return released; });
    });
}

void AbstractParticle::setAlpha(int value) { alpha = uint8_t(value < 0 ? 0 : (value > 255 ? 255 : value)); }

void AbstractParticle::setLifetime(int milliseconds) { expiry = SDL_GetTicks() + uint32_t(milliseconds); }

void AbstractParticle::fade(uint8_t amount) {
    if (amount >= alpha) {
        alpha = 0;
        kill();
    } else {
        alpha = uint8_t(alpha - amount);
    }
}

}  // namespace vorrak::graphics

Particle::Particle(Texture* sprite, UpdateFunction onUpdate)
    : AbstractParticle(std::move(onUpdate)), sprite(sprite) {}

void Particle::update() {
    AbstractParticle::update();
    if (growth != 0.0f && size + growth > 0.0f) {
        size += growth;
        position.x -= growth / 2.0f;
        position.y -= growth / 2.0f;
    }
    angle += double(rotationSpeed);
}

void Particle::setSize(float value) {
    if (value <= 0.0f) return;
    position.x += (size - value) / 2.0f;
    position.y += (size - value) / 2.0f;
    size = value;
}

SDL_Rect Particle::screenRect(Position2D<float> const& origin, int tileWidth, int tileHeight) const {
    return SDL_Rect{int(std::lround((position.x - origin.x) * float(tileWidth))),
                    int(std::lround((position.y - origin.y) * float(tileHeight))), int(float(tileWidth) * size),
                    int(float(tileHeight) * size)};
}

void Particle::draw(Renderer& renderer, Position2D<float> const& origin) {
    SDL_Rect const rect = screenRect(origin, renderer.getTileWidth(), renderer.getTileHeight());
    if (sprite) {
        bool const flipped = flip == vorrak::graphics::ParticleFlip::HORIZONTAL;
        if (angle == 0.0 && !flipped) {
            // An unturned sprite is the renderer's plain copy: into the tile
            // batch the engine keeps open where it has one, else SDL's copy,
            // without the software renderer's costly rotation path.
            renderer.drawTexture(sprite, float(rect.x), float(rect.y), float(rect.w), float(rect.h), colour, alpha,
                                 0.0f);
        } else if (SDL_Texture* texture = sprite->getSDLTexture()) {
            SDL_Renderer* sdl = renderer.getDirectDrawingRenderer();
            SDL_SetTextureColorMod(texture, colour.r, colour.g, colour.b);
            SDL_SetTextureAlphaMod(texture, alpha);
            SDL_RenderCopyEx(sdl, texture, nullptr, &rect, angle, nullptr,
                             flipped ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
        }
    }
    if (!text.empty())
        renderer.drawTextCentered(text, rect.x + rect.w / 2, rect.y + rect.h / 2, 6, vorrak::graphics::Colour(255, 255, 255),
                                  alpha);
}

namespace vorrak::graphics {

BoltParticle::BoltParticle(Position2D<short> const& from, Position2D<short> const& to)
    : AbstractParticle({}), vertical(from.x == to.x) {
    colour = Colour(255, 255, 0);
    points.push_back({float(from.x) + 0.5f, float(from.y) + 0.5f});
    // The path wanders sideways from the row (or column) of the start tile, one
    // random draw per point, by 0.33 tiles per step along the bolt.
    if (vertical) {
        int const n = int(float(std::abs(to.y - from.y)) * 3.030303f);
        float const step = from.y <= to.y ? 0.33f : -0.33f;
        for (int i = 1; i < n; ++i) {
            Position2D<float> const previous = points.back();
            float x = previous.x - 0.25f + 0.5f * globalRandom.uniformReal(0.0f, 1.0f);
            x = std::clamp(x, float(from.x) - 0.5f, float(from.x) + 0.5f);
            points.push_back({x, previous.y + step});
        }
    } else {
        int const n = int(float(std::abs(to.x - from.x)) * 3.030303f);
        float const step = from.x <= to.x ? 0.33f : -0.33f;
        for (int i = 1; i < n; ++i) {
            Position2D<float> const previous = points.back();
            float y = previous.y - 0.25f + 0.5f * globalRandom.uniformReal(0.0f, 1.0f);
            y = std::clamp(y, float(from.y) - 0.5f, float(from.y) + 0.5f);
            points.push_back({previous.x + step, y});
        }
    }
    points.push_back({float(to.x) + 0.5f, float(to.y) + 0.5f});
}

void BoltParticle::draw(Renderer& renderer, Position2D<float> const& origin) {
    SDL_Renderer* sdl = renderer.getDirectDrawingRenderer();
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    if (points.size() < 2) return;
    float const tw = float(renderer.getTileWidth());
    float const th = float(renderer.getTileHeight());
    auto const toScreen = [&](Position2D<float> const& p) {
        return SDL_Point{int((p.x - origin.x) * tw), int((p.y - origin.y) * th)};
    };
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        SDL_Point const a = toScreen(points[i]);
        SDL_Point const b = toScreen(points[i + 1]);
        SDL_SetRenderDrawColor(sdl, 255, 255, 255, alpha);
        SDL_RenderDrawLine(sdl, a.x, a.y, b.x, b.y);
        for (int d = 1; d <= 2; ++d) {
            SDL_SetRenderDrawColor(sdl, 255, 255, 0, uint8_t(std::min(alpha / d + 1, 255)));
            int const sx = vertical ? d : 0;
            int const sy = vertical ? 0 : d;
            SDL_RenderDrawLine(sdl, a.x + sx, a.y + sy, b.x + sx, b.y + sy);
            SDL_RenderDrawLine(sdl, a.x - sx, a.y - sy, b.x - sx, b.y - sy);
        }
    }
}

std::shared_ptr<Particle> makeParticle(ParticleProperties& properties) {
    if (!properties.sprite) writeLog(LogLevel::WARNING, "Trying to spawn particle with no sprite");
    if (!properties.position) {
        writeLog(LogLevel::WARNING, "Trying to spawn particle with missing position");
        properties.position = Position2D<float>{0.0f, 0.0f};
    }
    if (properties.size < 0.0f) {
        writeLog(LogLevel::WARNING, "Trying to spawn particle with negative size");
        properties.size = 0.0f;
    }
    if (properties.duration && *properties.duration <= 0) {
        writeLog(LogLevel::WARNING, "Trying to spawn particle with zero or less duration");
        properties.duration.reset();
    }
    auto particle = std::make_shared<Particle>(properties.sprite, properties.onUpdate);
    particle->setAlpha(properties.alpha);
    particle->setPosition(*properties.position);
    particle->setSize(properties.size);
    particle->setGrowth(properties.growth);
    particle->setFadeSpeed(properties.fadeSpeed);
    particle->setAngle(properties.angle);
    particle->setRotationSpeed(properties.rotationSpeed);
    particle->setColour(properties.colour);
    particle->setFlip(properties.flip);
    if (properties.duration) {
        int64_t const ms = std::min<int64_t>(*properties.duration, INT32_MAX);
        particle->setLifetime(int(ms));
    }
    return particle;
}

std::shared_ptr<Particle> spawnParticle(ParticleProperties& properties) {
    auto particle = makeParticle(properties);
    if (auto* game = RunningGameView::getCurrent())
        game->getParticleEngine().addParticle(particle);
    else
        writeLog(LogLevel::WARNING, "Trying to spawn particle without a running game");
    return particle;
}

std::shared_ptr<Particle> spawnParticle(ParticleProperties const& properties) {
    ParticleProperties copy = properties;
    return spawnParticle(copy);
}

ParticleProperties& loadParticleTexture(ParticleProperties& properties, std::filesystem::path const& file) {
    properties.sprite = ResourceManager::getTexture(ResourceManager::getTextureID(std::filesystem::path("particles") / file));
    return properties;
}

// The running game registers itself here (see game_view.h).
namespace {
std::atomic<RunningGameView*> currentGame{nullptr};
}

RunningGameView* RunningGameView::getCurrent() { return currentGame.load(std::memory_order_acquire); }
void RunningGameView::setCurrent(RunningGameView* game) { currentGame.store(game, std::memory_order_release); }

}  // namespace vorrak::graphics
