// The Witchcraft school: charms and enthralment, poison and the spreading cloud
// of death, familiars, shape changes, the broomstick, banishing ghosts, terror,
// the siren's call, lock opening and the toad.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <deque>
#include <random>
#include <set>

#include "ability/school_helpers.h"
#include "creatures/character_world.h"
#include "creatures/creature.h"
#include "creatures/summoned_creature.h"
#include "engine/sound_ids.h"
#include "world/level.h"
#include "creatures/monster.h"
#include "engine/random.h"
#include "graphics/renderer.h"

namespace vorrak::ability {

namespace school {
namespace {

using Creatures::Creature;
using S = SpellID;
using B = TargetingBits;
using D = AbilityDuration;


void charm(Creature& target, int turns) { target.addSpellEffect(S::STATUS_CHARMED, turns, true, {}); }

void witchcraftApply(SpellID::Enum spell, Creature& target, int turns, std::vector<AttributeModifier> const& modifiers = {}) {
    SpellProfile::getSpellProfile(spell)->applyEffect(target, turns, false, modifiers);
}

// A form lives by its summon level (the power, the caster's level and a
// master conjurer's half again), not by the MEDIUM class of the power alone.
int formTurns(Creature const& caster, int power) {
    return Creatures::SummonedCreature::shapeshiftTurns(getSummonLevel(caster, power));
}

bool charmSpell(Creature& caster, int power, Creature& target) {
    drawStarEffectForSpell(caster.getPosition(), S::CHARM);
    drawStarEffectForSpell(target.getPosition(), S::CHARM);
    sound(SOUND_LAAA);
    pause(200);
    charm(target, own(S::CHARM).effectTurns(caster, power));
    return true;
}

bool witchSight(Creature& caster, int power) {
    drawStarEffectForSpell(caster.getPosition(), S::WITCH_SIGHT);
    sound(SOUND_DARK_BLESSING);
    spawnIconParticle(S::WITCH_SIGHT, caster.getPosition(), {4});
    witchcraftApply(S::WITCH_SIGHT, caster, own(S::WITCH_SIGHT).effectTurns(caster, power),
                    {AttributeModifier{AttributeID::PERCEPTION, int16_t(power)}});
    return true;
}

bool catShape(Creature& caster, int power) {
    if (takesNoOtherShape(caster)) return false;
    drawStarEffectForSpell(caster.getPosition(), S::CAT_SHAPE);
    sound(SOUND_SUCCESS);
    pause(500);
    transform(caster, Creatures::SummonType::CAT, power);
    return true;
}

bool poison(Creature& caster, int power, Creature& target) {
    drawStarEffectForSpell(caster.getPosition(), S::POISON);
    presentation().waitForParticle(
        Creatures::spawnProjectile(caster, target.getPosition(), "acid_splash.png", SOUND_SPLASH, true));
    int n = power / 5;
    if (n > 0) n = Creatures::rollRange(n, 6 * n);
    sound(SOUND_DOUSE);
    spellDamage(caster, target, S::POISON, n, DamageType::POISON);
    // A poison of no turns is none: an effect stores its turns plus one.
    if (n / 2 > 0) target.inflictPoison(n / 2);
    return true;
}

bool banishGhosts(Creature& caster, int) {
    drawStarEffectForSpell(caster.getPosition(), S::BANISH_GHOSTS);
    sound(SOUND_EXORCISM);
    pause(500);
    Level* level = caster.getCurrentLevel();
    if (!level) return true;
    for (auto const& creature : level->getAllCreatures()) {
        if (!creature->isAlive() || !creature->isCreatureType(Creatures::CreatureType::SPIRIT)) continue;
        if (creature->isHostile() == caster.isHostile()) continue;
        if (wrappedDistance(level, creature->getPosition(), caster.getPosition()) > 3) continue;
        creature->die(caster.getName(), nullptr);
    }
    return true;
}

bool enthrall(Creature& caster, int, Creature& target) {
    drawStarEffectForSpell(caster.getPosition(), S::ENTHRALL);
    sound(SOUND_LAAA);
    spawnIconParticle(S::ENTHRALL, caster.getPosition(), {4});
    pause(200);
    charm(target, SpellEffect::PERMANENT);
    return true;
}

bool openLockSpell(Creature& caster, int, Position2D<short> const& tile) {
    Level* level = caster.getCurrentLevel();
    if (level && openLock(caster, level->wrap(tile), false)) {
        sound(SOUND_LOCK_PICK);
        return true;
    }
    showInvalidTargetMessage();
    return false;
}

// A monster becomes a toad: the old one leaves the game without dying (no
// death rules, no reward) and a toad takes its cell. A cell the monster
// shares (a hero sneaking or spirit walking on it) holds no toad, and a toad
// that cannot appear leaves the monster be: the spell is refused as for a
// blocked target, the monster untouched.
bool toad(Creature& caster, int, Creature& target) {
    Level* level = caster.getCurrentLevel();
    Level* home = target.getCurrentLevel();
    if (!home) home = level;
    if (target.getType() != GameObject::MONSTER || !level ||
        home->isHeldByOther(target.getPosition(), &target)) {
        showInvalidTargetMessage();
        return false;
    }
    drawStarEffectForSpell(caster.getPosition(), S::TOAD);
    drawStarEffectForSpell(target.getPosition(), S::TOAD);
    sound(SOUND_CHAOS);
    pause(400);
    sound(SOUND_FROG);
    // The pause may have let the cell change: the level asks again as it replaces.
    if (!home->replaceMonster(target, Creatures::MonsterID::TOAD)) {
        showInvalidTargetMessage();
        return false;
    }
    return true;
}

bool terror(Creature& caster, int power) {
    drawStarEffectForSpell(caster.getPosition(), S::TERROR);
    sound(SOUND_HOWL);
    pause(500);
    Level* level = caster.getCurrentLevel();
    if (!level) return true;
    int const radius = power > 74 ? power / 15 : 4;
    SpellProfile const& profile = *SpellProfile::getSpellProfile(S::TERROR);
    for (auto const& creature : level->getAllCreatures()) {
        if (!creature->isAlive() || creature->isHostile() == caster.isHostile()) continue;
        if (wrappedDistance(level, creature->getPosition(), caster.getPosition()) > radius) continue;
        if (creature->isImmuneToFear()) continue;
        applyFear(profile, caster, *creature, power);
    }
    return true;
}

// The spread of the cloud of death from its centre: every position taken from
// the queue is handed to `visit`, in order. The neighbours of each position are
// put in a random order by `shuffle`; the cast shuffles with the game's
// generator, the aiming preview with a generator of its own.
template <typename Shuffle, typename Visit>
void spreadCloud(Level const& level, Position2D<short> const& centre, Shuffle&& shuffle, Visit&& visit) {
    int const size = level.getSize();
    auto const key = [](Position2D<short> const& p) { return (uint32_t(uint16_t(p.x)) << 16) | uint16_t(p.y); };
    std::deque<Position2D<short>> queue{centre};
    std::set<uint32_t> visited{key(centre)};
    while (!queue.empty()) {
        Position2D<short> const p = queue.front();
        queue.pop_front();
        visit(p);
        std::array<Position2D<short>, 4> around{{{short(p.x - 1), p.y}, {short(p.x + 1), p.y},
                                                 {p.x, short(p.y - 1)}, {p.x, short(p.y + 1)}}};
        shuffle(around);
        for (Position2D<short> n : around) {
            n = {short(std::abs(n.x + size) % size), short(std::abs(n.y + size) % size)};
            if (!visited.insert(key(n)).second) continue;
            if (level.getTileConst(n).isBlocking()) continue;
            if (wrappedDistance(&level, n, centre) > 2) break;
            queue.push_back(n);
        }
    }
}

bool cloudOfDeath(Creature& caster, int power, Position2D<short> const& tile) {
    Level* level = caster.getCurrentLevel();
    if (!level) return false;
    drawStarEffectForSpell(caster.getPosition(), S::CLOUD_OF_DEATH);
    sound(SOUND_DEATH_MAGIC);
    auto const shuffle = [](std::array<Position2D<short>, 4>& around) { globalRandom.shuffle(around); };
    spreadCloud(*level, level->wrap(tile), shuffle, [&](Position2D<short> const& p) {
        graphics::ParticleProperties cloud = particleOn("poison_breath.png", p);
        cloud.fadeSpeed = 4;
        cloud.growth = 0.03f;
        cloud.rotationSpeed = 7.0f;
        presentation().spawnParticle(cloud);
        pause(200);
        if (auto const enemy = Creatures::getEnemyAt(*level, p, caster.isHostile())) {
            spellDamage(caster, *enemy, S::CLOUD_OF_DEATH, roll(power / 5 + 4, power / 2 + 8), DamageType::POISON);
            enemy->inflictPoison(power / 5 + 2);
        }
    });
    return true;
}

// The aiming preview: the tile cursor, and over a free tile the shape one cast
// could take. Runs on the drawing thread, so its shuffles use a generator of
// that thread and never the game's.
void drawCloudPreview(Renderer& renderer, Creature const& caster, Position2D<short> const& candidate) {
    Level* level = caster.getCurrentLevel();
    if (!level) return;
    if (!level->isWrapping() && !level->isInGrid(candidate.x, candidate.y)) {
        renderer.drawTileCursor(candidate, graphics::Colour{255, 0, 0}, 255);
        return;
    }
    Position2D<short> const centre = level->wrap(candidate);
    if (level->getTileConst(centre).isBlocking()) {
        renderer.drawTileCursor(candidate, graphics::Colour{255, 0, 0}, 255);
        return;
    }
    renderer.drawTileCursor(candidate, SpellSchool(SpellSchool::WITCHCRAFT).getColour(), 255);
    thread_local std::minstd_rand preview{20261216u};
    Texture* sprite = ResourceManager::getTexture(ResourceManager::getTextureID("particles/poison_breath.png"));
    Position2D<float> const origin = renderer.getViewOrigin();
    float const w = float(renderer.getTileWidth()), h = float(renderer.getTileHeight());
    // Drawn where the cursor is, so a cloud across the seam shows beside it.
    Position2D<short> const shift{short(candidate.x - centre.x), short(candidate.y - centre.y)};
    auto const shuffle = [](std::array<Position2D<short>, 4>& around) {
        std::shuffle(around.begin(), around.end(), preview);
    };
    spreadCloud(*level, centre, shuffle, [&](Position2D<short> const& p) {
        float const x = float(p.x + shift.x) - origin.x, y = float(p.y + shift.y) - origin.y;
        renderer.drawTexture(sprite, x * w, y * h, w, h, graphics::Colour{255, 255, 255}, 128);
    });
}

bool callOfTheSiren(Creature& caster, int power) {
    drawStarEffectForSpell(caster.getPosition(), S::CALL_OF_THE_SIREN);
    sound(SOUND_SCREAMING_WOMAN);
    pause(500);
    Level* level = caster.getCurrentLevel();
    if (!level) return true;
    int const reach = power / 10 + 4;
    for (int dx = -reach; dx <= reach; ++dx) {
        for (int dy = -reach; dy <= reach; ++dy) {
            Position2D<short> const p{short(caster.getX() + dx), short(caster.getY() + dy)};
            if (!level->isWrapping() && !level->isInGrid(p.x, p.y)) continue;
            auto const enemy = Creatures::getEnemyAt(*level, p, caster.isHostile());
            if (!enemy || enemy->isCreatureType(Creatures::CreatureType::UNDEAD) ||
                enemy->isCreatureType(Creatures::CreatureType::GOLEM)) {
                continue;
            }
            if (float(d100()) <= enemy->getResistance(DamageType::MAGIC) + 15.0f) {
                showResistMagicMessage(*enemy);
                continue;
            }
            charm(*enemy, own(S::CALL_OF_THE_SIREN).effectTurns(caster, power));
            drawStarEffectForSpell(enemy->getPosition(), S::CALL_OF_THE_SIREN);
        }
    }
    return true;
}

bool dragonshape(Creature& caster, int power) {
    if (takesNoOtherShape(caster)) return false;
    drawStarEffectForSpell(caster.getPosition(), S::DRAGONSHAPE);
    sound(SOUND_ROAR);
    pause(500);
    transform(caster, Creatures::SummonType::DRAGON, power);
    return true;
}

}  // namespace
}  // namespace school

void SpellProfile::initializeWitchcaftMagic() {
    using namespace school;
    using T = SpellTargetType;
    using C = Creatures::CreatureType::Enum;
    SpellSchool const school(SpellSchool::WITCHCRAFT);
    std::initializer_list<B::Enum> const line{B::STRAIGHT_LINE};
    // Built in this order; the registry slots are by id.
    store(std::make_unique<CreatureTargetSpell>(S::CHARM, 1, school, T::ENEMY, D::LONG, 4, false, false, line, C::HUMANOID, charmSpell));
    store(std::make_unique<CasterTargetSpell>(S::WITCH_SIGHT, 2, school, D::LONG, 3, false, witchSight));
    store(std::make_unique<CasterTargetSpell>(S::CAT_SHAPE, 3, school, D::MEDIUM, 5, false, catShape)).turnsRule = formTurns;
    store(std::make_unique<CreatureTargetSpell>(S::POISON, 4, school, T::ENEMY, D::NOT_APPLICABLE, 5, false, false, line, C::NONE, poison));
    store(std::make_unique<TileTargetSpell>(S::CONJURE_SPIDER, 5, school, 10, false, line,
                                            summonOnTile(S::CONJURE_SPIDER, Creatures::SummonType::SPIDER, SOUND_SNAKE, false)));
    store(std::make_unique<TileTargetSpell>(S::OPEN_LOCK, 9, school, 6, false, std::initializer_list<TargetingBits::Enum>{B::ADJACENT}, openLockSpell));
    store(std::make_unique<TileTargetSpell>(S::SUMMON_TIGER, 10, school, 14, false, line,
                                            summonOnTile(S::SUMMON_TIGER, Creatures::SummonType::TIGER, SOUND_BLACK_CAT, false)));
    store(std::make_unique<CasterTargetSpell>(S::BANISH_GHOSTS, 6, school, D::NOT_APPLICABLE, 7, false, banishGhosts));
    store(std::make_unique<CasterTargetSpell>(S::BROOMSTICK, 7, school, D::SHORT, 6, false,
                                              selfEnchantment(S::BROOMSTICK, {SOUND_SUCCESS, 500, [](int) {
                                                                  return std::vector<AttributeModifier>{};
                                                              }})));
    store(std::make_unique<CreatureTargetSpell>(S::ENTHRALL, 8, school, T::ENEMY, D::PERMANENT, 7, false, false, line, C::NONE, enthrall));
    store(std::make_unique<CreatureTargetSpell>(S::TOAD, 11, school, T::ENEMY, D::PERMANENT, 6, false, false, line, C::NONE, toad));
    store(std::make_unique<CasterTargetSpell>(S::TERROR, 12, school, D::SHORT, 8, false, terror));
    auto& cloud = store(std::make_unique<TileTargetSpell>(S::CLOUD_OF_DEATH, 13, school, 9, false, std::initializer_list<TargetingBits::Enum>{B::STRAIGHT_LINE, B::ALLOW_DIAGONAL}, cloudOfDeath));
    cloud.cursorRenderer = drawCloudPreview;
    store(std::make_unique<CasterTargetSpell>(S::CALL_OF_THE_SIREN, 14, school, D::FLEETING, 12, false, callOfTheSiren));
    store(std::make_unique<CasterTargetSpell>(S::DRAGONSHAPE, 15, school, D::MEDIUM, 12, true, dragonshape)).turnsRule = formTurns;
}

}  // namespace vorrak::ability
