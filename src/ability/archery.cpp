// The fourteen archery abilities and the shot they share.
#include "ability/archery.h"

#include <algorithm>
#include <cmath>

#include "creatures/creature_rules.h"
#include "creatures/player.h"
#include "engine/format_translated.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "graphics/particle.h"
#include "graphics/renderer.h"
#include "items/item.h"
#include "items/item_ids.h"
#include "world/level.h"
#include "world/tile.h"

namespace vorrak::ability {

using Creatures::Creature;
namespace colours = Creatures::colours;

namespace {

// Defines the archery abilities and carries a shot from the weapon check to its effect.
// ArcheryAbility::applyToTarget checks a player's weapon and hands over to CreatureTargetSpell,
// whose callback is shoot; shoot flies the projectile, asks resolveHit whether it lands, and then
// deals a critical hit or runs the ability's own hit effect. The shock arrow's effect calls
// passShockOn, which enters applyToTarget again for the next enemy in line. The nested shots share
// shotDepth and struckByShock, which belong to the ability object and not to the shooter.
// SpellProfile::initializeArcheryAbilities creates and stores the abilities.
int rollBetween(int low, int high) { return low < high ? Creatures::rollRange(low, high) : low; }

// The projectile of a shot, turned to fly point first toward the target. The
// arrow sprites point to the upper right.
std::shared_ptr<Particle> spawnShot(Creature const& shooter, Position2D<short> const& target,
                                    std::string const& sprite, SoundID sound) {
    // Levels wrap at their edges, so the angle is taken toward the copy of the target that
    // nearestCopy picks; raw coordinates could turn the arrow the long way round.
    Position2D<short> const to = Creatures::nearestCopy(shooter, target);
    double const dx = double(to.x - shooter.getX()), dy = double(to.y - shooter.getY());
    return Creatures::spawnProjectile(shooter, target, sprite, sound, false, [&](graphics::ParticleProperties& shot) {
        // The 45 degrees make up for the slant of the sprite. A target up and to the right, dx 3
        // and dy -3, gives -45 + 45 = 0, the sprite as drawn; one straight to the right gives 45.
        shot.angle = std::atan2(dy, dx) * 180.0 / 3.14159265358979 + 45.0;
    });
}

void damage(Creature& shooter, Creature& target, SpellID::Enum id, int amount, DamageType::Enum type) {
    target.takeDamage(&shooter, Creatures::spellName(id), amount, type, false, false);
}

void archeryPause(int milliseconds) { presentation().pause(std::chrono::milliseconds(milliseconds)); }

// The crosshair: yellow on a tile the shooter sees in a straight row or column, else red.
TargetCursorRenderer crosshair() {
    return [](Renderer& renderer, Creature const& caster, Position2D<short> const& tile) {
        bool const clear = caster.hasStraightPathTo(tile.x, tile.y, false, false);
        graphics::Colour const colour = clear ? graphics::Colour{255, 255, 0} : graphics::Colour{255, 0, 0};
        Texture* texture = ResourceManager::getTexture(ResourceManager::getTextureID("crosshair.png"));
        Position2D<float> const origin = renderer.getViewOrigin();
        float const w = float(renderer.getTileWidth()), h = float(renderer.getTileHeight());
        // Tiles become pixels relative to the view, whose origin may lie within a tile: tile 12
        // with origin 10.5 and a width of 32 is drawn at x = 48.
        renderer.drawTexture(texture, w * (float(tile.x) - origin.x), h * (float(tile.y) - origin.y), w, h, colour,
                             255);
    };
}

}  // namespace

// The callback captures this, so the object must stay at its address once built; storing it
// through a unique_ptr keeps it there. The callback drops the power argument, so power has no
// influence on shoot.
ArcheryAbility::ArcheryAbility(SpellID::Enum id, std::string sprite, int weaponKind, ArcheryHitEffect hitEffect)
    : CreatureTargetSpell(id, 0, SpellSchool::SPECIAL, SpellTargetType::ENEMY, AbilityDuration::NOT_APPLICABLE,
                          id == SpellID::ARCANE_SHOT ? 1 : 0, false, true,
                          std::initializer_list<TargetingBits::Enum>{TargetingBits::STRAIGHT_LINE}, Creatures::CreatureType::NONE,
                          [this](Creature& shooter, int, Creature& target) { return shoot(shooter, target); }),
      hitEffect(std::move(hitEffect)),
      projectileSprite(std::move(sprite)),
      weaponKind(weaponKind) {
    cursorRenderer = crosshair();
}

ArcheryAbility::~ArcheryAbility() = default;

// Returns false, with the shot memory untouched, when there is no target or a player lacks the
// right weapon. Shooters that are not players skip the weapon check. Shots loosed by a shock chain
// pass through here too, so a player is checked again and turns toward each new target.
bool ArcheryAbility::applyToTarget(Creature& shooter, int power, std::shared_ptr<Creature> const& target) const {
    if (!target) {
        showInvalidTargetMessage();
        return false;
    }
    if (auto* player = dynamic_cast<Creatures::Player*>(&shooter)) {
        auto const weapon = player->getEquippedItem(ItemType::RANGED_WEAPON);
        if (!weapon || weapon->getProperty(ItemProperty::AMMO_KIND) != weaponKind) {
            Creatures::logMessage(Creatures::translate("[SPELL_MISSING_VALID_ITEM]"), colours::RED);
            presentation().playSound(SOUND_ERROR);
            return false;
        }
        // Played here and not in shoot, so a zen archer's two shots share one report.
        if (weapon->getId() == ItemKind::RANGED_MUSKET) presentation().playSound(SOUND_MUSKET);
        player->faceTowards(target->getPosition());
    }
    // Each arrow of the outermost shot owns the memory of whom its shock chain
    // struck; the shots the chain looses share it.
    if (shotDepth == 0) struckByShock.clear();
    // Every early return lies above this line, which keeps the count balanced with the decrement
    // below.
    ++shotDepth;
    // A zen archer looses a first arrow; only a survivor draws the second,
    // which starts a chain of its own.
    bool killed = false;
    if (shooter.getTraitLevel(TraitID::ZEN_ARCHERY) != 0) {
        // The qualified call goes straight to the base class, past the weapon check and the depth
        // count of this override.
        CreatureTargetSpell::applyToTarget(shooter, power, target);
        killed = !target->isAlive();
        // Only the outermost shot may forget here; a nested one would erase the memory of the
        // chain it is part of.
        if (shotDepth == 1) struckByShock.clear();
    }
    // If the first arrow killed, the shot counts as done and no second one flies. Without zen
    // archery killed is still false, so this is the only arrow.
    bool const result = killed || CreatureTargetSpell::applyToTarget(shooter, power, target);
    // The memory holds plain pointers, so it is emptied before the creatures behind them can go
    // away.
    if (--shotDepth == 0) struckByShock.clear();
    return result;
}

// Returns true on every path: a warded, blocked or missed shot is still a shot taken.
bool ArcheryAbility::shoot(Creature& shooter, Creature& target) const {
    SoundID const sound = weaponKind == int(AmmoKind::ARROWS) ? SOUND_BOW : SOUND_MISS_3;
    presentation().waitForParticle(spawnShot(shooter, target.getPosition(), projectileSprite, sound));
    if (!resolveHit(shooter, target)) return true;
    // A chance of 25 passes on rolls 1 to 25. A critical hit replaces the hit effect, so it brings
    // no poison, explosion or shock chain.
    if (shooter.getAttribute(AttributeID::RANGED_CRITICAL_CHANCE) >= Creatures::rollRange(1, 100)) {
        target.takeCriticalHit(shooter, getName());
        return true;
    }
    auto const [low, high] = shooter.getRangedDamage(nullptr);
    // Equal ends, such as 4 to 4, give the low end without a roll.
    hitEffect(shooter, target, rollBetween(low, high));
    return true;
}

// The order of the tests matters: the ward stops every shot, then the block is rolled, then the
// hit chance. With 20 block and 75 hit chance, 0.8 * 0.75 = 60 percent of unwarded shots land.
bool ArcheryAbility::resolveHit(Creature& shooter, Creature& target) const {
    if (target.hasSpellEffect(SpellID::WARD_AGAINST_MISSILES)) {
        Creatures::logMessage(formatTranslated("[CREATURE_PROTECTED_FROM_MISSILES]", target.getName()),
                              colours::WHITE);
        presentation().playSound(SOUND_ABSORB);
        return false;
    }
    // Placed after the ward and before the rolls, so arcane arrows can be warded off but neither
    // blocked nor missed. ARCANE_SHOT is another id and gets no such exception.
    if (getSpellID() == SpellID::ARROW_ARCANE) return true;
    int const block = target.getAttribute(AttributeID::BLOCK_CHANCE);
    if (block >= Creatures::rollRange(1, 100)) {
        Creatures::logMessage(formatTranslated("[MELEE_ATTACK_BLOCKED]", target.getName(), shooter.getName(), block),
                              colours::GREY);
        presentation().playSound(SOUND_SHIELD_BLOCK);
        return false;
    }
    int const chance = shooter.getHitChance(target, true);
    if (chance >= Creatures::rollRange(1, 100)) return true;
    Creatures::logMessage(formatTranslated("[ATTACK_MISSED]", shooter.getName(), target.getName(), chance),
                          colours::GREY);
    presentation().playSound(SOUND_MISSED);
    return false;
}

// Looks behind the struck target, along the line from the shooter, and looses one full shot at the
// first enemy found. That shot rolls for itself, and only if its hit effect runs does the chain go
// on from there.
void ArcheryAbility::passShockOn(Creature& shooter, Creature& target) const {
    // Recorded before the search, so that no later link can strike this creature again.
    struckByShock.push_back(&target);
    Level* level = target.getCurrentLevel();
    if (!level) return;
    Position2D<short> const from = shooter.getPosition(), at = target.getPosition();
    // Reduces the offset to one step per axis: from (5, 5) to (9, 5) gives (1, 0).
    int const sx = (at.x > from.x) - (at.x < from.x), sy = (at.y > from.y) - (at.y < from.y);
    // Without a direction every step of the search would land on the target's own tile.
    if (sx == 0 && sy == 0) return;
    int const size = level->getSize();
    // Wraps a coordinate into the level. The second remainder is for negative values: with size
    // 161, 165 becomes 4 and -2 becomes 159.
    auto const fold = [size](int c) { return short(((c % size) + size) % size); };
    for (int k = 1; k <= 9; ++k) {
        Position2D<short> const p{fold(at.x + k * sx), fold(at.y + k * sy)};
        if (level->getTile(p).isBlocking()) return;
        auto const next = level->getEnemyAt(p, shooter.isHostile());
        if (!next) continue;
        // An enemy already struck ends the chain; the search does not look past it.
        if (std::find(struckByShock.begin(), struckByShock.end(), next.get()) != struckByShock.end()) return;
        // shotDepth is above 0 at this point, so the nested call keeps struckByShock.
        applyToTarget(shooter, 0, next);
        return;
    }
}

// Each entry names its id twice, once to store the ability and once to label its damage; the two
// must agree.
void SpellProfile::initializeArcheryAbilities() {
    using S = SpellID;
    using P = DamageType;
    // Returns a reference to the stored ability, which the shock arrow needs to set its effect
    // afterwards.
    auto const archery = [](SpellID::Enum id, char const* sprite, AmmoKind ammo,
                            ArcheryHitEffect effect) -> ArcheryAbility& {
        return store(std::make_unique<ArcheryAbility>(id, sprite, int(ammo), std::move(effect)));
    };
    // The effects capture this by value because they outlive the function.
    auto const blow = [] { presentation().playRandomBlowSound(); };

    archery(S::SHOOT_ARROW, "arrow.png", AmmoKind::ARROWS, [](Creature& s, Creature& t, int d) {
        damage(s, t, S::SHOOT_ARROW, d, P::PHYSICAL);
    });
    archery(S::ARROW_POISON, "arrow_poison.png", AmmoKind::ARROWS, [](Creature& s, Creature& t, int d) {
        damage(s, t, S::ARROW_POISON, d / 2, P::PHYSICAL);
        archeryPause(600);
        damage(s, t, S::ARROW_POISON, d / 2, P::POISON);
        // Halving rounds down: 7 damage deals 3 physical and 3 poison, then inflicts a roll from 3
        // to 6. With 1 damage the half is 0 and the poison is a plain 3.
        t.inflictPoison(d / 2 <= 0 ? 3 : Creatures::rollRange(3, d / 2 + 3));
    });
    archery(S::ARROW_PIERCING, "arrow_piercing.png", AmmoKind::ARROWS, [](Creature& s, Creature& t, int d) {
        // The bonus is the target's armour, capped at the damage itself: 10 against armour 4 gives
        // 14, against armour 30 gives 20.
        damage(s, t, S::ARROW_PIERCING, d + std::min(d, int(t.getArmour())), P::PHYSICAL);
    });
    archery(S::ARROW_FLAME, "arrow.png", AmmoKind::ARROWS, [](Creature& s, Creature& t, int d) {
        damage(s, t, S::ARROW_FLAME, d, P::PHYSICAL);
        archeryPause(300);
        // The explosion gets a range around the arrow's own damage: 10 gives 5 to 12.
        Creatures::spawnExplosion(s, Creatures::spellName(S::ARROW_FLAME), t.getPosition(), d / 2, d + 2);
    });
    archery(S::ARROW_FROST, "arrow.png", AmmoKind::ARROWS, [](Creature& s, Creature& t, int d) {
        damage(s, t, S::ARROW_FROST, d, P::COLD);
        presentation().playSound(SOUND_ICE);
        t.inflictParalysis(Creatures::rollRange(4, 8));
    });
    archery(S::ARROW_GOLDEN, "arrow_golden.png", AmmoKind::ARROWS, [](Creature& s, Creature& t, int d) {
        if (s.getAttribute(AttributeID::LUCK) >= Creatures::rollRange(1, 100)) {
            presentation().playSound(SOUND_ROOM_EXPLORED);
            // Luck is a percent chance of a flat bonus, added before the damage is dealt: 8
            // becomes 108.
            d += 100;
        }
        damage(s, t, S::ARROW_GOLDEN, d, P::PHYSICAL);
    });
    archery(S::ARROW_ARCANE, "arrow.png", AmmoKind::ARROWS, [](Creature& s, Creature& t, int d) {
        damage(s, t, S::ARROW_ARCANE, d, P::MAGIC);
    });
    // The shock chain needs the ability itself, which exists only once stored.
    auto& shock = archery(S::ARROW_SHOCK, "arrow.png", AmmoKind::ARROWS, {});
    // Replaces the empty effect stored just above. The captured pointer is good for as long as the
    // stored ability lives, and it leads back to the one object that holds the chain's memory.
    shock.hitEffect = [ability = &shock](Creature& s, Creature& t, int d) {
        damage(s, t, S::ARROW_SHOCK, d, P::LIGHTNING);
        presentation().playSound(SOUND_ZAP);
        ability->passShockOn(s, t);
    };
    archery(S::BULLET_MUNDANE, "bullet_rock.png", AmmoKind::BULLETS, [blow](Creature& s, Creature& t, int d) {
        damage(s, t, S::BULLET_MUNDANE, d, P::PHYSICAL);
        blow();
    });
    archery(S::BULLET_STEEL, "bullet_steel.png", AmmoKind::BULLETS, [blow](Creature& s, Creature& t, int d) {
        damage(s, t, S::BULLET_STEEL, d + Creatures::rollRange(1, 4), P::PHYSICAL);
        blow();
    });
    archery(S::BULLET_EXPLOSIVE, "bullet_explosive.png", AmmoKind::BULLETS, [blow](Creature& s, Creature& t, int d) {
        damage(s, t, S::BULLET_EXPLOSIVE, d, P::PHYSICAL);
        blow();
        archeryPause(300);
        Creatures::spawnExplosion(s, Creatures::spellName(S::BULLET_EXPLOSIVE), t.getPosition(), d / 2, d + 2);
    });
    archery(S::BULLET_HOLY, "bullet_holy.png", AmmoKind::BULLETS, [blow](Creature& s, Creature& t, int d) {
        damage(s, t, S::BULLET_HOLY, d, P::PHYSICAL);
        blow();
        // The dead need no second blessing.
        if (t.isCreatureType(Creatures::CreatureType::UNDEAD) && t.isAlive()) {
            archeryPause(300);
            presentation().playSound(SOUND_EXORCISM);
            // Comes on top of the first damage: a surviving undead hit for 6 is dealt 12 more,
            // before any reduction of the first part.
            damage(s, t, S::BULLET_HOLY, 2 * d, P::TRUE);
        }
    });
    archery(S::BULLET_RUNE, "bullet_rune.png", AmmoKind::BULLETS, [blow](Creature& s, Creature& t, int d) {
        damage(s, t, S::BULLET_RUNE, d, P::MAGIC);
        blow();
    });
    // Shares the arrows' weapon check and bow sound, and can be blocked or miss like an ordinary
    // arrow.
    archery(S::ARCANE_SHOT, "arrow.png", AmmoKind::ARROWS, [blow](Creature& s, Creature& t, int d) {
        damage(s, t, S::ARCANE_SHOT, d, P::PHYSICAL);
        blow();
    });
}

}  // namespace vorrak::ability
