// The steps the spell schools share (see school_helpers.h).
#include "ability/school_helpers.h"

#include <cmath>
#include <mutex>

#include "creatures/character_world.h"
#include "creatures/creature_rules.h"
#include "creatures/monster.h"
#include "creatures/summoned_creature.h"
#include "engine/frame_lock.h"
#include "game/presentation.h"
#include "game/save_game.h"
#include "graphics/particle.h"
#include "world/level.h"
#include "world/tile_kind.h"

namespace vorrak::ability::school {

namespace {

constexpr uint8_t FOREGROUND_WATERDROPS = 58;
constexpr uint8_t FOREGROUND_CAMPFIRE = 72;
constexpr uint8_t FOREGROUND_FLAMES_LARGE = 75;
constexpr uint8_t FOREGROUND_PIT_HOLE = 101;
constexpr uint8_t FOREGROUND_PIT_FLAMES_HIDDEN = 102;
constexpr uint8_t FOREGROUND_PIT_FLAMES = 103;
constexpr uint8_t BACKGROUND_MAGMA = 90;

AutoMapOpener autoMapOpener;

}  // namespace

void pause(int milliseconds) { presentation().pause(std::chrono::milliseconds(milliseconds)); }
void sound(SoundID id) { presentation().playSound(id); }
void logKey(char const* key, graphics::Colour const& colour) { Creatures::logMessage(Creatures::translate(key), colour); }
void logText(std::string const& text, graphics::Colour const& colour) { Creatures::logMessage(text, colour); }

std::shared_ptr<Particle> spawnAt(Position2D<short> const& tile, TileParticle const& particle) {
    graphics::ParticleProperties properties;
    properties.sprite = particle.sprite;
    // The particle keeps its centre where it is placed when its size differs from 1.
    properties.position = Position2D<float>{float(tile.x), float(tile.y)};
    properties.alpha = particle.alpha;
    properties.fadeSpeed = particle.fadeSpeed;
    properties.size = particle.size;
    properties.growth = particle.growth;
    properties.rotationSpeed = particle.rotationSpeed;
    properties.angle = particle.angle;
    properties.onUpdate = particle.onUpdate;
    properties.duration = particle.duration;
    return presentation().spawnParticle(properties);
}

Texture* particleSprite(char const* file) {
    graphics::ParticleProperties properties;
    graphics::loadParticleTexture(properties, file);
    return properties.sprite;
}

Texture* monsterSprite(Creature const& creature) {
    auto const* monster = dynamic_cast<Creatures::Monster const*>(&creature);
    return monster ? monster->getProfile().getSprite() : nullptr;
}

void shootProjectile(Creature const& caster, Position2D<short> const& target, char const* sprite, SoundID soundId,
                     bool turned) {
    presentation().playSound(soundId);
    graphics::ParticleProperties projectile;
    graphics::loadParticleTexture(projectile, sprite);
    projectile.position = Position2D<float>{float(caster.getX()), float(caster.getY())};
    if (turned) {
        projectile.angle = std::atan2(double(target.y - caster.getY()), double(target.x - caster.getX())) * 180.0 /
                           3.14159265358979323846;
    }
    projectile.onUpdate = [target](Particle& p) {
        float const dx = std::clamp(float(target.x) - p.getPosition().x, -0.3f, 0.3f);
        float const dy = std::clamp(float(target.y) - p.getPosition().y, -0.3f, 0.3f);
        p.move(dx, dy);
        if (std::lround(p.getPosition().x) == target.x && std::lround(p.getPosition().y) == target.y) p.kill();
    };
    // Never longer than a long flight across the view, should the target sit
    // across a level's wrapped edge.
    projectile.duration = 3000;
    presentation().waitForParticle(presentation().spawnParticle(projectile));
}

void summon(Creature& caster, SummonType::Enum kind, int power, Position2D<short> const& tile) {
    SaveGame* game = SaveGame::getCurrent();
    if (!game) return;
    auto creature = std::make_shared<Creatures::SummonedCreature>(kind, getSummonLevel(caster, power), tile,
                                                                  caster.getLevelId());
    game->addSummonedCreature(caster, creature);
}

void transform(Creature& caster, SummonType::Enum kind, int power) {
    SaveGame* game = SaveGame::getCurrent();
    if (!game) return;
    auto form = std::make_shared<Creatures::SummonedCreature>(kind, getSummonLevel(caster, power), caster.getSharedPtr());
    game->addSummonedCreature(caster, form);
}

void setForeground(Level& level, Position2D<short> const& tile, uint8_t kind) {
    std::lock_guard frame(frameLock());
    level.getTile(level.wrap(tile)).foreground = kind;
}

void setBackground(Level& level, Position2D<short> const& tile, uint8_t kind) {
    std::lock_guard frame(frameLock());
    level.getTile(level.wrap(tile)).background = kind;
}

void applyPuddleRule(Level& level, Position2D<short> const& at) {
    Position2D<short> const p = level.wrap(at);
    Tile const& tile = level.getTileConst(p);
    if (tile.foreground != 0 || tile.background == BACKGROUND_MAGMA) return;
    if (tile.hasFlag(TileFlag::BLOCKS_MOVEMENT | TileFlag::WATER | TileFlag::LAVA)) return;
    setForeground(level, p, FOREGROUND_WATERDROPS);
}

void applyDousingRule(Level& level, Position2D<short> const& at) {
    Position2D<short> const p = level.wrap(at);
    uint8_t const foreground = level.getTileConst(p).foreground;
    if (foreground >= FOREGROUND_CAMPFIRE && foreground <= FOREGROUND_FLAMES_LARGE) {
        setForeground(level, p, 0);
        invalidateLight();
    } else if (foreground == FOREGROUND_PIT_FLAMES_HIDDEN || foreground == FOREGROUND_PIT_FLAMES) {
        setForeground(level, p, FOREGROUND_PIT_HOLE);
        invalidateLight();
    }
}

std::optional<Position2D<short>> findTile(Level const& level, std::function<bool(Position2D<short> const&)> const& test) {
    for (short x = 0; x < level.getSize(); ++x) {
        for (short y = 0; y < level.getSize(); ++y) {
            if (test({x, y})) return Position2D<short>{x, y};
        }
    }
    return std::nullopt;
}

int durationOf(SpellID::Enum spell, int power) {
    SpellProfile const* profile = SpellProfile::getSpellProfile(spell);
    return profile ? profile->calculateDuration(power) : 0;
}

void invalidateLight() { Creatures::CharacterWorld::current().invalidateLightMap(); }

void setAutoMapOpener(AutoMapOpener opener) { autoMapOpener = std::move(opener); }

void openAutoMap(Level& level, std::vector<Position2D<short>> const& path) {
    if (autoMapOpener) autoMapOpener(level, path);
}

}  // namespace vorrak::ability::school
