// The Warlock school: conjured weapons (enchanted through the companion ability
// once the player has chosen one), a bow, arrows, a shield and an armour;
// strengthening of the caster or an ally; a magic bolt; a gaseous passage
// through an adjacent obstacle; and the effects that return physical blows,
// hurt neighbours every turn, let armour take every kind of damage and make
// the caster immune to physical harm.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "ability/school_helpers.h"
#include "ability/spell_screens.h"
#include "creatures/creature_rules.h"
#include "creatures/player.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "graphics/particle.h"
#include "items/item.h"
#include "items/item_creation.h"
#include "world/level.h"
#include "world/tile_kind.h"

namespace vorrak::ability {

namespace school {
namespace {

using Creatures::Creature;
using S = SpellID;


// Base kinds offered by magicWeapon, one fresh item for each entry. Adding a kind here is enough
// to put it in the choice, since that loop walks the whole array.
constexpr std::array<ItemID, 4> CONJURED_WEAPONS{ItemKind::WEAPON_CONJURED_BLADE, ItemKind::WEAPON_CONJURED_AXE,
                                                 ItemKind::WEAPON_CONJURED_MACE, ItemKind::WEAPON_CONJURED_SPEAR};
// magicArrows picks an index into this array with a fixed roll of 0 to 4, so adding or removing an
// entry means changing that roll as well.
constexpr std::array<ItemID, 5> MAGIC_ARROWS{ItemKind::AMMO_ARROW_FLAME, ItemKind::AMMO_ARROW_ARCANE,
                                             ItemKind::AMMO_ARROW_SHOCK, ItemKind::AMMO_ARROW_POISON,
                                             ItemKind::AMMO_ARROW_FROST};

using WarlockModifiers = std::vector<AttributeModifier> (*)(int power);
// Used by the spells whose effect carries no attribute modifiers (Prismatic Bulwark, Rebuke,
// Chaotic Aura). For these, the timed effect under the spell's id is all that is put on the
// creature here.
std::vector<AttributeModifier> warlockNone(int) { return {}; }

// A timed effect of the spell's own id on the creature, not cumulative.
void strengthen(SpellID::Enum id, Creature const& caster, Creature& creature, int power, WarlockModifiers modifiers) {
    // The duration is worked out from the caster and the power, even when the effect lands on
    // somebody else. The modifiers are computed once from the power at casting time. The builder
    // is a plain function pointer, so a lambda passed as one must not capture anything.
    SpellProfile const& profile = own(id);
    profile.applyEffect(creature, profile.effectTurns(caster, power), false, modifiers(power));
}

// Star, then sound, then the effect on the caster.
CasterEffect aura(SpellID::Enum id, SoundID soundId, WarlockModifiers modifiers) {
    // Captures by value because the returned closure is stored in the spell profile and runs long
    // after this factory has returned; a reference to a parameter would dangle.
    return [=](Creature& caster, int power) {
        star(caster.getPosition(), id);
        sound(soundId);
        // The caster is passed twice: first as the source of the duration, then as the creature
        // that receives the effect.
        strengthen(id, caster, caster, power, modifiers);
        return true;
    };
}

// Sound, then star at the caster, then the effect on the chosen ally.
CreatureEffect blessAlly(SpellID::Enum id, WarlockModifiers modifiers, bool iconOnTarget) {
    return [=](Creature& caster, int power, Creature& target) {
        sound(SOUND_DING);
        star(caster.getPosition(), id);
        // Rune Strike asks for this extra icon over the ally, Prismatic Bulwark does not. The star
        // stays at the caster in both cases.
        if (iconOnTarget) spawnIconParticle(id, target.getPosition(), {10});
        strengthen(id, caster, target, power, modifiers);
        return true;
    };
}

// Adds a third of the power, rounded down, to both melee and ranged damage: power 20 gives +6 to
// each. The ranged part also feeds elderBlast, which adds RANGED_DAMAGE_BONUS to its normal hit.
bool powerStrike(Creature& caster, int power) {
    star(caster.getPosition(), S::POWER_STRIKE);
    sound(SOUND_MISSILE);
    strengthen(S::POWER_STRIKE, caster, caster, power, [](int p) {
        return std::vector<AttributeModifier>{{AttributeID::MELEE_DAMAGE_BONUS, int16_t(p / 3)},
                                              {AttributeID::RANGED_DAMAGE_BONUS, int16_t(p / 3)}};
    });
    return true;
}

// Four drifting black clouds are decoration; the protection comes from the effect applied after
// the loop.
bool shadowCloak(Creature& caster, int power) {
    star(caster.getPosition(), S::SHADOW_CLOAK);
    sound(SOUND_DARKNESS);
    for (int i = 0; i < 4; ++i) {
        graphics::ParticleProperties cloud;
        graphics::loadParticleTexture(cloud, "cloud_dust.png");
        // uniformReal() minus a half scatters each cloud around the caster's tile. The y offset is
        // drawn before the x offset, so swapping these two lines would change which random value
        // goes to which axis.
        float const y = float(caster.getY()) + Creatures::uniformReal() - 0.5f;
        float const x = float(caster.getX()) + Creatures::uniformReal() - 0.5f;
        cloud.position = Position2D<float>{x, y};
        cloud.angle = double(Creatures::rollRange(0, 360));
        cloud.colour = graphics::Colour{0, 0, 0};
        cloud.growth = -0.002f;
        cloud.rotationSpeed = 8.0f;
        cloud.fadeSpeed = 4;
        presentation().spawnParticle(cloud);
    }
    // Power 30 gives 30 / 15 + 2 = 4 armour, plus 30 each to sneak chance and ambush reduction.
    // The fixed 2 means that a power below 15 still grants some armour.
    strengthen(S::SHADOW_CLOAK, caster, caster, power, [](int p) {
        return std::vector<AttributeModifier>{{AttributeID::ARMOUR, int16_t(p / 15 + 2)},
                                              {AttributeID::SNEAK_CHANCE, int16_t(p)},
                                              {AttributeID::AMBUSH_REDUCTION, int16_t(p)}};
    });
    return true;
}

// The number of extra attacks is power / 15 rounded down, so power 45 gives 3 and a power below 15
// gives none, although the effect itself is still applied.
bool thousandBlades(Creature& caster, int power) {
    star(caster.getPosition(), S::THOUSAND_BLADES);
    sound(SOUND_GUST);
    auto const blades = spawnIconParticle(S::THOUSAND_BLADES, caster.getPosition(), {10, 0.0f, 32.0f});
    strengthen(S::THOUSAND_BLADES, caster, caster, power, [](int p) {
        return std::vector<AttributeModifier>{{AttributeID::NUMBER_OF_ATTACKS, int16_t(p / 15)}};
    });
    // The effect is already on the caster at this point; the wait only holds back the return until
    // the blades have finished.
    presentation().waitForParticle(blades);
    return true;
}

// The resistance is a flat 100 whatever the power, so the modifier builder ignores its argument.
// Power can matter only through the duration computed in strengthen.
bool invulnerability(Creature& caster, int power) {
    star(caster.getPosition(), S::INVULNERABILITY);
    sound(SOUND_MAGIC_BLAST);
    spawnIconParticle(S::INVULNERABILITY, caster.getPosition(), {6, 0.1f});
    strengthen(S::INVULNERABILITY, caster, caster, power, [](int) {
        return std::vector<AttributeModifier>{{AttributeID::PHYSICAL_RESISTANCE, 100}};
    });
    return true;
}

// --- Conjured equipment ---

// A conjured item of the casting spell's duration, with `bonuses` random bonuses.
void giveConjured(Creatures::Player& player, std::shared_ptr<Item> const& item, int bonuses, int turns) {
    // Runs no rounds for a count of zero or less, which leaves a plain item. Bonuses and the turn
    // limit are set before the pick-up, so the item is complete when the player receives it.
    for (int i = 0; i < bonuses; ++i) addRandomAttributeBonus(item);
    item->setProperty(ItemProperty::CONJURED_TURNS, int16_t(turns));
    player.pickUpItem(item, true);
}

// First half of a two-step spell. It only offers the weapons; the chosen one is enchanted and
// handed over by enchantConjuredWeapon, which is registered under the companion id passed to the
// chooser. Nothing is given to the player here.
bool magicWeapon(Creature& caster, int) {
    star(caster.getPosition(), S::MAGIC_WEAPON);
    sound(SOUND_JINGLE);
    auto* player = dynamic_cast<Creatures::Player*>(&caster);
    // A caster that is not a player has no choice screen, so the spell ends after the star and
    // sound but still reports success.
    if (!player) return true;
    std::vector<std::shared_ptr<Item>> weapons;
    for (ItemID id : CONJURED_WEAPONS) weapons.push_back(createItem(id, 1));
    SpellScreens::current().chooseItem(*player, own(S::MAGIC_WEAPON).getName(), weapons,
                                       S::CONJURE_MAGIC_WEAPON_EFFECT, 0);
    return true;
}

// Second half of Magic Weapon. The weapon gets power / 30 + 1 random bonuses, so power 29 gives 1
// and power 60 gives 3; the max keeps a strongly negative power from producing a negative count. A
// null weapon is refused.
bool enchantConjuredWeapon(Creatures::Player& player, int power, std::shared_ptr<Item> const& weapon) {
    if (!weapon) return false;
    // The duration is read from MAGIC_WEAPON, not from the companion spell, because the companion
    // is registered without a duration of its own.
    giveConjured(player, weapon, std::max(power / 30 + 1, 0), own(S::MAGIC_WEAPON).effectTurns(player, power));
    return true;
}

// Shared by the bow, the shield and the armour. Unlike the weapon there is no guaranteed bonus:
// power 29 gives none, power 60 gives 2. Casters that are not players show the effects but receive
// no item.
CasterEffect conjure(SpellID::Enum id, SoundID soundId, ItemID item) {
    return [=](Creature& caster, int power) {
        star(caster.getPosition(), id);
        sound(soundId);
        spawnIconParticle(id, caster.getPosition(), {10});
        if (auto* player = dynamic_cast<Creatures::Player*>(&caster)) {
            giveConjured(*player, createItem(item, 1), power >= 30 ? power / 30 : 0, own(id).effectTurns(caster, power));
        }
        return true;
    };
}

// The stack holds power / 10 + 5 arrows, so power 30 gives 8, all of one random kind. They bypass
// giveConjured and so get no CONJURED_TURNS limit, in keeping with the PERMANENT duration the
// spell is registered with.
bool magicArrows(Creature& caster, int power) {
    star(caster.getPosition(), S::MAGIC_ARROWS);
    if (auto* player = dynamic_cast<Creatures::Player*>(&caster)) {
        ItemID const kind = MAGIC_ARROWS[size_t(Creatures::rollRange(0, 4))];
        player->pickUpItem(createItem(kind, uint8_t(power / 10 + 5)), true);
    }
    sound(SOUND_SUCCESS);
    return true;
}

// --- The bolt and the passage ---

bool elderBlast(Creature& caster, int power, Creature& target) {
    // The bolt is waited for before any damage is worked out, so the target is not hurt while the
    // projectile is still in flight.
    star(caster.getPosition(), S::ELDERITCH_BLAST);
    presentation().waitForParticle(
        Creatures::spawnProjectile(caster, target.getPosition(), "magic_bolt.png", SOUND_MISSILE, true));
    presentation().playRandomBlowSound();
    std::string const cause = own(S::ELDERITCH_BLAST).getName();
    // The immunity test comes first, so an immune target skips the critical roll and goes on to
    // normal damage. A critical hit returns at once, without the amount or the ranged bonus
    // computed below.
    if (target.getTraitLevel(TraitID::MONSTER_CRITICAL_IMMUNE) == 0 &&
        Creatures::rollRange(1, 100) <= caster.getAttribute(AttributeID::RANGED_CRITICAL_CHANCE)) {
        target.takeCriticalHit(caster, cause);
        return true;
    }
    // Power 30 gives a roll from 30 / 5 + 1 = 7 to 30 / 3 + 6 = 16, before the ranged damage
    // bonus. The comparison below protects the roll from an inverted range, which a strongly
    // negative power would give.
    int const lower = power / 5 + 1, upper = power / 3 + 6;
    int const amount = (upper > lower ? Creatures::rollRange(lower, upper) : lower) +
                       caster.getAttribute(AttributeID::RANGED_DAMAGE_BONUS);
    target.takeDamage(&caster, cause, amount, DamageType::PHYSICAL, false, false);
    return true;
}

// Looks only at the background of the tile. A blocking foreground or a creature does not rule a
// tile out, which is what lets the player aim the passage at an obstacle standing on open ground.
bool passableGround(Level& level, Position2D<short> const& tile) {
    return (level.getTile(level.wrap(tile)).getBackgroundKind().getFlags() & TileFlag::BLOCKS_MOVEMENT) == 0;
}

bool gaseousForm(Creature& caster, int, Position2D<short> const& tile) {
    Level* level = caster.getCurrentLevel();
    if (!level) return false;
    Position2D<short> const target = level->wrap(tile);
    // Aiming at oneself would make the destination the caster's own cell, so it is refused before
    // any star, sound or pause.
    if (target == caster.getPosition()) {
        showInvalidTargetMessage();
        return false;
    }
    star(caster.getPosition(), S::GASEOUS_FORM);
    sound(SOUND_JINGLE);
    pause(100);
    int const size = level->getSize();
    // Brings a coordinate back onto a level that wraps at its edges. With size 64, -1 becomes 63
    // and 64 becomes 0.
    auto const fold = [size](int v) { return short(std::abs(v + size) % size); };
    // The landing cell is the caster's position mirrored through the target: from (10, 10) through
    // (11, 10) to (12, 10). The folding also covers a target that was wrapped to the other edge:
    // from x 0 through 63 with size 64, 126 folds to 62.
    Position2D<short> const destination{fold(2 * target.x - caster.getX()), fold(2 * target.y - caster.getY())};
    spawnBreathAttack(caster.getPosition(), destination, "poison_breath.png", SOUND_DOUSE);
    Tile const& there = level->getTile(destination);
    // A creature on the far side is as solid as a wall to the gas: two
    // creatures never share a cell.
    if (there.isBlocking() || there.hasFlag(TileFlag::UNKNOWN_ROOM) || !level->isUnoccupied(destination.x, destination.y)) {
        // The gas is blown back to the caster, who stays in place. This path returns true, unlike
        // the refusal for aiming at oneself, because the spell has already played out.
        spawnBreathAttack(destination, caster.getPosition(), "poison_breath.png", SOUND_DOUSE);
        showInvalidTargetMessage();
        return true;
    }
    // The destination was checked just above, so the caster can be put on that exact cell.
    level->placeCreature(caster, destination, Level::Landing::EXACT);
    return true;
}

}  // namespace
}  // namespace school

// Stores one profile per spell, with the caster's spells running from level 1 to 15. The companion
// of Magic Weapon is stored as well, at level 0 in the SPECIAL school, so that the chooser can
// reach it by id.
void SpellProfile::initializeWarlockMagic() {
    using namespace school;
    using A = AttributeID;
    using D = AbilityDuration;
    using B = TargetingBits;
    SpellSchool const warlock = SpellSchool::WARLOCK;
    auto const any = Creatures::CreatureType::NONE;

    store(std::make_unique<CasterTargetSpell>(S::MAGIC_WEAPON, 1, warlock, D::LONG, 5, false, magicWeapon));
    // The filter admits melee weapons only, which must keep covering each kind listed in
    // CONJURED_WEAPONS.
    store(std::make_unique<ItemTargetSpell>(S::CONJURE_MAGIC_WEAPON_EFFECT, 0, SpellSchool::SPECIAL, 0, false,
                                            [](Item const& item) { return item.getType() == ItemType::MELEE_WEAPON; },
                                            enchantConjuredWeapon));
    store(std::make_unique<CreatureTargetSpell>(
        S::RUNE_STRIKE, 2, warlock, SpellTargetType::FRIENDLY, D::LONG, 3, false, false,
        std::initializer_list<TargetingBits::Enum>{B::STRAIGHT_LINE}, any,
        blessAlly(S::RUNE_STRIKE,
                  [](int power) {
                      return std::vector<AttributeModifier>{{A::MELEE_HIT_CHANCE, int16_t(2 * power)},
                                                            {A::RANGED_HIT_CHANCE, int16_t(2 * power)}};
                  },
                  true)));
    store(std::make_unique<CreatureTargetSpell>(S::ELDERITCH_BLAST, 3, warlock, SpellTargetType::ENEMY,
                                                D::NOT_APPLICABLE, 3, false, false,
                                                std::initializer_list<TargetingBits::Enum>{B::STRAIGHT_LINE}, any, elderBlast));
    store(std::make_unique<CreatureTargetSpell>(S::PRISMATIC_BULWARK, 4, warlock, SpellTargetType::FRIENDLY, D::LONG,
                                                3, false, false, std::initializer_list<TargetingBits::Enum>{B::STRAIGHT_LINE}, any,
                                                blessAlly(S::PRISMATIC_BULWARK, warlockNone, false)));
    store(std::make_unique<CasterTargetSpell>(S::POWER_STRIKE, 5, warlock, D::SHORT, 3, false, powerStrike));
    store(std::make_unique<CasterTargetSpell>(S::SHADOW_CLOAK, 6, warlock, D::LONG, 4, false, shadowCloak));
    store(std::make_unique<CasterTargetSpell>(S::CONJURE_MAGIC_BOW, 7, warlock, D::LONG, 12, false,
                                              conjure(S::CONJURE_MAGIC_BOW, SOUND_BOW, 156)));
    store(std::make_unique<CasterTargetSpell>(S::MAGIC_ARROWS, 8, warlock, D::PERMANENT, 6, true, magicArrows));
    store(std::make_unique<CasterTargetSpell>(S::THOUSAND_BLADES, 9, warlock, D::FLEETING, 8, false, thousandBlades));
    store(std::make_unique<CasterTargetSpell>(S::ELDERITCH_SHIELD, 10, warlock, D::LONG, 8, false,
                                              conjure(S::ELDERITCH_SHIELD, SOUND_GUST, 225)));
    store(std::make_unique<CasterTargetSpell>(S::REBUKE, 11, warlock, D::MEDIUM, 4, false,
                                              aura(S::REBUKE, SOUND_DARK_BLESSING, warlockNone)));
    // Restricted to adjacent tiles because gaseousForm mirrors the caster through the target: a
    // target two tiles away would carry the caster four tiles.
    store(std::make_unique<TileTargetSpell>(S::GASEOUS_FORM, 12, warlock, 7, false, std::initializer_list<TargetingBits::Enum>{B::ADJACENT},
                                            passableGround, gaseousForm));
    store(std::make_unique<CasterTargetSpell>(S::MAGIC_ARMOUR, 13, warlock, D::LONG, 12, false,
                                              conjure(S::MAGIC_ARMOUR, SOUND_METAL, 211)));
    store(std::make_unique<CasterTargetSpell>(S::CHAOTIC_AURA, 14, warlock, D::LONG, 8, false,
                                              aura(S::CHAOTIC_AURA, SOUND_CHAOS, warlockNone)));
    store(std::make_unique<CasterTargetSpell>(S::INVULNERABILITY, 15, warlock, D::FLEETING, 15, true,
                                              invulnerability));
}

}  // namespace vorrak::ability
