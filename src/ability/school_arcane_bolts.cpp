// Arcane bolts, the arcane storm's search and the prismatic spray.
#include "ability/school_arcane_bolts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <optional>
#include <random>
#include <unordered_set>
#include <utility>

#include "ability/school_helpers.h"
#include "ability/spell_kinds.h"
#include "creatures/creature.h"
#include "engine/sound_ids.h"
#include "graphics/game_view.h"
#include "graphics/light_map.h"
#include "graphics/particle_engine.h"
#include "world/level.h"

namespace vorrak::ability {

using Creatures::Creature;

namespace school {
namespace {


constexpr float BOLT_SIZE = 0.33f;
// The bolt's sprite is centred on a tile when its corner lies this far in.
constexpr float BOLT_INSET = (1.0f - BOLT_SIZE) / 2.0f;
constexpr graphics::Colour BOLT_LIGHT{128, 0, 128};

Position2D<float> boltCorner(Position2D<short> const& tile) {
    return {float(tile.x) + BOLT_INSET, float(tile.y) + BOLT_INSET};
}

// One bolt on a path already reversed (its back is the first step), with its
// light and the pause that spaces the volley.
std::shared_ptr<Particle> launchBolt(Creature& caster, Position2D<short> const& target,
                                     std::vector<Position2D<short>> const& reversedPath, float speed) {
    Level* level = caster.getCurrentLevel();
    presentation().playSoundThrottled(SOUND_MISSILE);
    graphics::ParticleProperties bolt = particleOn("arcane_bolt.png", caster.getPosition());
    bolt.size = BOLT_SIZE;
    bolt.rotationSpeed = 24.0f;
    ArcaneBoltFlight flight;
    flight.target = target;
    flight.levelSize = level ? short(level->getSize()) : 0;
    flight.wrapping = level && level->isWrapping();
    flight.waypoint = boltCorner(caster.getPosition());
    flight.path = reversedPath;
    flight.speed = speed;
    flight.game = graphics::RunningGameView::getCurrent();
    // Loaded here, so that the particle thread never registers a texture.
    flight.impactSprite = particleOn("arcane_bolt.png", target).sprite;
    bolt.onUpdate = std::move(flight);
    auto particle = spawn(bolt);
    bindLight(caster, particle, 2, BOLT_LIGHT);
    pause(roll(125, 200));
    return particle;
}

// The storm's neighbour order: left, right, up, down, each wrapped into the level.
std::array<Position2D<short>, 4> neighbours(Position2D<short> const& p, int size) {
    auto const wrap = [size](int c) { return short(std::abs(c + size) % size); };
    return {Position2D<short>{wrap(p.x - 1), p.y}, Position2D<short>{wrap(p.x + 1), p.y},
            Position2D<short>{p.x, wrap(p.y - 1)}, Position2D<short>{p.x, wrap(p.y + 1)}};
}

uint32_t key(Position2D<short> const& p) { return uint32_t(uint16_t(p.x)) | (uint32_t(uint16_t(p.y)) << 16); }

}  // namespace
}  // namespace school

void ArcaneBoltFlight::operator()(Particle& bolt) {
    using namespace school;
    // The particle thread keeps its own jitter; the game's draws stay on the game thread.
    thread_local std::minstd_rand jitter{20261216u};
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    float const a = 0.125f * speed;
    // The short way on a wrapping level: a path across the edge leaves the
    // level's coordinates and flies on beside the caster, where the view shows it.
    auto const towards = [this](float from, float to) {
        return Creatures::axisDifference(from, to, levelSize, wrapping);
    };
    Position2D<float> const at = bolt.getPosition();
    bolt.move(std::clamp(towards(at.x, waypoint.x), -a, a), std::clamp(towards(at.y, waypoint.y), -a, a));
    float const jx = u(jitter), jy = u(jitter);
    bolt.move(0.2f * jx - 0.1f, 0.2f * jy - 0.1f);

    Position2D<float> const now = bolt.getPosition();
    float const dx = towards(now.x, waypoint.x), dy = towards(now.y, waypoint.y);
    if (std::sqrt(dx * dx + dy * dy) > a) return;

    if (game) game->invalidateLightMap();
    if (path.empty()) {
        bolt.kill();
        // The particle thread plays the impact itself: the sound tables have a lock of their own.
        ResourceManager::playSoundThrottled(SOUND_IMPACT);
        if (game) {
            graphics::ParticleProperties burst;
            burst.sprite = impactSprite;
            // The target's tile, moved by the level's size when the bolt came across the edge.
            auto const nearBolt = [&](float from, short c) {
                return float(c) + (towards(from, float(c)) - (float(c) - from));
            };
            burst.position = Position2D<float>{nearBolt(now.x, target.x), nearBolt(now.y, target.y)};
            burst.alpha = 255;
            burst.fadeSpeed = 8;
            burst.growth = -0.03f;
            burst.rotationSpeed = -24.0f;
            game->getParticleEngine().addParticle(graphics::makeParticle(burst));
        }
        return;
    }
    waypoint = boltCorner(path.back());
    path.pop_back();
}

std::vector<std::shared_ptr<Particle>> spawnArcaneBolt(Creature& caster, Creature& target, int count, float speed) {
    using namespace school;
    std::vector<std::shared_ptr<Particle>> bolts;
    Level* level = caster.getCurrentLevel();
    std::vector<Position2D<short>> path;
    if (!level || !level->findPath(caster.getPosition(), target.getPosition(), path)) return bolts;
    std::reverse(path.begin(), path.end());
    for (int i = 0; i < count; ++i) bolts.push_back(launchBolt(caster, target.getPosition(), path, speed));
    return bolts;
}

bool castArcaneBolt(Creature& caster, int power, Creature& target) {
    using namespace school;
    auto const bolts = spawnArcaneBolt(caster, target, power / 8 + 1, 1.0f);
    int sum = 0;
    for (auto const& bolt : bolts) {
        waitFor(bolt);
        sum += roll(0, 2) + 2;
    }
    // One hit for the whole volley, also the empty one of an unreachable target.
    spellDamage(caster, target, SpellID::ARCANE_BOLT, sum, DamageType::MAGIC);
    return true;
}

std::vector<std::shared_ptr<Creature>> findStormTargets(Creature& caster) {
    using namespace school;
    std::vector<std::shared_ptr<Creature>> targets;
    Level* level = caster.getCurrentLevel();
    if (!level || level->getSize() <= 0) return targets;
    int const spellPower = caster.getAttribute(AttributeID::SPELL_POWER);
    size_t const maxTargets = size_t(std::max(0, spellPower / 5 + 3));
    int const maxSteps = spellPower / 10 + 10;
    bool const side = caster.isHostile();

    std::deque<std::pair<Position2D<short>, int>> queue{{caster.getPosition(), 0}};
    std::unordered_set<uint32_t> visited{key(caster.getPosition())};
    // One standing with the caster is found first, seen or not.
    if (auto enemy = level->getEnemyAt(caster.getPosition(), side)) targets.push_back(std::move(enemy));
    while (!queue.empty() && targets.size() < maxTargets) {
        auto const [p, steps] = queue.front();
        queue.pop_front();
        for (Position2D<short> const& n : neighbours(p, level->getSize())) {
            if (!visited.insert(key(n)).second) continue;
            if (level->getTile(n).isBlocking()) continue;
            if (steps < maxSteps) queue.emplace_back(n, steps + 1);
            auto enemy = level->getEnemyAt(n, side);
            if (!enemy || (enemy->isInvisible() && !caster.canSeeInvisible())) continue;
            targets.push_back(std::move(enemy));
            if (targets.size() >= maxTargets) return targets;
        }
    }
    return targets;
}

bool castArcaneStorm(Creature& caster, int power) {
    using namespace school;
    Level* level = caster.getCurrentLevel();
    auto const targets = findStormTargets(caster);
    float const speed = 0.1f * float(targets.size()) + 1.0f;
    std::vector<std::pair<std::shared_ptr<Particle>, std::shared_ptr<Creature>>> volley;
    for (auto const& target : targets) {
        std::vector<Position2D<short>> path;
        // A target no walk reaches gets no bolt and no damage.
        if (!level || !level->findPath(caster.getPosition(), target->getPosition(), path)) continue;
        std::reverse(path.begin(), path.end());
        volley.emplace_back(launchBolt(caster, target->getPosition(), path, speed), target);
    }
    int const low = 2 * power / 5, high = 4 * power / 5;
    for (auto const& [bolt, target] : volley) {
        waitFor(bolt);
        spellDamage(caster, *target, SpellID::ARCANE_STORM, roll(low, high), DamageType::MAGIC);
    }
    return true;
}

namespace school {
namespace {

// The tile of the square around the caster at (dx, dy): as it is inside the
// level's border, wrapped on a level that wraps, none otherwise.
std::optional<Position2D<short>> sprayTile(Level const& level, Position2D<short> const& centre, int dx, int dy) {
    int const x = centre.x + dx, y = centre.y + dy;
    if (level.isInBoundsXY(x, y)) return Position2D<short>{short(x), short(y)};
    if (!level.isWrapping() || level.getSize() <= 0) return std::nullopt;
    int const size = level.getSize();
    return Position2D<short>{short(std::abs(x + size) % size), short(std::abs(y + size) % size)};
}

constexpr int SPRAY_REACH = 10;
// The burst fades from alpha 150 by 4 an update (33 ms): about 1.25 s, and
// every flash pass lasts at least its flashes' 100 ms. The bound also ends the
// flashing where nothing animates the burst (headless) or its thread stalls.
constexpr int MAX_FLASH_PASSES = (150 / 4 + 1) * 33 / 100 + 1;

}  // namespace
}  // namespace school

bool castPrismaticSpray(Creature& caster, int power) {
    using namespace school;
    Level* level = caster.getCurrentLevel();
    Position2D<short> const centre = caster.getPosition();

    graphics::ParticleProperties burstRecord = particleOn("prismatic.png", centre);
    burstRecord.alpha = 150;
    burstRecord.fadeSpeed = 4;
    burstRecord.growth = 0.25f;
    burstRecord.rotationSpeed = 32.0f;
    auto const burst = spawn(burstRecord);

    graphics::ParticleProperties spark = particleOn("star.png", centre);
    spark.fadeSpeed = 4;
    for (int i = 0; i < 50; ++i) {
        spark.size = (Creatures::uniformReal() + 1.0f) * 0.1875f;
        uint8_t const r = uint8_t(Creatures::rollRange(0, 255));
        uint8_t const g = uint8_t(Creatures::rollRange(0, 255));
        uint8_t const b = uint8_t(Creatures::rollRange(0, 255));
        spark.colour = graphics::Colour{r, g, b};
        float const mx = 0.25f * Creatures::uniformReal() - 0.125f;
        float const my = 0.25f * Creatures::uniformReal() - 0.125f;
        spark.onUpdate = [mx, my](Particle& p) { p.move(mx, my); };
        spawn(spark);
    }
    sound(SOUND_LIGHT_GREATER);
    sound(SOUND_CHAOS);

    if (level) {
        graphics::ParticleProperties flash = particleAt("star.png", {0.0f, 0.0f});
        flash.size = 0.1f;
        flash.duration = 100;
        for (int pass = 0; pass < MAX_FLASH_PASSES && burst->isAlive(); ++pass) {
            std::vector<std::shared_ptr<Particle>> flashes;
            for (int dx = -SPRAY_REACH; dx <= SPRAY_REACH; ++dx) {
                for (int dy = -SPRAY_REACH; dy <= SPRAY_REACH; ++dy) {
                    auto const q = sprayTile(*level, centre, dx, dy);
                    if (!q) continue;
                    flash.position = Position2D<float>{float(q->x) + 0.5f, float(q->y) + 0.5f};
                    auto const channel = [] { return uint8_t(Creatures::uniformReal() < 0.5f ? 255 : 0); };
                    uint8_t const r = channel(), g = channel(), b = channel();
                    auto particle = spawn(flash);
                    level->addLightSource(particle, 0, graphics::Colour{r, g, b});
                    flashes.push_back(std::move(particle));
                }
            }
            if (auto* game = graphics::RunningGameView::getCurrent()) game->invalidateLightMap();
            for (auto const& particle : flashes) waitFor(particle);
        }
        if (auto* game = graphics::RunningGameView::getCurrent()) game->invalidateLightMap();
    }
    presentation().playSound(SOUND_IMPACT);

    int const low = power / 2;
    int const high = int(std::ceil(float(power) * 0.8333334f));
    static constexpr DamageType::Enum kinds[] = {DamageType::MAGIC, DamageType::FIRE, DamageType::POISON,
                                                 DamageType::LIGHTNING, DamageType::COLD};
    if (!level) return true;
    bool const side = caster.isHostile();
    for (int dx = -SPRAY_REACH; dx <= SPRAY_REACH; ++dx) {
        for (int dy = -SPRAY_REACH; dy <= SPRAY_REACH; ++dy) {
            auto const q = sprayTile(*level, centre, dx, dy);
            if (!q) continue;
            auto enemy = level->getEnemyAt(*q, side);
            if (!enemy) continue;
            DamageType::Enum const kind = kinds[Creatures::rollRange(0, 4)];
            spellDamage(caster, *enemy, SpellID::PRISMATIC_SPRAY, roll(low, high), kind);
        }
    }
    return true;
}

}  // namespace vorrak::ability
