// The Fire school (FIRE_MAGIC, ids 44 to 57): fire missiles, a ward, a torch,
// the drying of water and the cooling of lava, two auras, the charming of fire
// creatures, the phoenix and a firestorm over the whole level. No spell of the
// school sets a tile burning: every flame it shows is a particle.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_set>

#include "ability/school_helpers.h"
#include "ability/spell_kinds.h"
#include "creatures/creature.h"
#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "engine/random.h"
#include "engine/sound_ids.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "world/level.h"
#include "world/tile_rules.h"

namespace vorrak::ability {

using Creatures::Creature;

namespace school {
namespace {

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

using S = SpellID;
using D = AbilityDuration;
using TB = TargetingBits;

constexpr graphics::Colour FIRE_LIGHT{255, 128, 128};

SpellProfile const& fireProfileOf(SpellID::Enum id) { return *SpellProfile::getSpellProfile(id); }

// Puts the spell's own effect on its caster, for the turns its profile works out from the power.
// The auras pass no modifiers: their effect changes no attribute and matters only to the rules
// that look for it.
void fireApplyOwn(SpellID::Enum id, Creature& caster, int power, std::vector<AttributeModifier> const& modifiers = {}) {
    SpellProfile const& profile = fireProfileOf(id);
    profile.applyEffect(caster, profile.effectTurns(caster, power), false, modifiers);
}

// The width of the player's view in tiles; a screen's worth where none is shown (headless).
float viewWidthInTiles() {
    Renderer* renderer = gameEngine ? gameEngine->getRenderer() : nullptr;
    return renderer ? renderer->getViewWidthInTiles() : 20.0f;
}

// A factor of 1 or 2 for the damage. The area spells roll it once per cast and reuse it, so one
// lucky roll doubles the damage to all their targets alike.
int doubling(Creature& caster) { return rollDoubleDamage(caster) ? 2 : 1; }

// Sides are compared, not absolute: for a hostile caster the enemies are those that are not
// hostile. The caster never counts as its own enemy.
bool isEnemyOf(Creature const& caster, Creature const& other) { return other.isHostile() != caster.isHostile(); }

// Coordinates taken into the level the long way round: |c + size| mod size.
Position2D<short> wrapped(Level const& level, int x, int y) {
    // Adding the size first makes small negative coordinates come out right: with size 40, -1
    // gives 39 and 41 gives 1. The floor of 1 keeps the remainder from dividing by zero. The
    // level's wrapping setting is not consulted.
    int const size = std::max(1, int(level.getSize()));
    return {short(std::abs(x + size) % size), short(std::abs(y + size) % size)};
}

// A fire missile of the school (sound 75) that the game thread follows to its end.
void flyFlame(Creature& caster, Position2D<short> const& target, std::string const& sprite, bool oriented,
              std::function<void(graphics::ParticleProperties&)> const& shape, bool lit) {
    auto missile = Creatures::spawnProjectile(caster, target, sprite, SOUND_FLAME, oriented, shape);
    // The light has to be bound before the wait, since waitFor comes back only when the missile's
    // flight is over.
    if (lit) bindLight(caster, missile, 2, FIRE_LIGHT);
    waitFor(missile);
}

// With power 20 the damage is 20 / 5 plus 2 to 6, so 6 to 10, or 12 to 20 when doubled. It is
// dealt only after the missile has landed and the blow has sounded.
bool spark(Creature& caster, int power, Creature& target) {
    int const bonus = roll(2, 6);
    int const m = doubling(caster);
    flyFlame(caster, target.getPosition(), "spark.png", false, [](graphics::ParticleProperties& p) {
        p.rotationSpeed = 18.0f;
        p.alpha = 128;
        p.angle = double(roll(0, 360));
    }, false);
    presentation().playRandomBlowSound();
    spellDamage(caster, target, S::SPARK, (power / 5 + bonus) * m, DamageType::FIRE);
    return true;
}

bool torch(Creature& caster, int power) {
    sound(SOUND_FLAME);
    // As many turns as the power itself, not the SHORT class (its turns rule).
    SpellProfile const& profile = fireProfileOf(S::TORCH);
    profile.applyLightEffect(caster, profile.effectTurns(caster, power), 5, graphics::Colour{255, 132, 112});
    return true;
}

// With power 20 the roll runs from 11 to 28, and doubling makes that 22 to 56. Both rolls are made
// before the missile flies, but the target is hurt only after it lands.
bool fireBolt(Creature& caster, int power, Creature& target) {
    int const damage = roll(power / 2 + 1, power + 8);
    int const m = doubling(caster);
    flyFlame(caster, target.getPosition(), "flame.png", true, [](graphics::ParticleProperties& p) { p.alpha = 200; },
             true);
    presentation().playRandomBlowSound();
    spellDamage(caster, target, S::FIRE_BOLT, damage * m, DamageType::FIRE);
    return true;
}

// The show shared by the three outcomes of evaporate. It runs before the change, so the creature,
// water or ice is still there during the half second of sparkle.
void steam(Position2D<short> const& tile) {
    drawStarEffectForSpell(tile, S::EVAPORATE);
    sound(SOUND_DOUSE);
    pause(500);
}

// Takes the first match and stops: an enemy on the tile, then water, then drops or an ice block.
// An enemy standing in water therefore dies and the water stays. With none of these the player
// gets the invalid target message and the cast reports false.
bool evaporate(Creature& caster, int, Position2D<short> const& aimed) {
    Level* level = caster.getCurrentLevel();
    if (!level) return false;
    Position2D<short> const tile = level->wrap(aimed);
    if (auto enemy = level->getEnemyAt(tile, caster.isHostile())) {
        steam(tile);
        // Whatever it is: only the rescues from death can save it.
        enemy->die(Creatures::spellName(S::EVAPORATE), &caster);
        return true;
    }
    Tile& ground = level->getTile(tile);
    if (ground.hasFlag(TileFlag::WATER)) {
        steam(tile);
        // Locked only after steam has finished its pause and only for the write; taken any
        // earlier, the lock would be held for the whole half second.
        std::lock_guard frame(frameLock());
        ground.background = level->getFloorKind();
        return true;
    }
    if (ground.foreground == fg::WATERDROPS || ground.foreground == fg::ICE_BLOCK) {
        steam(tile);
        std::lock_guard frame(frameLock());
        ground.foreground = fg::EMPTY;
        return true;
    }
    showInvalidTargetMessage();
    return false;
}

// Either sign is enough, the flag or the magma background, so both spreading and the target test
// treat the two alike.
bool isLava(Tile const& tile) { return tile.hasFlag(TileFlag::LAVA) || tile.background == bg::MAGMA; }

// Packs a position into one number for the visited sets: x fills the low 16 bits and y the high
// 16, so (3, 2) becomes 2 * 65536 + 3 = 131075. The cast through uint16_t keeps a negative x from
// spilling its sign bits into y.
uint32_t fireKey(Position2D<short> const& p) { return uint32_t(uint16_t(p.x)) | (uint32_t(uint16_t(p.y)) << 16); }

// Breadth first through connected lava from the target, power / 5 tiles at most.
bool lavaToRock(Creature& caster, int power, Position2D<short> const& aimed) {
    Level* level = caster.getCurrentLevel();
    // The level is tested first because the lava test needs it. A missing level and a target
    // without lava end the same way, with the message and false.
    if (!level || !isLava(level->getTile(level->wrap(aimed)))) {
        showInvalidTargetMessage();
        return false;
    }
    Position2D<short> const start = level->wrap(aimed);
    std::deque<Position2D<short>> queue{start};
    std::unordered_set<uint32_t> visited{fireKey(start)};
    // Each round turns one tile, so power 27 gives at most 5; a smaller pool empties the queue and
    // ends the loop sooner.
    for (int i = 0; i < power / 5 && !queue.empty(); ++i) {
        Position2D<short> const p = queue.front();
        queue.pop_front();
        drawStarEffectForSpell(p, S::LAVA_TO_ROCK);
        sound(SOUND_SAND);
        pause(300);
        {
            // The inner block releases the lock before the neighbours are examined and before the
            // next round's pause of 300 milliseconds.
            std::lock_guard frame(frameLock());
            level->getTile(p).background = bg::FLOOR_DIRT;  // always plain floor, whatever the level's
        }
        std::array<Position2D<short>, 4> around{wrapped(*level, p.x - 1, p.y), wrapped(*level, p.x + 1, p.y),
                                                wrapped(*level, p.x, p.y - 1), wrapped(*level, p.x, p.y + 1)};
        // Without the shuffle a limited number of tiles would always spread in the same order:
        // left, right, up, down.
        globalRandom.shuffle(around);
        for (Position2D<short> const& n : around) {
            // A tile is marked when it is queued, not when it is turned, so one reached from two
            // sides enters the queue once. The lava test comes first, which keeps other tiles out
            // of the set.
            if (isLava(level->getTile(n)) && visited.insert(fireKey(n)).second) queue.push_back(n);
        }
    }
    return true;
}

bool fireball(Creature& caster, int power, Position2D<short> const& target) {
    int const m = doubling(caster);
    flyFlame(caster, target, "fireball.png", true, [](graphics::ParticleProperties& p) { p.alpha = 200; }, false);
    sound(SOUND_FIREBALL);
    // With power 30 the damage runs from 18 to 34. The gap of 16 is scaled along with the maximum,
    // so a doubled cast gives 36 to 68.
    int const most = (power / 3 + 24) * m;
    int const least = most - 16 * m;
    // Friend, foe and the caster alike within a tile of the target.
    Creatures::spawnExplosion(caster, caster.getName(), target, least, most);
    return true;
}

bool auraOfFire(Creature& caster, int power) {
    drawStarEffectForSpell(caster.getPosition(), S::AURA_OF_FIRE);
    sound(SOUND_FLAME_2);
    pause(400);
    // Works through the rules that look for it: webs burn, ice melts, frost breath fails.
    fireApplyOwn(S::AURA_OF_FIRE, caster, power);
    return true;
}

// T and every open tile within two steps of it (the larger axis distance) that
// a walk through open tiles of that square reaches, in the order found.
std::vector<Position2D<short>> dragonFireArea(Level& level, Position2D<short> const& centre) {
    // The stack makes this a depth-first walk, so the order found is not by distance. The centre
    // is taken without the blocking test, and at most 5 x 5 tiles result.
    std::vector<Position2D<short>> area;
    std::vector<Position2D<short>> stack{centre};
    std::unordered_set<uint32_t> visited{fireKey(centre)};
    while (!stack.empty()) {
        Position2D<short> const p = stack.back();
        stack.pop_back();
        area.push_back(p);
        Position2D<short> const around[] = {wrapped(level, p.x - 1, p.y), wrapped(level, p.x + 1, p.y),
                                            wrapped(level, p.x, p.y - 1), wrapped(level, p.x, p.y + 1)};
        for (Position2D<short> const& n : around) {
            // Marked before the other tests, so a rejected tile is looked at once only. That loses
            // nothing, since blocking and distance depend on the tile and not on the way to it.
            if (!visited.insert(fireKey(n)).second) continue;
            if (level.getTile(n).isBlocking()) continue;
            // Distance is measured across the level's edge, to match the wrapped neighbours; a
            // plain difference would cut the area off there.
            int const distance = std::max(wrappedAxisDistance(&level, n.x, centre.x),
                                          wrappedAxisDistance(&level, n.y, centre.y));
            if (distance > 2) continue;
            stack.push_back(n);
        }
    }
    return area;
}

// Missile and blast are both waited for before anyone is hurt. Unlike fireball this spares the
// caster's own side, and walls shape the area, as dragonFireArea does not walk through them.
bool dragonFire(Creature& caster, int power, Position2D<short> const& aimed) {
    Level* level = caster.getCurrentLevel();
    if (!level) return false;
    Position2D<short> const target = level->wrap(aimed);
    int const m = doubling(caster);
    flyFlame(caster, target, "fireball.png", true, [](graphics::ParticleProperties& p) {
        p.alpha = 200;
        p.size = 2.0f;
    }, true);
    graphics::ParticleProperties blast = particleOn("explosion.png", target);
    blast.fadeSpeed = 8;
    blast.size = 6.0f;
    blast.angle = double(Creatures::uniformReal()) * 360.0;
    blast.rotationSpeed = 24.0f;
    auto const burst = spawn(blast);
    bindLight(caster, burst, 6, FIRE_LIGHT);
    sound(SOUND_FIREBALL);
    waitFor(burst);
    for (Position2D<short> const& tile : dragonFireArea(*level, target)) {
        for (auto const& creature : level->getCreaturesAt(tile)) {
            if (!isEnemyOf(caster, *creature)) continue;
            // Each enemy gets its own roll but shares the doubling: with power 40 that is 32 to
            // 68, or 64 to 136 doubled.
            spellDamage(caster, *creature, S::DRAGON_FIRE, (power / 2 + 12 + roll(0, 36)) * m, DamageType::FIRE);
            pause(250);
        }
    }
    return true;
}

// Reduces a difference to a step of -1, 0 or 1.
int sign(int v) { return (v > 0) - (v < 0); }

// The target gives only a direction, one of eight: an offset of (5, 0) steps by (1, 0), and (3, 1)
// steps by (1, 1). The lance then runs its full length past the target, 7 tiles with power 40. A
// target on the caster's own tile gives no direction and is refused.
bool fireLance(Creature& caster, int power, Position2D<short> const& target) {
    Level* level = caster.getCurrentLevel();
    Position2D<short> const from = caster.getPosition();
    if (!level || target == from) {
        showInvalidTargetMessage();
        return false;
    }
    sound(SOUND_FIREBALL);
    drawStarEffectForSpell(from, S::FIRELANCE);
    int const m = doubling(caster);
    int const dx = sign(target.x - from.x), dy = sign(target.y - from.y);
    for (int k = 1; k <= power / 10 + 3; ++k) {
        Position2D<short> const p = wrapped(*level, from.x + k * dx, from.y + k * dy);
        // The wall's tile gets neither flame nor damage. The result is still true, because the
        // cast has taken place even if the first tile is blocked.
        if (level->getTile(p).isBlocking()) return true;  // the lance ends at the wall
        graphics::ParticleProperties flame = particleOn("flame.png", p);
        flame.alpha = 200;
        flame.size = 2.0f;
        flame.growth = -0.05f;
        flame.angle = 90.0;
        flame.duration = 1000;
        // The flame is not waited for, so those on earlier tiles can still burn while the lance
        // moves on; only the short pauses set its pace.
        bindLight(caster, spawn(flame), 2, FIRE_LIGHT);
        for (auto const& creature : level->getCreaturesAt(p)) {
            if (!isEnemyOf(caster, *creature)) continue;
            // With power 30 each enemy on the tile takes 13 to 22, times the doubling shared by
            // the whole lance.
            spellDamage(caster, *creature, S::FIRELANCE, (power / 3 + 3 + roll(0, 9)) * m, DamageType::FIRE);
            pause(250);
        }
        pause(250);
    }
    return true;
}

bool soulOfFire(Creature& caster, int power) {
    drawStarEffectForSpell(caster.getPosition(), S::SOUL_OF_FIRE);
    sound(SOUND_FLAME);
    pause(500);
    // Works through the cast: each fire spell of the bearer heals it.
    fireApplyOwn(S::SOUL_OF_FIRE, caster, power);
    return true;
}

bool phoenix(Creature& caster, int) {
    drawStarEffectForSpell(caster.getPosition(), S::PHOENIX);
    sound(SOUND_FIREBALL);
    // Every effect goes (blessings, curses, lights); the maxima are read afterwards.
    std::vector<SpellEffect> const effects = caster.getSpellEffects();
    // The loop runs over a copy of the list, because each removal changes the caster's own.
    for (SpellEffect const& effect : effects) caster.removeSpellEffect(effect.getSpellID());
    // Filling health and armour before the effects are gone would use maxima that still count
    // their bonuses or penalties.
    caster.setHitPoints(caster.getAttribute(AttributeID::MAX_HEALTH));
    caster.setArmour(caster.getAttribute(AttributeID::ARMOUR));
    graphics::ParticleProperties rebirth = particleOn("explosion.png", caster.getPosition());
    rebirth.fadeSpeed = 8;
    rebirth.size = 2.0f;
    rebirth.angle = double(roll(1, 360));
    rebirth.rotationSpeed = 24.0f;
    waitFor(spawn(rebirth));
    return true;
}

// Charms every enemy of the fire type on the level, near or far, for the same number of turns. The
// sparkle and icon play first, and the cast counts as done even if no such creature is found.
bool dominateFire(Creature& caster, int power) {
    drawStarEffectForSpell(caster.getPosition(), S::DOMINATE_FIRE);
    sound(SOUND_FLAME_2);
    graphics::ParticleProperties icon = particleOn("star.png", caster.getPosition());
    icon.sprite = fireProfileOf(S::DOMINATE_FIRE).getIcon();
    icon.fadeSpeed = 8;
    icon.growth = 0.05f;
    waitFor(spawn(icon));
    Level* level = caster.getCurrentLevel();
    if (!level) return true;
    int const turns = fireProfileOf(S::DOMINATE_FIRE).effectTurns(caster, power);
    for (short x = 0; x < level->getSize(); ++x) {
        for (short y = 0; y < level->getSize(); ++y) {
            auto enemy = level->getEnemyAt({x, y}, caster.isHostile());
            if (enemy && enemy->isCreatureType(Creatures::CreatureType::FIRE))
                enemy->addSpellEffect(S::STATUS_CHARMED, turns, true, {});
        }
    }
    return true;
}

// First the show, then the damage: the explosions are mere decoration around the caster, while the
// harm reaches every enemy on the level, in view or not. Webs and ice blocks go from all tiles,
// whoever stands there.
bool armageddon(Creature& caster, int power) {
    Position2D<short> const centre = caster.getPosition();
    drawStarEffectForSpell(centre, S::ARMAGEDDON);
    sound(SOUND_FLAME);
    pause(500);
    int const m = doubling(caster);
    sound(SOUND_FLAME_2);
    // Explosions strewn over the view, not waited for.
    float const width = viewWidthInTiles();
    graphics::ParticleProperties blast = particleOn("explosion.png", centre);
    blast.fadeSpeed = 8;
    blast.rotationSpeed = 24.0f;
    for (int i = 0; i < 32; ++i) {
        // The offset is up to half the view width to either side: with a width of 20, up to 10
        // tiles. The cast to int below then puts each blast on a whole tile.
        float const x = float(centre.x) + (Creatures::uniformReal() - 0.5f) * width;
        float const y = float(centre.y) + (Creatures::uniformReal() - 0.5f) * width;
        blast.position = Position2D<float>{float(int(x)), float(int(y))};
        blast.size = 5.0f * (1.0f + Creatures::uniformReal());
        blast.angle = double(roll(1, 360));
        spawn(blast);
        // Sounds for i = 0, 8, 16 and 24, so four times and not once for each of the 32 blasts.
        if (i % 8 == 0) sound(SOUND_FIREBALL);
    }
    Level* level = caster.getCurrentLevel();
    if (!level) return true;
    // The level is square, so the one size bounds both axes. Each enemy rolls for itself, 20 to 40
    // with power 40, and then takes the doubling rolled once above.
    for (short x = 0; x < level->getSize(); ++x) {
        for (short y = 0; y < level->getSize(); ++y) {
            if (auto enemy = level->getEnemyAt({x, y}, caster.isHostile()))
                spellDamage(caster, *enemy, S::ARMAGEDDON, roll(power / 2, power) * m, DamageType::FIRE);
            Tile& tile = level->getTile({x, y});
            if (tile.foreground == fg::WEB || tile.foreground == fg::ICE_BLOCK) {
                // Taken per tile that changes, so the lock is not held while damage is dealt or
                // the rest of the level is searched.
                std::lock_guard frame(frameLock());
                tile.foreground = fg::EMPTY;
            }
        }
    }
    return true;
}

// The aiming overlay of the two area spells: a flame square of n x n tiles on
// the candidate tile, shown only where the caster has a straight path to it.
TargetCursorRenderer flameCursor(int n) {
    // The size is captured by value because the renderer is stored in the spell's profile and
    // called long after flameCursor has returned.
    return [n](Renderer& renderer, Creature const& caster, Position2D<short> const& tile) {
        if (!caster.hasStraightPathTo(tile.x, tile.y, false, false)) return;
        Texture* flame = ResourceManager::getTexture(ResourceManager::getTextureID("particles/target_cursor_flame.png"));
        float const w = float(renderer.getTileWidth()), h = float(renderer.getTileHeight());
        // From the tile's centre, half the square's width is taken off. With n = 3, tiles 32 wide,
        // tile.x = 10 and the view starting at 4, this gives 6.5 * 32 - 48 = 160, the left edge of
        // tile 9. An even n such as 4 starts half a tile further out.
        float const left = (float(tile.x) + 0.5f - renderer.getViewLeft()) * w - float(n) * w / 2.0f;
        float const top = (float(tile.y) + 0.5f - renderer.getViewTop()) * h - float(n) * h / 2.0f;
        renderer.drawTexture(flame, left, top, float(n) * w, float(n) * h, graphics::Colour{255, 255, 255}, 128, 0.0f);
    };
}

}  // namespace
}  // namespace school

// Enters each spell of the school in the registry. The effects look up their own profile by id
// when cast, so the duration given here is what they later read. store returns the stored profile,
// which lets the extra settings follow the call.
void SpellProfile::initializeFireMagic() {
    using namespace school;
    auto const fire = SpellSchool::FIRE_MAGIC;
    auto const inLine = std::initializer_list<TargetingBits::Enum>{TB::STRAIGHT_LINE};
    auto const anyCreature = Creatures::CreatureType::NONE;
    store(std::make_unique<CreatureTargetSpell>(S::SPARK, 1, fire, SpellTargetType::ENEMY, D::NOT_APPLICABLE, 3,
                                                false, false, inLine, anyCreature, spark));
    // Built from selfEnchantment, with no function of its own: power 30 gives a fire resistance of
    // 50.
    store(std::make_unique<CasterTargetSpell>(S::FIRE_WARD, 2, fire, D::MEDIUM, 2, false,
                                              selfEnchantment(S::FIRE_WARD, {SOUND_FLAME, 500, [](int power) {
                                                                  return std::vector<AttributeModifier>{
                                                                      {AttributeID::FIRE_RESISTANCE, int16_t(power + 20)}};
                                                              }})));
    // The turns rule must be set here, as torch asks its profile for the turns and would otherwise
    // get those of the SHORT class.
    store(std::make_unique<CasterTargetSpell>(S::TORCH, 3, fire, D::SHORT, 3, false, torch)).turnsRule = powerAsTurns;
    store(std::make_unique<CreatureTargetSpell>(S::FIRE_BOLT, 4, fire, SpellTargetType::ENEMY, D::NOT_APPLICABLE, 4,
                                                false, false, inLine, anyCreature, fireBolt));
    store(std::make_unique<TileTargetSpell>(S::EVAPORATE, 5, fire, 6, false, inLine, evaporate));
    store(std::make_unique<TileTargetSpell>(S::LAVA_TO_ROCK, 6, fire, 8, false, inLine, lavaToRock));
    store(std::make_unique<TileTargetSpell>(S::FIREBALL, 7, fire, 8, false, inLine, fireball)).cursorRenderer =
        flameCursor(3);
    store(std::make_unique<CasterTargetSpell>(S::AURA_OF_FIRE, 9, fire, D::LONG, 5, false, auraOfFire));
    store(std::make_unique<TileTargetSpell>(S::DRAGON_FIRE, 10, fire, 20, false, inLine, dragonFire))
        .cursorRenderer = flameCursor(4);
    store(std::make_unique<TileTargetSpell>(S::FIRELANCE, 11, fire, 8, false, inLine, fireLance));
    store(std::make_unique<CasterTargetSpell>(S::SOUL_OF_FIRE, 12, fire, D::LONG, 4, false, soulOfFire));
    store(std::make_unique<CasterTargetSpell>(S::PHOENIX, 13, fire, D::NOT_APPLICABLE, 20, false, phoenix))
        .oncePerLevel = true;
    // The LONG duration is that of the charm on the creatures; the caster gets no effect from this
    // spell.
    store(std::make_unique<CasterTargetSpell>(S::DOMINATE_FIRE, 14, fire, D::LONG, 16, true, dominateFire));
    store(std::make_unique<CasterTargetSpell>(S::ARMAGEDDON, 15, fire, D::NOT_APPLICABLE, 20, true, armageddon))
        .oncePerLevel = true;
}

}  // namespace vorrak::ability
