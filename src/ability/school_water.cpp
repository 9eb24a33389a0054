// The Water school: water for the caster (a drink, walking on water, a
// healing well), cold (frost bolt, ice ward, frozen lakes and creatures) and
// water on the map (puddles, rain that puts out fires, a tidal wave, fishing
// and a water elemental).
#include <deque>
#include <random>
#include <unordered_set>

#include "ability/school_helpers.h"
#include "creatures/creature_rules.h"
#include "creatures/player.h"
#include "engine/format_translated.h"
#include "engine/game_engine.h"
#include "engine/random.h"
#include "engine/sound_ids.h"
#include "graphics/renderer.h"
#include "items/item.h"
#include "items/item_creation.h"
#include "items/item_ids.h"
#include "world/level.h"
#include "world/tile_rules.h"

namespace vorrak::ability {

namespace school {
namespace {

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

using Creatures::Creature;
namespace CreatureType = Creatures::CreatureType;
using S = SpellID;
using A = AttributeID;
using M = std::vector<AttributeModifier>;

constexpr graphics::Colour CATCH_RED{255, 0, 0};

// Deduced as a std::initializer_list. At namespace scope its backing array lasts as long as the
// program, so the registrations below can share it.
auto const waterLine = {TargetingBits::STRAIGHT_LINE};

void waterStar(Position2D<short> const& p, SpellID::Enum id) { drawStarEffectForSpell(p, id); }
// Packs a position into one key for the visited sets, x in the low 16 bits and y in the high 16:
// (3, 2) becomes 3 + 2 * 65536 = 131075. The inner casts to uint16_t stop a negative x from
// spreading its sign bits over y.
uint32_t waterKey(Position2D<short> const& p) { return uint32_t(uint16_t(p.x)) | (uint32_t(uint16_t(p.y)) << 16); }
// Folds a coordinate back onto the wrapping level: with size 64, -1 becomes 63 and 64 becomes 0.
// It holds for values down to -size; callers here step one tile from a position on the level, well
// inside that.
Position2D<short> waterWrapped(Level const& level, int x, int y) {
    int const size = level.getSize();
    return {short(std::abs(x + size) % size), short(std::abs(y + size) % size)};
}
// The four neighbours in random order (a uniform shuffle of the global generator).
std::array<Position2D<short>, 4> shuffledNeighbours(Level const& level, Position2D<short> const& p) {
    std::array<Position2D<short>, 4> around{waterWrapped(level, p.x - 1, p.y), waterWrapped(level, p.x + 1, p.y),
                                            waterWrapped(level, p.x, p.y - 1), waterWrapped(level, p.x, p.y + 1)};
    globalRandom.shuffle(around);
    return around;
}

// The self-buffs: a star, a sound, a pause, the spell's own effect on the caster.
CasterEffect selfBuff(SpellID::Enum id, SoundID soundId, int pauseMs, M (*modifiers)(int), SoundID after = -1) {
    // Captured by value because the closure is kept in the spell profile and outlives this call.
    return [=](Creature& caster, int power) {
        waterStar(caster.getPosition(), id);
        sound(soundId);
        pause(pauseMs);
        // The default of -1 means no second sound. Well of Life is the one that passes one, so it
        // plays SOUND_HOLY after the pause.
        if (after >= 0) sound(after);
        // The duration is looked up through the spell's id, so the id given to selfBuff must match
        // the one it is registered under.
        caster.addSpellEffect(id, durationOf(id, caster, power), false, modifiers(power));
        return true;
    };
}
// For the buffs that change no attribute: walking on water, Breath of Winter, Sense Water and Well
// of Life. They leave only a timed effect under their id.
M waterNone(int) { return {}; }

// Restores power + 50 water, so even power 0 gives 50. Only players are served; other casters are
// turned away before the star and sound.
bool refresh(Creature& caster, int power) {
    auto* player = dynamic_cast<Creatures::Player*>(&caster);
    if (!player) return false;
    waterStar(caster.getPosition(), S::REFRESH);
    sound(SOUND_GULP);
    pause(500);
    player->changeWater(power + 50);
    return true;
}

// The projectile goes first, then the damage. With d = power / 5 the roll runs from d to 6d: power
// 25 gives 5 to 30. Below power 5, d is 0, the roll is skipped and the bolt deals 0 damage.
bool frostBolt(Creature& caster, int power, Creature& target) {
    waterStar(caster.getPosition(), S::FROST_BOLT);
    shootProjectile(caster, target.getPosition(), "frostbolt.png", SOUND_ICE, true);
    int const d = power / 5;
    int const damage = d > 0 ? Creatures::rollRange(d, 6 * d) : d;
    target.takeDamage(&caster, Creatures::spellName(S::FROST_BOLT), damage, DamageType::COLD, false, false);
    return true;
}

// Kills the target outright, with no resistance roll or damage. What limits it is the FIRE
// creature type given at registration; the function itself does not check the type.
bool banishFire(Creature& caster, int, Creature& target) {
    waterStar(caster.getPosition(), S::BANISH_FIRE);
    waterStar(target.getPosition(), S::BANISH_FIRE);
    sound(SOUND_SAND);
    pause(400);
    // Position and sprite are read before die(), so that the fading likeness can still be shown
    // where the creature stood once it is dead.
    Position2D<short> const at = target.getPosition();
    Texture* likeness = monsterSprite(target);
    target.die(Creatures::spellName(S::BANISH_FIRE), &caster);
    TileParticle fading;
    fading.sprite = likeness;
    fading.fadeSpeed = 8;
    presentation().waitForParticle(spawnAt(at, fading));
    return true;
}

// The spell is registered without a tile filter, so the test for water is made here. A dry tile, a
// missing level or a caster that is not a player gets the invalid target message and a false
// result.
bool lure(Creature& caster, int, Position2D<short> const& target) {
    Level* level = caster.getCurrentLevel();
    auto* player = dynamic_cast<Creatures::Player*>(&caster);
    if (!level || !level->getTileConst(level->wrap(target)).hasFlag(TileFlag::WATER) || !player) {
        showInvalidTargetMessage();
        return false;
    }
    // A roll of 1 to 95 lands a fish, 96 to 100 a pair of boots.
    auto catchOfTheDay = createItem(Creatures::rollRange(1, 100) <= 95 ? ItemKind::FOOD_FISH : ItemKind::BOOTS_LEATHER, 1);
    if (!catchOfTheDay) return false;
    // The name is taken before the item is handed to the player, so the message does not depend on
    // what the pick-up does with it.
    std::string const name = catchOfTheDay->getName();
    player->pickUpItem(catchOfTheDay, false);
    sound(SOUND_SPLASH);
    say(formatTranslated("[FISHING_CATCH]", player->getName(), name), CATCH_RED);
    return true;
}

// Spreads outward from the target, breadth first, over connected water. One tile freezes for each
// 5 points of power: power 25 freezes up to 5, fewer if the water runs out. Power 0 to 4 freezes
// nothing but still counts as a success.
bool freezeWater(Creature& caster, int power, Position2D<short> const& target) {
    uint16_t const strength = uint16_t(power);
    Level* level = caster.getCurrentLevel();
    if (!level || strength <= 4) return true;
    size_t const n = strength / 5;
    Position2D<short> const start = level->wrap(target);
    std::deque<Position2D<short>> queue{start};
    // Holds the tiles that have been queued, not just the frozen ones, so a tile reached from two
    // sides is queued once and does not use up two of the n.
    std::unordered_set<uint32_t> seen{waterKey(start)};
    size_t frozen = 0;
    while (!queue.empty() && frozen < n) {
        Position2D<short> const p = queue.front();
        queue.pop_front();
        waterStar(p, S::FREEZE_WATER);
        sound(SOUND_ICE);
        pause(300);
        setBackground(*level, p, bg::ICE_FLOOR);
        ++frozen;
        // A lurker is part of the tile's foreground, not a creature, so it is removed by clearing
        // the foreground; the creature lookup below would not find it.
        if (level->getTileConst(p).foreground == fg::WATER_LURKER) {
            setForeground(*level, p, 0);
            presentation().playRandomBlowSound();
        }
        // Enemies are looked up relative to the caster's own side, so allies on the ice are
        // spared. Of the enemies, only water creatures die; others are left standing on the frozen
        // tile.
        auto const enemy = Creatures::getEnemyAt(*level, p, caster.isHostile());
        if (enemy && enemy->isCreatureType(CreatureType::WATER)) {
            presentation().playRandomBlowSound();
            enemy->die(Creatures::spellName(S::FREEZE_WATER), &caster);
        }
        // A fresh shuffle at each tile gives the patch an irregular edge when the count runs out
        // partway through a ring.
        for (Position2D<short> const& next : shuffledNeighbours(*level, p)) {
            // The water test comes before the insert, so dry tiles are not recorded. The insert
            // doubles as the visited check, as its second value is false for a known tile.
            if (!level->getTileConst(next).hasFlag(TileFlag::WATER) || !seen.insert(waterKey(next)).second) continue;
            queue.push_back(next);
        }
    }
    return true;
}

bool eternalWinter(Creature& caster, int, Creature& target) {
    waterStar(caster.getPosition(), S::ETERNAL_WINTER);
    waterStar(target.getPosition(), S::ETERNAL_WINTER);
    Level* level = caster.getCurrentLevel();
    Position2D<short> const at = target.getPosition();
    // The ice block will occupy the foreground, so a tile that already has one is refused rather
    // than overwritten. Undead are refused in the same way, with the resist message.
    if (!level || level->getTileConst(level->wrap(at)).foreground != fg::EMPTY ||
        target.isCreatureType(CreatureType::UNDEAD)) {
        showResistMagicMessage(target);
        return false;
    }
    int const roll = Creatures::rollRange(1, 100);
    // Resistance must exceed the roll: at 30 the rolls 1 to 29 resist, a 29 percent chance. At 100
    // a roll of 100 still gets through.
    if (target.getResistance(DamageType::COLD) > float(roll)) {
        showResistMagicMessage(target);
        return false;
    }
    sound(SOUND_ICE);
    TileParticle ice;
    ice.sprite = TileKind::foregroundKinds[fg::ICE_BLOCK].getTexture();
    ice.alpha = 0;
    // Fades the block in from alpha 0 by 8 at each update, reaching 255 after 32 updates. The
    // particle then has to kill itself, because the caller waits for it to end before the real
    // block is placed.
    ice.onUpdate = [](Particle& particle) {
        int const alpha = std::min(255, particle.getAlpha() + 8);
        particle.setAlpha(alpha);
        if (alpha >= 255) particle.kill();
    };
    presentation().waitForParticle(spawnAt(at, ice));
    // Uses the position saved at the start. The tile is changed once the fade-in is over, so the
    // block appears to stay where the particle was.
    setForeground(*level, at, fg::ICE_BLOCK);
    target.die(Creatures::spellName(S::ETERNAL_WINTER), &caster);
    return true;
}

bool extractWater(Creature& caster, int power, Creature& target) {
    // Undead and golems are refused before any effect is shown.
    if (target.isCreatureType(CreatureType::UNDEAD) || target.isCreatureType(CreatureType::GOLEM)) {
        showInvalidTargetMessage();
        return false;
    }
    waterStar(caster.getPosition(), S::EXTRACT_WATER);
    sound(SOUND_DARKNESS);
    TileParticle drops;
    // The spell's own icon serves as the drops. A missing profile leaves the sprite null instead
    // of being dereferenced.
    SpellProfile const* profile = SpellProfile::getSpellProfile(S::EXTRACT_WATER);
    drops.sprite = profile ? profile->getIcon() : nullptr;
    drops.fadeSpeed = 8;
    drops.size = 2.0f;
    // Saved before the damage, because the puddle at the end belongs where the target stood even
    // if the damage kills it.
    Position2D<short> const at = target.getPosition();
    spawnAt(at, drops);
    pause(800);
    // Rolls between half and full power, so power 20 gives 10 to 20. Plants and water creatures
    // take double, 20 to 40. When the power does not exceed its half, as at power 0, the roll is
    // skipped.
    int const half = power / 2;
    int damage = power > half ? Creatures::rollRange(half, power) : half;
    if (target.isCreatureType(CreatureType::PLANT) || target.isCreatureType(CreatureType::WATER)) damage *= 2;
    target.takeDamage(&caster, Creatures::spellName(S::EXTRACT_WATER), damage, DamageType::TRUE, false, false);
    presentation().playRandomBlowSound();
    if (Level* level = caster.getCurrentLevel()) applyPuddleRule(*level, at);
    return true;
}

// Decides which tiles the elemental can be called from: open water, but also water drops, a well
// or a block of ice.
bool isWaterSource(Level const& level, Position2D<short> const& at) {
    Tile const& tile = level.getTileConst(level.wrap(at));
    return tile.hasFlag(TileFlag::WATER) || tile.foreground == fg::WATERDROPS ||
           tile.foreground == fg::WELL || tile.foreground == fg::ICE_BLOCK;
}

bool conjureWaterElemental(Creature& caster, int power, Position2D<short> const& target) {
    Level* level = caster.getCurrentLevel();
    if (!level) return false;
    Position2D<short> const tile = level->wrap(target);
    // Checked before the foreground is touched, so a refused summoning leaves the drops or ice in
    // place.
    if (!mayComeUpAt(caster, tile)) return false;
    uint8_t const foreground = level->getTileConst(tile).foreground;
    // Drops and ice are used up by the summoning. A well, or plain water, stays as it was.
    if (foreground == fg::WATERDROPS || foreground == fg::ICE_BLOCK) setForeground(*level, tile, 0);
    waterStar(tile, S::CONJURE_WATER_ELEMENTAL);
    sound(SOUND_SPLASH);
    pause(250);
    summon(caster, SummonType::WATER_ELEMENTAL, power, tile);
    return true;
}

// The part of the level on screen when the rain began, in tiles: the drops
// fall through it. Without a window, the area around the caster.
struct RainArea {
    // In tiles, not pixels. The right and bottom edges are exclusive in the test that rainfall
    // makes.
    float left, top, width, height;
};
// The fallback is 20 by 15 tiles with the caster near the middle: at (30, 20) it covers x from 20
// to 40 and y from 12 to 27.
RainArea rainArea(Creature const& caster) {
    if (gameEngine && gameEngine->getRenderer()) {
        Renderer const& renderer = *gameEngine->getRenderer();
        Position2D<float> const origin = renderer.getViewOrigin();
        return {origin.x, origin.y, renderer.getViewWidthInTiles(), renderer.getViewHeightInTiles()};
    }
    return {float(caster.getX()) - 10.0f, float(caster.getY()) - 8.0f, 20.0f, 15.0f};
}

// Has two separate parts. The drops are only for show and fall over the visible area; the effects
// on the level then cover a square around the caster whose size depends on power, whatever the
// screen shows.
bool rainfall(Creature& caster, int power) {
    waterStar(caster.getPosition(), S::RAINFALL);
    sound(SOUND_RAINFALL);
    RainArea const area = rainArea(caster);
    Texture* drop = particleSprite("raindrop.png");
    for (int i = 0; i < 250; ++i) {
        graphics::ParticleProperties rain;
        rain.sprite = drop;
        rain.size = 0.1f;
        rain.duration = 3000;
        rain.position = Position2D<float>{area.left + Creatures::uniformReal() * area.width, area.top};
        // Each drop falls a little faster than the one before, from 0.25 up to about 0.87 tiles
        // per update, which keeps them from coming down as one sheet.
        float const fall = 0.25f + 0.0025f * float(i);
        // The area is captured by value because the callback goes on running after this function's
        // locals are gone. A drop that leaves the area starts again at the top, at a new x.
        rain.onUpdate = [area, fall](Particle& particle) {
            particle.move(-0.05f, fall);
            Position2D<float> const p = particle.getPosition();
            if (p.x >= area.left && p.x < area.left + area.width && p.y >= area.top && p.y < area.top + area.height) {
                return;
            }
            // The particle thread keeps its own generator; game draws stay on the game thread.
            thread_local std::minstd_rand clouds{20261216u};
            std::uniform_real_distribution<float> u(0.0f, 1.0f);
            particle.setPositionXY(area.left + u(clouds) * area.width, area.top);
        };
        presentation().spawnParticle(rain);
        // Pauses on each tenth drop, 25 times in all, so the rain builds up over about two and a
        // half seconds.
        if (i % 10 == 0) pause(100);
    }
    Level* level = caster.getCurrentLevel();
    if (!level) return true;
    // Power 30 gives r = 13. The upper bounds are exclusive, so the square runs from 13 tiles
    // before the caster to 12 after. It is clipped to keep off the outermost row and column and
    // does not wrap around the edge.
    int const r = power / 10 + 10;
    int const size = level->getSize();
    for (int x = std::max(1, caster.getX() - r); x < std::min(size - 1, caster.getX() + r); ++x) {
        for (int y = std::max(1, caster.getY() - r); y < std::min(size - 1, caster.getY() + r); ++y) {
            Position2D<short> const p{short(x), short(y)};
            applyDousingRule(*level, p);
            // No side is checked here: allies found in the square get wet as well as enemies.
            for (auto const& creature : Creatures::getCreaturesAt(*level, p)) applyWetStatus(*creature);
            // Rolls 1 to 14 succeed, so each tile has a 14 percent chance of a puddle.
            if (Creatures::rollRange(1, 100) < 15) applyPuddleRule(*level, p);
        }
    }
    return true;
}

// Works in two stages: first it collects up to power tiles by flooding outward from the caster's
// side, then it walks them in that same order, so the wave is seen to roll away from its start.
bool tidalWave(Creature& caster, int power, Position2D<short> const& target) {
    Level* level = caster.getCurrentLevel();
    if (!level) return false;
    waterStar(caster.getPosition(), S::TIDAL_WAVE);
    sound(SOUND_SPLASH);
    Position2D<short> const c = caster.getPosition();
    Position2D<short> const t = level->wrap(target);
    auto const sign = [](int v) { return (v > 0) - (v < 0); };
    // One step from the caster in the direction of the target. This tile is queued without the
    // walkability test that the later ones must pass.
    Position2D<short> const start = waterWrapped(*level, c.x + sign(t.x - c.x), c.y + sign(t.y - c.y));
    std::deque<Position2D<short>> queue{start};
    std::unordered_set<uint32_t> seen{waterKey(start), waterKey(c)};
    // The caster's tile and its four neighbours count as visited from the outset, so the flood
    // cannot run back over or right beside the caster. The start tile is unaffected, since it is
    // already in the queue.
    for (auto const& p : {waterWrapped(*level, c.x - 1, c.y), waterWrapped(*level, c.x + 1, c.y), waterWrapped(*level, c.x, c.y - 1),
                          waterWrapped(*level, c.x, c.y + 1)}) {
        seen.insert(waterKey(p));
    }
    std::vector<Position2D<short>> wave;
    while (int(wave.size()) < power && !queue.empty()) {
        Position2D<short> const p = queue.front();
        queue.pop_front();
        wave.push_back(p);
        for (Position2D<short> const& next : shuffledNeighbours(*level, p)) {
            if (seen.count(waterKey(next)) != 0) continue;
            Tile const& tile = level->getTileConst(next);
            // Walls and unknown rooms stop the water. They are not marked as seen, so they may be
            // tested again from another side, with the same result.
            if (!tile.isWalkable() || tile.hasFlag(TileFlag::UNKNOWN_ROOM)) continue;
            seen.insert(waterKey(next));
            queue.push_back(next);
        }
    }
    // Power 30 gives damage from 10 to 15. For very small powers both ends are equal, and the
    // fixed low value is used instead of a roll.
    int const high = power / 2, low = power / 3;
    Texture* water = particleSprite("water_wave.png");
    std::vector<std::shared_ptr<Particle>> shown;
    for (Position2D<short> const& w : wave) {
        // Tiles out of view get no crest and a shorter pause, which keeps the unseen part of the
        // wave from holding up the game for as long.
        if (presentation().isInView(w)) {
            TileParticle crest;
            crest.sprite = water;
            crest.alpha = 100;
            shown.push_back(spawnAt(w, crest));
            pause(100);
        } else {
            pause(25);
        }
        applyDousingRule(*level, w);
        auto const enemy = Creatures::getEnemyAt(*level, w, caster.isHostile());
        // Water creatures are neither wetted nor hurt. The others are made wet before the damage,
        // so the status is in place when the blow lands.
        if (enemy && !enemy->isCreatureType(CreatureType::WATER)) {
            applyWetStatus(*enemy);
            int const damage = high > low ? Creatures::rollRange(low, high) : low;
            enemy->takeDamage(&caster, Creatures::spellName(S::TIDAL_WAVE), damage, DamageType::PHYSICAL, false, false);
        }
        // Rolls 1 to 49 leave a puddle, slightly under half of the tiles.
        if (Creatures::rollRange(1, 100) < 50) applyPuddleRule(*level, w);
    }
    // The crests were kept so that the whole wave stays visible until it has passed; they are
    // removed together here. The test skips tiles for which no particle came back.
    for (auto const& particle : shown) {
        if (particle) particle->kill();
    }
    return true;
}

}  // namespace
}  // namespace school

// The three local helpers fix what the spells of one kind share, so the table below lists only
// what differs.
void SpellProfile::initializeWaterMagic() {
    using namespace school;
    using D = AbilityDuration;
    using T = SpellTargetType;
    namespace C = CreatureType;
    auto caster = [](S::Enum id, uint8_t level, D::Enum duration, uint8_t mana, bool crystal, CasterEffect effect) {
        store(std::make_unique<CasterTargetSpell>(id, level, SpellSchool::WATER_MAGIC,
                                                  duration, mana, crystal, std::move(effect)));
    };
    // Fixes the target side to ENEMY and the line to waterLine. The type argument narrows the
    // targets: NONE for most spells, FIRE for Banish Fire, which relies on it.
    auto creature = [](S::Enum id, uint8_t level, D::Enum duration, uint8_t mana, C::Enum type, CreatureEffect effect) {
        store(std::make_unique<CreatureTargetSpell>(id, level, SpellSchool::WATER_MAGIC,
                                                    T::ENEMY, duration, mana, false, false, waterLine, type,
                                                    std::move(effect)));
    };
    // Takes no duration, unlike the other two helpers. An empty filter leaves the choice of tile
    // to the effect, as Lure does with its own water test.
    auto tile = [](S::Enum id, uint8_t level, uint8_t mana, bool crystal, std::initializer_list<TargetingBits::Enum> bits,
                   TileFilter filter, TileEffect effect) {
        store(std::make_unique<TileTargetSpell>(id, level, SpellSchool::WATER_MAGIC,
                                                mana, crystal, bits, std::move(filter),
                                                std::move(effect)));
    };
    // Freeze Water depends on this filter: it freezes its first tile without testing it for water
    // and checks only the neighbours it spreads to.
    auto const isWater = [](Level& level, Position2D<short> const& p) {
        return level.getTileConst(level.wrap(p)).hasFlag(TileFlag::WATER);
    };
    // id                                  level duration           mana crystal / filter, effect
    caster(S::REFRESH,                      1, D::NOT_APPLICABLE,  3, true, refresh);
    // The ward adds the power plus 20 to cold resistance, so power 30 gives 50.
    caster(S::ICE_WARD,                     2, D::MEDIUM,          3, false,
           selfBuff(S::ICE_WARD, SOUND_DING, 500, [](int p) { return M{{A::COLD_RESISTANCE, int16_t(p + 20)}}; }));
    caster(S::WALK_ON_WATER,                3, D::MEDIUM,          6, false, selfBuff(S::WALK_ON_WATER, SOUND_SPLISH, 500, waterNone));
    creature(S::FROST_BOLT,                 4, D::NOT_APPLICABLE,  5, C::NONE, frostBolt);
    creature(S::BANISH_FIRE,                5, D::NOT_APPLICABLE,  4, C::FIRE, banishFire);
    tile(S::LURE,                           6,                     5, true, {TargetingBits::STRAIGHT_LINE, TargetingBits::ADJACENT},
         {}, lure);
    caster(S::BREATH_OF_WINTER,             7, D::LONG,            5, false, selfBuff(S::BREATH_OF_WINTER, SOUND_ICE, 400, waterNone));
    tile(S::FREEZE_WATER,                   8,                     6, false, waterLine, isWater, freezeWater);
    creature(S::ETERNAL_WINTER,             9, D::PERMANENT,       5, C::NONE, eternalWinter);
    creature(S::EXTRACT_WATER,             10, D::NOT_APPLICABLE,  4, C::NONE, extractWater);
    caster(S::SENSE_WATER,                 11, D::LONG,            4, false, selfBuff(S::SENSE_WATER, SOUND_LAAA, 500, waterNone));
    caster(S::WELL_OF_LIFE,                12, D::LONG,            4, false,
           selfBuff(S::WELL_OF_LIFE, SOUND_SPLISH, 500, waterNone, SOUND_HOLY));
    tile(S::CONJURE_WATER_ELEMENTAL,       13,                     8, false, waterLine, isWaterSource, conjureWaterElemental);
    caster(S::RAINFALL,                    14, D::NOT_APPLICABLE, 15, true, rainfall);
    tile(S::TIDAL_WAVE,                    15,                    30, false, waterLine, {}, tidalWave);
}

}  // namespace vorrak::ability
