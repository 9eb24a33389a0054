// The White school: healing, cleansing and protection for the party, two
// spells against the undead, and four spells around the sanctum, a holy floor
// tile of the dungeon.
#include <algorithm>

#include "ability/school_helpers.h"
#include "ability/spell_screens.h"
#include "creatures/creature_rules.h"
#include "engine/format_translated.h"
#include "engine/random.h"
#include "engine/sound_ids.h"
#include "world/level.h"
#include "world/tile_rules.h"

namespace vorrak::ability {

namespace school {
namespace {

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

using Creatures::Creature;
using S = SpellID;
using A = AttributeID;
using M = std::vector<AttributeModifier>;

constexpr graphics::Colour WHITE_SCHOOL_WHITE_LIGHT{255, 255, 255};
constexpr graphics::Colour WHITE_SCHOOL_YELLOW{255, 255, 0};
constexpr graphics::Colour FAILED_BLUE{32, 32, 255};

// Kept at namespace scope because an initializer_list only points at its array; here that array
// lasts as long as the program, so every registration below can use it.
auto const whiteLine = {TargetingBits::STRAIGHT_LINE};

// The position is wrapped before the tile lookup, so callers may pass one that lies past the edge
// of a wrapping level. Two spells search with this test, and the angel's registration takes it as
// its tile test.
bool isSanctum(Level const& level, Position2D<short> const& p) {
    return level.getTileConst(level.wrap(p)).foreground == fg::SANCTUM;
}

// The shape five buffs share: a star, a sound, a pause, then the spell's own
// effect on the receiver for the spell's duration, never cumulative.
struct Buff {
    SpellID::Enum id;
    bool starOnCaster;
    bool schoolColour;
    SoundID sound;
    // A plain function pointer, so only lambdas without captures fit. It turns the cast's power
    // into the modifiers the receiver gets.
    M (*modifiers)(int power);
};

// Caster and receiver may be the same creature. The caster decides the duration and, with
// starOnCaster, where the star shows; the effect itself goes to the receiver, after the pause.
void applyBuff(Buff const& buff, Creature& caster, int power, Creature& receiver) {
    Position2D<short> const star = buff.starOnCaster ? caster.getPosition() : receiver.getPosition();
    if (buff.schoolColour) drawStarEffectForSpell(star, buff.id);
    else drawStarEffect(star, WHITE_SCHOOL_WHITE_LIGHT);
    sound(buff.sound);
    pause(500);
    receiver.addSpellEffect(buff.id, durationOf(buff.id, caster, power), false, buff.modifiers(power));
}

// Wraps a Buff as a creature spell's effect. The lambda holds its own copy, so it does not depend
// on the Buff that was passed in. The cast is never refused.
CreatureEffect buffEffect(Buff buff) {
    return [buff](Creature& caster, int power, Creature& target) {
        applyBuff(buff, caster, power, target);
        return true;
    };
}

Buff const poisonProtection{S::POISON_PROTECTION, false, false, SOUND_DING,
                            [](int p) { return M{{A::POISON_RESISTANCE, int16_t(p + 20)}}; }};
Buff const vitality{S::VITALITY, false, false, SOUND_METAL, [](int p) { return M{{A::MAX_HEALTH, int16_t(p / 4)}}; }};
// One value serves all seven attributes. The division drops the remainder: power 42 gives 8 to
// each, and a power below 5 gives 0.
Buff const guidance{S::GUIDANCE, false, false, SOUND_HARP, [](int p) {
                        int16_t const v = int16_t(p / 5);
                        return M{{A::FIND_TRAPS, v},      {A::FIND_SECRETS, v},      {A::SNEAK_CHANCE, v},
                                 {A::PICK_POCKETS, v},    {A::SPELL_CAST_CHANCE, v}, {A::ATTACK, v},
                                 {A::DODGE_CHANCE, v}};
                    }};
Buff const bravery{S::BRAVERY, true, false, SOUND_DING, [](int p) {
                       return M{{A::ATTACK, int16_t(p)},
                                {A::MELEE_DAMAGE_BONUS, int16_t(p / 5)},
                                {A::RANGED_DAMAGE_BONUS, int16_t(p / 5)}};
                   }};
// No modifiers at all: the receiver gets only the effect's presence under this id, for its
// duration.
Buff const protectionFromDeath{S::PROTECTION_FROM_DEATH, true, true, SOUND_PROTECTED, [](int) { return M{}; }};

bool wordOfHealing(Creature&, int power, Creature& target) {
    Creatures::drawHealEffect(target.getPosition());
    // The power's share is fixed and only the rest is rolled: power 30 heals 10 plus the roll.
    target.heal(power / 3 + Creatures::rollRange(1, 8));
    return true;
}

// The buff goes on first, so the maximum is already higher when the hit points are set. Both steps
// use power / 4 and must stay equal: power 42 raises the maximum by 10 and the hit points by 10.
bool vitalityEffect(Creature& caster, int power, Creature& target) {
    applyBuff(vitality, caster, power, target);
    // The raised maximum is filled at once.
    target.setHitPoints(int(int16_t(target.getHitPoints())) + power / 4);
    return true;
}

bool restoration(Creature&, int, Creature& target) {
    drawStarEffect(target.getPosition(), WHITE_SCHOOL_WHITE_LIGHT);
    sound(SOUND_HOLY);
    pause(500);
    // Exactly these six ailments are lifted, whatever the power. Curses are left to removeCurses,
    // which finds them by school instead of by a list.
    for (SpellID::Enum ailment : {S::STATUS_DISEASED, S::STATUS_POISONED, S::STATUS_BLEEDING, S::STATUS_PARALYZED,
                                  S::PETRIFY, S::FEAR}) {
        target.removeSpellEffect(ailment);
    }
    return true;
}

// Neither the creature's type nor its resistance is tested here; the UNDEAD filter is given at
// registration. Exorcism, which picks its own victims, makes both tests itself.
bool banishUndead(Creature& caster, int, Creature& target) {
    drawStarEffect(target.getPosition(), WHITE_SCHOOL_YELLOW);
    sound(SOUND_EXORCISM);
    pause(500);
    target.die(caster.getName(), nullptr);
    return true;
}

void reportNoSanctum(SoundID soundId) {
    logKey(FAILED_BLUE, "[CHARACTER_FAILS_SPELL]");
    sound(soundId);
}

bool findSanctum(Creature& caster, int) {
    drawStarEffectForSpell(caster.getPosition(), S::FIND_SANCTUM);
    sound(SOUND_LAAA);
    pause(300);
    Level* level = caster.getCurrentLevel();
    // Without a level the search yields nothing, so past the check below a found sanctum also
    // means that level is not null.
    auto const sanctum = level ? findTile(*level, [level](auto const& p) { return isSanctum(*level, p); }) : std::nullopt;
    if (!sanctum) {
        reportNoSanctum(SOUND_ERROR);
        // Finding nothing still counts as a cast, unlike the false by which summonAngel refuses a
        // tile.
        return true;
    }
    std::vector<Position2D<short>> path;
    if (level->findPath(caster.getPosition(), *sanctum, path)) SpellScreens::current().openAutomap(*level, false, path);
    // Done even when no path was found and no map opened. Sanctuary accepts only an explored
    // sanctum, so this mark is what lets it take the caster to one not yet visited.
    level->markExplored(*sanctum, false);
    return true;
}

bool removeCurses(Creature&, int power, Creature& target) {
    drawStarEffectForSpell(target.getPosition(), S::REMOVE_CURSES);
    sound(SOUND_HARP);
    pause(300);
    // The ids are gathered first and removed only after the walk, so the effects are not changed
    // while the loop runs over them. An effect without a profile is passed over.
    std::vector<SpellID::Enum> curses;
    for (SpellEffect const& effect : target.getSpellEffects()) {
        SpellProfile const* profile = SpellProfile::getSpellProfile(effect.getSpellID());
        if (profile && profile->getSchool() == SpellSchool::CURSE) curses.push_back(effect.getSpellID());
    }
    // Chance decides which curses go when the power cannot lift them all.
    globalRandom.shuffle(curses);
    // This guard keeps the count below from going negative: power 28 would give -1, which as a
    // size_t is huge and would lift every curse.
    if (power <= 34) return true;
    // One curse from power 35 to 45, then one more for every 6 points: 46 lifts two, 52 three. For
    // 35 to 39 the negative division rounds to zero, which still leaves one.
    size_t const n = std::min(curses.size(), size_t((power - 40) / 6 + 1));
    for (size_t i = 0; i < n; ++i) target.removeSpellEffect(curses[i]);
    return true;
}

bool trueHealing(Creature&, int, Creature& target) {
    Creatures::drawHealEffect(target.getPosition());
    // Set straight to the maximum, so neither power nor a roll matters.
    target.setHitPoints(target.getAttribute(A::MAX_HEALTH));
    say(formatTranslated("[CHARACTER_RESTORE_ALL_LIFE]", target.getName()), WHITE_SCHOOL_WHITE_LIGHT);
    return true;
}

bool summonAngel(Creature& caster, int power, Position2D<short> const& tile) {
    // Asked before the star and the sound, so a refused tile shows and plays nothing.
    if (!mayComeUpAt(caster, tile)) return false;
    drawStarEffectForSpell(tile, S::SUMMON_ANGEL);
    sound(SOUND_LAAA);
    pause(250);
    summon(caster, SummonType::ANGEL, power, tile);
    return true;
}

bool exorcism(Creature& caster, int power) {
    drawStarEffect(caster.getPosition(), WHITE_SCHOOL_YELLOW);
    sound(SOUND_EXORCISM);
    pause(500);
    Level* level = caster.getCurrentLevel();
    if (!level) return true;
    // The range counts steps along both axes added together. Power 30 reaches 11: an undead 6
    // across and 5 down is inside, one 6 and 6 away is not.
    int const range = power / 5 + 5;
    // A copy taken before the first death, so deaths leave the walk alone.
    for (auto const& creature : level->getAllCreatures()) {
        // Comparing the two hostile flags spares the caster's own side, the caster included,
        // whichever side casts.
        if (creature->isHostile() == caster.isHostile() || !creature->isAlive()) continue;
        int const distance = wrappedAxisDistance(level, creature->getX(), caster.getX()) +
                             wrappedAxisDistance(level, creature->getY(), caster.getY());
        if (distance > range) continue;
        // Rolled for each living opponent in range before its type is known, so creatures that are
        // not undead use up rolls too. Moving the type test up would change the random sequence.
        int const roll = Creatures::rollRange(1, 100);
        // Resistance wins ties: 25 withstands a roll of 25 but not 26, and 100 withstands every
        // roll up to 100.
        if (creature->getResistance(DamageType::MAGIC) >= float(roll)) continue;
        if (creature->isCreatureType(Creatures::CreatureType::UNDEAD)) creature->die(caster.getName(), nullptr);
    }
    return true;
}

bool sanctuary(Creature& caster, int) {
    drawStarEffectForSpell(caster.getPosition(), S::SANCTUARY);
    pause(300);
    Level* level = caster.getCurrentLevel();
    // Only a sanctum already explored will do, whether seen by the party or marked by findSanctum.
    auto const sanctum = level ? findTile(*level, [level](auto const& p) {
        return isSanctum(*level, p) && level->getExplored(p) != 0;
    })
                               : std::nullopt;
    if (!sanctum) {
        reportNoSanctum(SOUND_ABSORB);
        return true;
    }
    // A creature on the sanctum steps aside; with no room the caster stays.
    if (*sanctum != caster.getPosition() && !level->makeRoomFor(*sanctum)) return true;
    caster.setPosition(*sanctum, caster.getLevelId());
    sound(SOUND_PROTECTED);
    return true;
}

bool findExit(Creature& caster, int power) {
    drawStarEffectForSpell(caster.getPosition(), S::FIND_EXIT);
    sound(SOUND_JINGLE);
    if (Level* level = caster.getCurrentLevel()) {
        std::vector<Position2D<short>> path;
        if (level->findPath(caster.getPosition(), level->getExit(), path)) SpellScreens::current().openAutomap(*level, false, path);
    }
    // Added outside the level check, so the caster gets the effect even when no path to the exit
    // was found.
    caster.addSpellEffect(S::FIND_EXIT, durationOf(S::FIND_EXIT, caster, power), false, {});
    // Comes after the effect is added, so light worked out anew from here on can take it into
    // account.
    invalidateLight();
    return true;
}

}  // namespace
}  // namespace school

void SpellProfile::initializeWhiteMagic() {
    using namespace school;
    using D = AbilityDuration;
    using T = SpellTargetType;
    // NONE as the creature type means no filter: the spell is not tied to one kind of creature.
    auto const any = Creatures::CreatureType::NONE;
    auto creature = [](S::Enum id, uint8_t level, T::Enum target, D::Enum duration, uint8_t mana, bool crystal,
                       Creatures::CreatureType::Enum type, CreatureEffect effect) {
        store(std::make_unique<CreatureTargetSpell>(id, level, SpellSchool::WHITE_MAGIC,
                                                    target, duration, mana, crystal, false, whiteLine,
                                                    type, std::move(effect)));
    };
    auto caster = [](S::Enum id, uint8_t level, D::Enum duration, uint8_t mana, bool crystal, CasterEffect effect) {
        store(std::make_unique<CasterTargetSpell>(id, level, SpellSchool::WHITE_MAGIC,
                                                  duration, mana, crystal, std::move(effect)));
    };
    // id                                  level target       duration           mana crystal filter effect
    creature(S::WORD_OF_HEALING,            1, T::FRIENDLY, D::NOT_APPLICABLE,  5, false, any, wordOfHealing);
    // A caster spell has no separate target, so the caster is passed as receiver too.
    caster(S::POISON_PROTECTION,            2,              D::MEDIUM,          3, false,
           [](Creature& c, int p) { applyBuff(poisonProtection, c, p, c); return true; });
    creature(S::VITALITY,                   3, T::FRIENDLY, D::MEDIUM,          6, true,  any, vitalityEffect);
    creature(S::GUIDANCE,                   4, T::FRIENDLY, D::SHORT,           2, false, any, buffEffect(guidance));
    creature(S::RESTORATION,                5, T::FRIENDLY, D::NOT_APPLICABLE,  8, false, any, restoration);
    creature(S::BANISH_UNDEAD,              6, T::ENEMY,    D::NOT_APPLICABLE,  8, false,
             Creatures::CreatureType::UNDEAD, banishUndead);
    caster(S::FIND_SANCTUM,                 7,              D::NOT_APPLICABLE, 10, false, findSanctum);
    creature(S::REMOVE_CURSES,              8, T::FRIENDLY, D::NOT_APPLICABLE,  5, false, any, removeCurses);
    creature(S::TRUE_HEALING,               9, T::FRIENDLY, D::NOT_APPLICABLE, 21, true,  any, trueHealing);
    // Stored directly, as the two helpers above build only creature and caster spells. It aims
    // along a straight line at a tile that must pass isSanctum.
    store(std::make_unique<TileTargetSpell>(S::SUMMON_ANGEL, 10, SpellSchool::WHITE_MAGIC,
                                            12, true, whiteLine, isSanctum, summonAngel));
    caster(S::EXORCISM,                    11,              D::NOT_APPLICABLE, 12, false, exorcism);
    caster(S::SANCTUARY,                   12,              D::NOT_APPLICABLE, 10, false, sanctuary);
    creature(S::BRAVERY,                   13, T::FRIENDLY, D::MEDIUM,          6, false, any, buffEffect(bravery));
    caster(S::FIND_EXIT,                   14,              D::LONG,           10, false, findExit);
    creature(S::PROTECTION_FROM_DEATH,     15, T::FRIENDLY, D::FLEETING,       15, true,  any,
             buffEffect(protectionFromDeath));
}

}  // namespace vorrak::ability
