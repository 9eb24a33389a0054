// The Druid school: nature magic. Conjured food, animals banished and plants
// blighted, the shapes of a crow and a wolf, swarms, thorns and pestilence,
// bonfires, satyrs and fays, healing, calm and blessings, and animals that
// show the way out of the level.
#include <algorithm>
#include <cmath>

#include "ability/school_helpers.h"
#include "ability/spell_screens.h"
#include "creatures/creature_rules.h"
#include "creatures/player.h"
#include "engine/format_translated.h"
#include "engine/sound_ids.h"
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

constexpr graphics::Colour WHITE_LIGHT{255, 255, 255};
constexpr graphics::Colour DRUID_ORANGE{255, 140, 0};
constexpr graphics::Colour APPLE_GREEN{100, 255, 100};
constexpr graphics::Colour POISON_GREEN{0, 255, 0};

// Shared by the creature and tile spells registered below. The braces make this an
// initializer_list whose backing array lives as long as this namespace-scope object, so it can
// still be read when initializeDruidMagic runs.
auto const druidLine = {TargetingBits::STRAIGHT_LINE};

void druidStar(Position2D<short> const& p, SpellID::Enum id) { drawStarEffectForSpell(p, id); }

// The apple goes into a player's pack, so a caster that is not a Player is refused before anything
// is created, shown or played.
bool magicApple(Creature& caster, int) {
    auto* player = dynamic_cast<Creatures::Player*>(&caster);
    if (!player) {
        showInvalidTargetMessage();
        return false;
    }
    // Created before the star and the sound, so a failed creation returns false without having
    // played any of the cast. The message below also needs the finished item's name.
    auto apple = createItem(ItemKind::FOOD_MAGIC_APPLE, 1);
    if (!apple) return false;
    drawStarEffect(caster.getPosition(), APPLE_GREEN);
    sound(SOUND_SUCCESS);
    say(formatTranslated("[CHARACTER_CONJURE_ITEM]", caster.getName(), apple->getName()), DRUID_ORANGE);
    pause(500);
    player->pickUpItem(apple, false);
    return true;
}

// Kills outright: no damage is rolled and the power is ignored. The function does not test what it
// hits; the ANIMAL filter given at registration is what narrows the targets.
bool banishAnimals(Creature& caster, int, Creature& target) {
    Position2D<short> const at = target.getPosition();
    // The position and sprite are taken while the creature is still alive, because the fading
    // image is spawned after die() and must not depend on the dead target.
    Texture* likeness = monsterSprite(target);
    druidStar(at, S::BANISH_ANIMALS);
    sound(SOUND_DARKNESS);
    target.die(caster.getName(), nullptr);
    TileParticle fading;
    fading.sprite = likeness;
    fading.fadeSpeed = 8;
    spawnAt(at, fading);
    pause(300);
    return true;
}

// Builds the effect for one shape, so the crow and the wolf share the same steps. The lambda is
// stored in a profile and runs long after this call has returned, hence the captures by value.
CasterEffect shapeChange(SpellID::Enum id, SummonType::Enum kind, SoundID soundId) {
    return [=](Creature& caster, int power) {
        // Tested first, so a caster who may not change shape gets false back without a star, a
        // sound or a pause.
        if (takesNoOtherShape(caster)) return false;
        druidStar(caster.getPosition(), id);
        sound(soundId);
        pause(500);
        transform(caster, kind, power);
        return true;
    };
}

// Weakens the target without damaging it: dodge and spell casting drop by 50 and attack by 30
// until the effect ends. The flag after the duration is true for the effects this school puts on
// enemies and false for its helpful ones.
bool insectSwarm(Creature& caster, int power, Creature& target) {
    druidStar(caster.getPosition(), S::INSECT_SWARM);
    shootProjectile(caster, target.getPosition(), "insect_swarm.png", SOUND_INSECT_SWARM, false);
    target.addSpellEffect(S::INSECT_SWARM, durationOf(S::INSECT_SWARM, caster, power), true,
                          M{{A::DODGE_CHANCE, -50}, {A::SPELL_CAST_CHANCE, -50}, {A::ATTACK, -30}});
    return true;
}

// Lights a campfire on a bare tile and burns an enemy who stands there. The order matters: the
// tile is checked before anything happens, then the enemy is hurt, then an old fire may go out,
// and the new one is set last.
bool bonfire(Creature& caster, int power, Position2D<short> const& target) {
    Level* level = caster.getCurrentLevel();
    if (!level) return false;
    // Wrapped once here, and the wrapped tile is used from then on, so the check, the damage and
    // the fire all concern the same cell.
    Position2D<short> const tile = level->wrap(target);
    Tile const& ground = level->getTileConst(tile);
    if (ground.foreground != fg::EMPTY || ground.hasFlag(TileFlag::WATER | TileFlag::LAVA) || ground.isBlocking()) {
        showInvalidTargetMessage();
        return false;
    }
    // An enemy on the tile does not stop the fire from being lit. With power 20 the burn is 20 / 5
    // plus 1 to 4, so 5 to 8 points before the target's own defences.
    if (auto enemy = Creatures::getEnemyAt(*level, tile, caster.isHostile())) {
        presentation().playRandomBlowSound();
        enemy->takeDamage(&caster, Creatures::spellName(S::BONFIRE), power / 5 + Creatures::rollRange(1, 4),
                          DamageType::FIRE, false, false);
    }
    druidStar(tile, S::BONFIRE);
    sound(SOUND_FLAME);
    pause(250);
    // A level keeps at most three fires of this spell's kind: the fourth puts one out.
    std::vector<Position2D<short>> campfires;
    // Used as a full scan rather than a search: the predicate returns false for every tile, so no
    // match ends it and each campfire is collected on the way.
    findTile(*level, [&](Position2D<short> const& p) {
        if (level->getTileConst(p).foreground == fg::CAMPFIRE) campfires.push_back(p);
        return false;
    });
    // With three fires burning, rollRange(0, 2) picks one of them at random, which leaves two, and
    // the new one makes three again. The target cannot be among those collected, since its
    // foreground had to be empty.
    if (campfires.size() >= 3) {
        setForeground(*level, campfires[size_t(Creatures::rollRange(0, int(campfires.size()) - 1))], 0);
    }
    setForeground(*level, tile, fg::CAMPFIRE);
    // Comes after both tile changes, so one refresh covers the fire that went out and the one that
    // was lit.
    invalidateLight();
    return true;
}

// The shot is shown first, then the damage is dealt. With power 30 it is 30 / 5 + 2 plus 0 to 4,
// so 8 to 12 physical points before defences.
bool thorns(Creature& caster, int power, Creature& target) {
    shootProjectile(caster, target.getPosition(), "needles.png", SOUND_BOW, true);
    target.takeDamage(&caster, Creatures::spellName(S::THORNS), power / 5 + 2 + Creatures::rollRange(0, 4),
                      DamageType::PHYSICAL, false, false);
    return true;
}

// The plants' counterpart of banishAnimals: an outright kill, limited to plants by the filter at
// registration. The creature's image darkens step by step instead of fading.
bool blight(Creature& caster, int, Creature& target) {
    druidStar(target.getPosition(), S::BLIGHT);
    sound(SOUND_CRACKING);
    TileParticle withering;
    withering.sprite = monsterSprite(target);
    withering.onUpdate = [](Particle& particle) {
        graphics::Colour c = particle.getColour();
        // Red alone decides the end, and it is read before the subtraction. A red of 15 drops to
        // 7; on the next update 7 counts as spent, the unsigned subtraction wraps to 255, and the
        // particle is killed in that same update.
        bool const spent = c.r <= 10;
        c.r = uint8_t(c.r - 8);
        c.g = uint8_t(c.g - 8);
        c.b = uint8_t(c.b - 8);
        particle.setColour(c);
        if (spent) particle.kill();
    };
    spawnAt(target.getPosition(), withering);
    // The withering gets a head start before the creature dies, and its sprite and position were
    // read while the target was still alive.
    pause(300);
    target.die(caster.getName(), nullptr);
    return true;
}

// Cures first, then heals by a tenth of the power plus 1 to 8: with power 45 that is 4 plus the
// roll, so 5 to 12 points. The healing is given even if the target was not poisoned.
bool neutralizePoison(Creature&, int power, Creature& target) {
    drawStarEffect(target.getPosition(), POISON_GREEN);
    sound(SOUND_HOLY);
    pause(500);
    int const healed = power / 10 + Creatures::rollRange(1, 8);
    target.removeSpellEffect(S::STATUS_POISONED);
    // Must be read before setHitPoints, because the message reports the difference between the two
    // values and not the amount rolled. If nothing was gained, it shows 0.
    int const before = int16_t(target.getHitPoints());
    target.setHitPoints(before + healed);
    // What was gained: the maximum caps the draw.
    say(formatTranslated("[CHARACTER_WAS_HEALED]", target.getName(), std::max(0, int(int16_t(target.getHitPoints())) - before)),
        WHITE_LIGHT);
    return true;
}

// Ends the alert state across the whole level. Power plays no part, and neither do distance, side
// or kind.
bool calmness(Creature& caster, int) {
    druidStar(caster.getPosition(), S::CALMNESS);
    sound(SOUND_LAAA);
    TileParticle wave;
    SpellProfile const* profile = SpellProfile::getSpellProfile(S::CALMNESS);
    wave.sprite = profile ? profile->getIcon() : nullptr;
    wave.fadeSpeed = 6;
    wave.growth = 0.1f;
    // Blocks until the growing wave has finished, so the creatures calm down after it has been
    // seen.
    presentation().waitForParticle(spawnAt(caster.getPosition(), wave));
    if (Level* level = caster.getCurrentLevel()) {
        for (auto const& creature : level->getAllCreatures()) creature->removeSpellEffect(S::STATUS_ALERT);
    }
    return true;
}

// Does two independent things: it shows the caster the way to the exit and it charms the animal.
// When no path is found, or there is no level, the map stays closed but the charm is still
// applied.
bool talkWithAnimals(Creature& caster, int power, Creature& target) {
    druidStar(target.getPosition(), S::TALK_WITH_ANIMALS);
    sound(SOUND_JINGLE);
    if (Level* level = caster.getCurrentLevel()) {
        std::vector<Position2D<short>> path;
        if (level->findPath(caster.getPosition(), level->getExit(), path)) SpellScreens::current().openAutomap(*level, false, path);
    }
    // The effect is the general charm status, but its length is worked out from this spell's own
    // profile, with the caster's power.
    target.addSpellEffect(S::STATUS_CHARMED, durationOf(S::TALK_WITH_ANIMALS, caster, power), true, {});
    return true;
}

// Buffs and marks: a star on the receiver, a sound, a pause, the effect.
bool barkskin(Creature& caster, int power) {
    druidStar(caster.getPosition(), S::BARKSKIN);
    sound(SOUND_BARKSKIN);
    pause(500);
    // Integer division rounds down: power 50 gives 12 points of magic armour. The armour
    // regeneration is a fixed 10 at any power.
    caster.addSpellEffect(S::BARKSKIN, durationOf(S::BARKSKIN, caster, power), false,
                          M{{A::MAGIC_ARMOUR, int16_t(power / 4)}, {A::ARMOUR_REGENERATION, 10}});
    return true;
}

bool regeneration(Creature& caster, int power) {
    druidStar(caster.getPosition(), S::REGENERATION);
    sound(SOUND_DING);
    pause(300);
    // Bleeding is stopped at once, before the lasting effect starts, and does not come back when
    // that effect ends.
    caster.removeSpellEffect(S::STATUS_BLEEDING);
    // As many turns as the power itself, not the LONG class (its turns rule).
    caster.addSpellEffect(S::REGENERATION, own(S::REGENERATION).effectTurns(caster, power), false, {});
    return true;
}

// Longer than the FLEETING class says: a quarter of the power and four.
int blessingOfEdenTurns(Creature const&, int power) { return power / 4 + 4; }

// The turns come from the profile's effectTurns, which follows the rule installed at the end of
// initializeDruidMagic. With power 40 the blessing lasts 40 / 4 + 4 = 14 turns. The caster's power
// sets the length, while the target receives the bonuses.
bool blessingOfEden(Creature& caster, int power, Creature& target) {
    druidStar(target.getPosition(), S::BLESSING_OF_EDEN);
    sound(SOUND_BARKSKIN);
    pause(500);
    target.addSpellEffect(S::BLESSING_OF_EDEN, own(S::BLESSING_OF_EDEN).effectTurns(caster, power), false,
                          M{{A::STRENGTH, 25}, {A::POISON_RESISTANCE, 30}});
    return true;
}

// Stores a bare marker: the effect has a duration but changes no attribute.
bool reincarnation(Creature& caster, int power, Creature& target) {
    druidStar(target.getPosition(), S::REINCARNATION);
    sound(SOUND_HARP);
    pause(500);
    target.addSpellEffect(S::REINCARNATION, durationOf(S::REINCARNATION, caster, power), false, {});
    return true;
}

// Shows the swarm flying out first, then poisons the enemies in a square around the caster. The
// 120 pauses of 20 add up to 2400 before the first damage is dealt.
bool pestilence(Creature& caster, int power) {
    druidStar(caster.getPosition(), S::PESTILENCE);
    sound(SOUND_DEATH_MAGIC);
    // Looked up once and shared by all the insects, rather than fetched in each round of the loop.
    Texture* swarm = particleSprite("insect_swarm.png");
    for (int i = 0; i < 120; ++i) {
        int const a = Creatures::rollRange(1, 360);
        TileParticle insects;
        insects.sprite = swarm;
        insects.angle = double(a);
        insects.duration = 1500;
        float const dx = 0.15f * std::cos(float(a)), dy = 0.15f * std::sin(float(a));
        // The step is captured by value because the callback keeps running after this round of the
        // loop has ended and dx and dy are gone.
        insects.onUpdate = [dx, dy](Particle& particle) { particle.move(dx, dy); };
        spawnAt(caster.getPosition(), insects);
        pause(20);
    }
    Level* level = caster.getCurrentLevel();
    if (!level) return true;
    // The cloud covers a square around the caster, one tile wider for every
    // ten points of power, column by column.
    int const r = power / 10 + 1;
    // With power 35 the radius is 35 / 10 + 1 = 4, a square of 9 by 9 tiles, and each enemy in it
    // takes 35 / 6 = 5 to 35 / 5 = 7 points.
    int const low = power / 6, high = power / 5;
    for (int x = caster.getX() - r; x <= caster.getX() + r; ++x) {
        for (int y = caster.getY() - r; y <= caster.getY() + r; ++y) {
            // areaCell may yield no tile for a position; such a cell is skipped before anyone is
            // looked up on it.
            auto const p = level->areaCell(x, y);
            if (!p) continue;
            auto enemy = Creatures::getEnemyAt(*level, *p, caster.isHostile());
            if (!enemy) continue;
            // The two bounds can meet after rounding: power 12 gives 2 and 2. The damage is then
            // that value and no roll is made.
            int const damage = high > low ? Creatures::rollRange(low, high) : low;
            enemy->takeDamage(&caster, Creatures::spellName(S::PESTILENCE), damage, DamageType::POISON, false, false);
            // Survivors alone are poisoned, by half the power, so a creature that the damage has
            // just killed gets no further effect.
            if (enemy->isAlive()) enemy->inflictPoison(power / 2);
        }
    }
    return true;
}

}  // namespace
}  // namespace school

// Registers the school through three local helpers, one for each kind of target. They fill in the
// school and the straight-line targeting, so each entry states just what differs. The turn rules
// are set at the end because they are written into profiles that must already be stored.
void SpellProfile::initializeDruidMagic() {
    using namespace school;
    using D = AbilityDuration;
    using T = SpellTargetType;
    namespace C = CreatureType;
    auto creature = [](S::Enum id, uint8_t level, T::Enum target, D::Enum duration, uint8_t mana, bool crystal,
                       bool physical, C::Enum type, CreatureEffect effect) {
        store(std::make_unique<CreatureTargetSpell>(id, level, SpellSchool::DRUID_MAGIC,
                                                    target, duration, mana, crystal, physical, druidLine,
                                                    type, std::move(effect)));
    };
    auto caster = [](S::Enum id, uint8_t level, D::Enum duration, uint8_t mana, bool crystal, CasterEffect effect) {
        store(std::make_unique<CasterTargetSpell>(id, level, SpellSchool::DRUID_MAGIC,
                                                  duration, mana, crystal, std::move(effect)));
    };
    // Tile spells take neither a duration class nor a physical flag, which is why those columns
    // stay blank in their rows.
    auto tile = [](S::Enum id, uint8_t level, uint8_t mana, bool crystal, TileEffect effect) {
        store(std::make_unique<TileTargetSpell>(id, level, SpellSchool::DRUID_MAGIC,
                                                mana, crystal, druidLine, std::move(effect)));
    };
    // id                                  level target       duration           mana crystal physical filter
    caster(S::MAGIC_APPLE,                  1,              D::PERMANENT,       3, true,  magicApple);
    // The filter is essential here: without C::ANIMAL this cheap spell would kill any enemy in
    // line. BLIGHT depends on C::PLANT in the same way.
    creature(S::BANISH_ANIMALS,             2, T::ENEMY,    D::NOT_APPLICABLE,  4, false, false, C::ANIMAL, banishAnimals);
    caster(S::BIRD_SHAPE,                   3,              D::NOT_APPLICABLE,  5, false,
           shapeChange(S::BIRD_SHAPE, SummonType::CROW, SOUND_CROW));
    creature(S::INSECT_SWARM,               3, T::ENEMY,    D::MEDIUM,          4, false, true,  C::NONE, insectSwarm);
    tile(S::BONFIRE,                        4,                                  3, false, bonfire);
    caster(S::BARKSKIN,                     5,              D::FLEETING,        8, false, barkskin);
    creature(S::THORNS,                     5, T::ENEMY,    D::NOT_APPLICABLE,  4, false, true,  C::NONE, thorns);
    creature(S::BLIGHT,                     6, T::ENEMY,    D::NOT_APPLICABLE,  4, false, false, C::PLANT, blight);
    caster(S::WOLF_SHAPE,                   7,              D::NOT_APPLICABLE, 10, false,
           shapeChange(S::WOLF_SHAPE, SummonType::WOLF, SOUND_WOLF));
    tile(S::SUMMON_SATYR,                   7,                                 12, true,
         summonOnTile(S::SUMMON_SATYR, SummonType::SATYR, SOUND_DARK_BLESSING, false));
    creature(S::NEUTRALIZE_POISON,          8, T::FRIENDLY, D::NOT_APPLICABLE,  9, true,  false, C::NONE, neutralizePoison);
    caster(S::CALMNESS,                     9,              D::NOT_APPLICABLE,  3, false, calmness);
    creature(S::TALK_WITH_ANIMALS,         10, T::ENEMY,    D::LONG,           10, false, false, C::ANIMAL, talkWithAnimals);
    caster(S::REGENERATION,                11,              D::LONG,            7, false, regeneration);
    tile(S::SUMMON_ELDER_FAY,              12,                                 25, true,
         summonOnTile(S::SUMMON_ELDER_FAY, SummonType::ELDER_FAY, SOUND_DARK_BLESSING, true));
    creature(S::BLESSING_OF_EDEN,          13, T::FRIENDLY, D::FLEETING,       12, false, false, C::NONE, blessingOfEden);
    caster(S::PESTILENCE,                  14,              D::NOT_APPLICABLE, 15, false, pestilence);
    creature(S::REINCARNATION,             15, T::FRIENDLY, D::LONG,           12, true,  false, C::NONE, reincarnation);
    // Effects whose turns are not their duration class's.
    spellProfiles[S::REGENERATION]->turnsRule = powerAsTurns;
    // Dereferences the stored entry, so it has to stay below the registration of the same spell.
    spellProfiles[S::BLESSING_OF_EDEN]->turnsRule = blessingOfEdenTurns;
}

}  // namespace vorrak::ability
