// Melee combat: the hit chance (also used by archery) and one melee attack with
// its block, dodge, miss, counter, hit and critical, the damage multipliers,
// the riders of traits, weapon specials and stances, backup calls and wear.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "creatures/character_world.h"
#include "creatures/creature.h"
#include "creatures/hit_chance.h"
#include "creatures/monster.h"
#include "creatures/playable_character.h"
#include "creatures/running_game_seam.h"
#include "creatures/trait_table.h"
#include "ability/spell_profile.h"
#include "engine/format_translated.h"
#include "engine/frame_lock.h"
#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "game/game_object.h"
#include "game/presentation.h"
#include "graphics/particle.h"
#include "items/item.h"
#include "items/item_definition.h"
#include "world/level.h"

namespace vorrak::Creatures {

using ability::SpellID;
using vorrak::graphics::Colour;

namespace {

constexpr Colour CREATURE_MELEE_WHITE{255, 255, 255};
constexpr Colour CREATURE_MELEE_GREY{150, 150, 150};
constexpr Colour BLUE{32, 32, 255};
constexpr Colour CREATURE_MELEE_RED{255, 0, 0};

constexpr auto BLAST_PAUSE = std::chrono::milliseconds(500);

// A level of any value other than zero counts as having the trait; the size of the level plays no
// part here.
bool has(Creature const& creature, TraitID::Enum trait) { return creature.getTraitLevel(trait) != 0; }

// The attacker as a hero, or null: only heroes carry weapon specials, wear
// their weapons and eat their victims.
PlayableCharacter* asPlayer(Creature& creature) {
    // The cheap type tag is tested first, so the dynamic_cast runs just for objects that claim to
    // be heroes, and a failed cast still ends as null. Callers use the result as both the test and
    // the pointer.
    return creature.getType() == GameObject::PLAYER ? dynamic_cast<PlayableCharacter*>(&creature) : nullptr;
}
PlayableCharacter const* asPlayer(Creature const& creature) {
    return creature.getType() == GameObject::PLAYER ? dynamic_cast<PlayableCharacter const*>(&creature) : nullptr;
}

// Returns a reference, so the fallback for a spell without a profile has to be a static string; a
// local one would leave the caller with a dangling reference.
std::string const& creatureMeleeSpellName(SpellID::Enum spell) {
    static std::string const none;
    auto const* profile = ability::SpellProfile::getSpellProfile(spell);
    return profile ? profile->getName() : none;
}

void creatureMeleeLog(std::string const& text, Colour const& colour) { presentation().addLogMessage(text, colour); }

// Hands back the spawned particle so that the caller can choose: the sunder riders pass it to
// waitForParticle and hold the attack until then, while the weapon riders drop it and rely on
// fixed pauses.
std::shared_ptr<Particle> blastOn(Creature const& target, char const* file, uint8_t fadeStep) {
    vorrak::graphics::ParticleProperties properties;
    vorrak::graphics::loadParticleTexture(properties, file);
    properties.position = Position2D<float>{float(target.getX()), float(target.getY())};
    properties.alpha = 255;
    properties.fadeSpeed = fadeStep;
    properties.size = 1.0f;
    return presentation().spawnParticle(properties);
}

// The pairs of attacker trait and defender that make a hunter better at its prey.
struct Prey {
    TraitID::Enum trait;
    // A plain function pointer rather than std::function, which lets the two tables below be
    // constexpr. Each predicate receives the defender; the trait is looked up on the attacker.
    bool (*matches)(Creature const&);
};
bool isThief(Creature const& c) { return has(c, TraitID::THIEVERY); }
bool isAnimal(Creature const& c) { return c.isCreatureType(CreatureType::ANIMAL); }
bool isDragon(Creature const& c) { return c.isCreatureType(CreatureType::DRAGON); }
bool isUndead(Creature const& c) { return c.isCreatureType(CreatureType::UNDEAD); }
bool isPlant(Creature const& c) { return c.isCreatureType(CreatureType::PLANT); }
bool isSpirit(Creature const& c) { return c.isCreatureType(CreatureType::SPIRIT); }

// Hit chance: x1.3 for these, in this order, then x1.5 for ghost hunters.
constexpr Prey hitPrey[] = {{TraitID::BOUNTY_HUNTER, isThief}, {TraitID::HUNTER, isAnimal},
                            {TraitID::DRAGON_SLAYER, isDragon}, {TraitID::PALADIN, isUndead},
                            {TraitID::HERBALISM, isPlant}};
// Damage: +half for each of these, in this order.
constexpr Prey damagePrey[] = {{TraitID::BOUNTY_HUNTER, isThief}, {TraitID::HUNTER, isAnimal},
                               {TraitID::DRAGON_SLAYER, isDragon}, {TraitID::GHOST_HUNTER, isSpirit},
                               {TraitID::HERBALISM, isPlant},     {TraitID::PALADIN, isUndead}};

// The tile a shield bash pushes the defender onto, if the push can happen.
std::optional<Position2D<short>> bashTarget(Creature const& attacker, Creature const& defender) {
    // The push goes one step further along the line from attacker to defender, so the defender's
    // offset from the attacker is added to its own position. Every reason not to push gives an
    // empty result, and the caller then skips both the sound and the move.
    Level* level = defender.getCurrentLevel();
    // An empty level must be ruled out here, because wrap takes a remainder by size and would
    // divide by zero.
    if (!level || level->getSize() <= 0) return std::nullopt;
    int const size = level->getSize();
    // Adding size before the remainder brings coordinates just past either edge back onto the map.
    // With size 50, -1 becomes 49 and 50 becomes 0. It also covers a fight across the edge:
    // attacker at 49, defender at 0 gives 0 + (0 - 49) = -49, which wraps to 1, the tile really
    // behind the defender.
    auto wrap = [size](int c) { return short(std::abs(size + c) % size); };
    Position2D<short> const beyond{wrap(defender.getX() + (defender.getX() - attacker.getX())),
                                   wrap(defender.getY() + (defender.getY() - attacker.getY()))};
    Tile const& tile = level->getTile(beyond);
    if (!tile.isWalkable() || tile.hasFlag(TileFlag::UNKNOWN_ROOM)) return std::nullopt;
    // The lookup is made with both values of its flag, and a creature found by either one blocks
    // the push, so the defender is not moved onto an occupied tile.
    if (getEnemyAt(*level, beyond, true) || getEnemyAt(*level, beyond, false)) return std::nullopt;
    return beyond;
}

void playerRiders(Creature& self, Creature& defender, int dmg, int minimum, int maximum, PlayableCharacter& player);

// The hit that was not critical: damage, multipliers, the blow itself and its riders.
void hitDefender(Creature& self, Creature& defender, bool ignoreInvulnerability, std::string const& cause,
                 PlayableCharacter* player) {
    Presentation& show = presentation();
    // The order of the steps below fixes the result, since each works on the integer left by the
    // one before: roll, sleeping victim, prey traits, slayer weapons, invulnerability. The final
    // dmg also feeds the riders, so a change to any multiplier changes poison, bleeding, elemental
    // damage and wear with it.
    auto const [minimum, maximum] = self.getMeleeDamage(nullptr);
    // rollRange is called only with a real span; when both ends are equal or reversed the minimum
    // is used as it stands.
    int dmg = maximum > minimum ? rollRange(minimum, maximum) : minimum;
    if (self.getCombatStance() == CombatStance::HIDDEN_BLADE && defender.hasSpellEffect(SpellID::SLEEP)) dmg *= 3;
    for (Prey const& prey : damagePrey) {
        // Matching traits compound, and the half is rounded down: 10 becomes 15 with one match and
        // 15 + 7 = 22 with two.
        if (has(self, prey.trait) && prey.matches(defender)) dmg += dmg / 2;
    }
    if (player) {
        // Doublings stack when a defender fits more than one kind and the weapon carries both
        // specials: 10 becomes 20, then 40. The sound plays for each one that applies.
        auto slayer = [&](bool matches, uint8_t special) {
            if (matches && player->wieldsWeaponSpecial(special)) {
                show.playSoundThrottled(SOUND_IMPACT);
                dmg *= 2;
            }
        };
        slayer(isDragon(defender), brandNumber(WeaponEnchantment::DRAGON_SLAYER));
        slayer(defender.isCreatureType(CreatureType::DEMON), brandNumber(WeaponEnchantment::DEMON_SLAYER));
        slayer(isUndead(defender), brandNumber(WeaponEnchantment::HOLY));
    }
    if (has(defender, TraitID::MONSTER_INVULNERABLE) && !ignoreInvulnerability) {
        // Integer division, so a blow of 44 drops to 11 and one below 4 drops to 0. A zero blow is
        // still logged, passed to takeDamage and followed by the riders.
        dmg /= 4;
        creatureMeleeLog(formatTranslated("[ATTACK_IS_NOT_VERY_EFFECTIVE]", self.getName(), defender.getName()), BLUE);
        if (auto* game = RunningGameSeam::getCurrent()) game->triggerHint(HintID::IMMUNE_CREATURE);
    }
    // Logged before the blow lands, so the line precedes anything takeDamage reports. The number
    // is the amount handed over, not what the defender ends up losing.
    creatureMeleeLog(formatTranslated("[MELEE_ATTACK_HIT]", self.getName(), defender.getName(), dmg), CREATURE_MELEE_WHITE);
    DamageType::Enum const type = self.hasSpellEffect(SpellID::SHOCKING_GRASP) ? DamageType::LIGHTNING : DamageType::PHYSICAL;
    defender.takeDamage(&self, cause, dmg, type, false, false);
    // Placed ahead of the death check, so the point of healing is also gained from a killing blow.
    if (player && player->wieldsWeaponSpecial(brandNumber(WeaponEnchantment::VAMPYRIC)) && !isUndead(defender)) self.heal(1);

    // Everything after this block is meant for a survivor, so a kill leaves here; feeding on a
    // humanoid is the one rider that needs the victim dead.
    if (!defender.isAlive()) {
        if (player && has(self, TraitID::VAMPIRISM) && defender.isCreatureType(CreatureType::HUMANOID)) {
            player->changeFood(25);
        }
        return;
    }

    // The upper end grows by one for every seven levels: level 14 rolls 1 to 4.
    if (has(self, TraitID::MONSTER_POISONOUS)) defender.inflictPoison(rollRange(1, self.getLevel() / 7 + 2));
    if (has(self, TraitID::BLOODLUST)) defender.inflictBleeding(dmg / 4 + 2);
    // The chance in percent is the level plus 20: level 10 gives 30, and from level 80 on it
    // always succeeds. The paralysis trait below uses the same formula.
    if (has(self, TraitID::MONSTER_CONTAGIOUS) && rollRange(1, 100) <= self.getLevel() + 20) {
        // Strength and length both derive from half the maximum damage. A maximum of 9 gives h =
        // 4, so the amount is 1 to 5 and the turns 1 to 6. The tests against 1 keep rollRange from
        // getting an upper end at or below its lower one when the maximum is tiny.
        int const h = maximum / 2;
        int const amount = h + 1 <= 1 ? 1 : rollRange(1, h + 1);
        int const turns = h + 2 <= 1 ? 1 : rollRange(1, h + 2);
        defender.inflictDisease(turns, amount);
    }
    if (has(self, TraitID::MONSTER_PARALYSIS) && rollRange(1, 100) <= self.getLevel() + 20) {
        // Two rolls in a row: first a value in the damage range, then a duration from 1 to that
        // value plus one. A first roll of 6 gives 1 to 7, so short paralysis is more likely than
        // long.
        int const n = maximum > minimum ? rollRange(minimum, maximum) : minimum;
        defender.inflictParalysis(n + 1 <= 1 ? 1 : rollRange(1, n + 1));
    }
    // Here the phobia belongs to the defender and the spider is the attacker; getHitChance handles
    // the opposite case, where the frightened one is attacking.
    if (has(defender, TraitID::ARACHNOPHOBIA) && rollRange(1, 100) <= 10 &&
        self.isCreatureType(CreatureType::SPIDER)) {
        CharacterWorld::current().applySpell(SpellID::FEAR, self, defender, self.getLevel() + 10);
    }
    // Receives the damage after all multipliers, plus the unmodified range, which the unarmed
    // paralysis at its end needs.
    if (player) playerRiders(self, defender, dmg, minimum, maximum, *player);
    if (self.getCombatStance() == CombatStance::GO_FOR_THE_EYES && rollRange(1, 100) <= 25) {
        defender.inflictBlindness(rollRange(3, 6));
    }
    if (auto* victim = asPlayer(defender)) {
        if (has(self, TraitID::MONSTER_SUNDER_WEAPON)) {
            // The weapon is fetched before it is damaged, because the log line after the damage
            // still needs its id. Without a weapon in hand nothing is worn, logged or shown.
            if (auto const weapon = victim->getEquippedItem(ItemType::MELEE_WEAPON)) {
                // Wear follows the strength of the blow: 11 damage costs 13 to 17 points.
                int const worn = victim->damageEquipment(ItemType::MELEE_WEAPON, dmg + rollRange(2, 6));
                creatureMeleeLog(fmt::format("{}: {} ({})", traitDefinitions[TraitID::MONSTER_SUNDER_WEAPON].getName(), worn,
                                getItemDefinition(weapon->getId()).getName()),
                    CREATURE_MELEE_RED);
                show.playSound(SOUND_CRACKING);
                show.waitForParticle(blastOn(defender, "sunder_weapon.png", 20));
            }
        }
        if (has(self, TraitID::MONSTER_SUNDER_ARMOUR)) {
            // The victim picks the item itself and returns it together with the wear; an empty
            // item means there is nothing to report or show.
            auto const [worn, item] = victim->damageRandomEquipmentItem(dmg + rollRange(2, 6));
            if (item) {
                creatureMeleeLog(fmt::format("{}: {} ({})", traitDefinitions[TraitID::MONSTER_SUNDER_ARMOUR].getName(), worn,
                                getItemDefinition(item->getId()).getName()),
                    CREATURE_MELEE_RED);
                show.playSound(SOUND_CRACKING);
                show.waitForParticle(blastOn(defender, "sunder_armour.png", 20));
            }
        }
    }
}

// What a hero's weapon and fighting traits add to a hit that did not kill.
void playerRiders(Creature& self, Creature& defender, int dmg, int minimum, int maximum, PlayableCharacter& player) {
    // The riders are independent tests, not alternatives, so a weapon with several specials
    // triggers each in turn. The elemental ones take their share from the original dmg, not from
    // each other's results, and each calls takeDamage separately.
    Presentation& show = presentation();
    std::string const& combat = ResourceManager::getString(StringID("[ROD_COMBAT]"));
    if (has(self, TraitID::SHIELD_BASH) && coinFlip()) {
        auto const shield = player.getEquippedItem(ItemType::SHIELD);
        // The slot's content is checked against its own definition too, since being equipped in
        // the shield slot does not prove that an item is a shield.
        if (shield && getItemDefinition(shield->getId()).getType() == ItemType::SHIELD) {
            if (auto const target = bashTarget(self, defender)) {
                show.playSound(SOUND_SHIELD_BLOCK);
                defender.moveTo(*target);
            }
        }
    }
    if (player.wieldsWeaponSpecial(brandNumber(WeaponEnchantment::POISON))) {
        show.pause(BLAST_PAUSE);
        // A third of the blow is dealt at once, while the poison inflicted next uses the full dmg:
        // a blow of 12 gives 4 and then 12.
        defender.takeDamage(&self, combat, dmg / 3, DamageType::POISON, false, false);
        defender.inflictPoison(dmg);
    }
    if (player.wieldsWeaponSpecial(brandNumber(WeaponEnchantment::SHOCKING))) {
        show.pause(BLAST_PAUSE);
        if (rollRange(1, 100) <= 25) {
            show.playSound(SOUND_LIGHTNING);
            blastOn(defender, "blast_lightning.png", 5);
            defender.inflictBlindness(5);
            show.pause(BLAST_PAUSE);
        }
        defender.takeDamage(&self, combat, dmg / 3, DamageType::LIGHTNING, false, false);
    }
    if (player.wieldsWeaponSpecial(brandNumber(WeaponEnchantment::FLAMING))) {
        show.pause(BLAST_PAUSE);
        // Unlike the other elements, fire answers its 25 percent roll with double damage instead
        // of an affliction: a blow of 12 burns for 4, or for 8 with the blast.
        int base = dmg / 3;
        if (rollRange(1, 100) <= 25) {
            show.playSound(SOUND_FIREBALL);
            blastOn(defender, "blast_fire.png", 5);
            base *= 2;
            show.pause(BLAST_PAUSE);
        }
        defender.takeDamage(&self, combat, base, DamageType::FIRE, false, false);
    }
    if (player.wieldsWeaponSpecial(brandNumber(WeaponEnchantment::FREEZING))) {
        show.pause(BLAST_PAUSE);
        if (rollRange(1, 100) <= 25) {
            show.playSound(SOUND_ICE);
            blastOn(defender, "blast_cold.png", 5);
            defender.inflictParalysis(5);
            show.pause(BLAST_PAUSE);
        }
        defender.takeDamage(&self, combat, dmg / 3, DamageType::COLD, false, false);
    }
    if (player.wieldsWeaponSpecial(brandNumber(WeaponEnchantment::ARCANE))) {
        show.playSound(SOUND_MISSILE);
        show.pause(BLAST_PAUSE);
        defender.takeDamage(&self, combat, dmg / 3, DamageType::MAGIC, false, false);
        // The swap is tried only on a survivor, because the magic damage just above may have
        // killed the defender.
        if (defender.isAlive() && rollRange(1, 100) <= 25) {
            show.pause(BLAST_PAUSE);
            CharacterWorld::current().applySpell(SpellID::DIMENSIONAL_SWAP, self, defender, 0);
        }
    }
    // The 5 percent roll happens only with a deadly weapon, as the special is tested first. Sound
    // and skull follow a successful roll in any case; only the killing itself depends on the
    // defender still being alive.
    if (player.wieldsWeaponSpecial(brandNumber(WeaponEnchantment::DEADLY)) && rollRange(1, 100) <= 5) {
        show.playSound(SOUND_AXE_TRAP);
        show.pause(BLAST_PAUSE);
        blastOn(defender, "skull.png", 5);
        // A blade can only slay what the blows before it left alive: a second
        // death would hand out the rewards twice.
        if (defender.isAlive()) defender.die(ResourceManager::getString(StringID("[DEADLY_STRIKE]")), &self);
    }
    if (rollRange(1, 100) <= 15 && player.isFightingUnarmed()) {
        // The range reaches one past the maximum damage: 1 to 3 gives 1 to 4 turns. The comparison
        // covers a maximum so far below the minimum that the range would be empty.
        defender.inflictParalysis(maximum + 1 <= minimum ? minimum : rollRange(minimum, maximum + 1));
    }
}

}  // namespace

int Creature::getHitChance(Creature const& defender, bool ranged) const {
    // The defender's dodge enters through the curve below, whereas the DODGE trait is a separate
    // coin flip in meleeAttack and does not change this number.
    int const dodge = defender.getAttribute(AttributeID::DODGE_CHANCE);
    int hit;
    if (ranged) {
        hit = getAttribute(AttributeID::RANGED_HIT_CHANCE);
        // The one eye that matters is the defender's, and only against ranged attacks; the phobias
        // in the other branch are the attacker's own and count only in melee.
        if (has(defender, TraitID::ONE_EYED)) hit /= 2;
    } else {
        hit = getAttribute(AttributeID::MELEE_HIT_CHANCE);
        if (has(*this, TraitID::ARACHNOPHOBIA) && defender.isCreatureType(CreatureType::SPIDER)) hit /= 2;
        if (has(*this, TraitID::NECROPHOBIA) && defender.isCreatureType(CreatureType::UNDEAD)) hit /= 2;
    }
    // Returns before the curve, so phobias, invisibility, prey bonuses and the 90 percent cap have
    // no effect on such a weapon. It applies to ranged attacks as well.
    if (auto const* player = asPlayer(*this); player && player->wieldsWeaponSpecial(brandNumber(WeaponEnchantment::TRUE_STRIKE))) return 100;

    float f = hitChanceCurve(hit, dodge);
    for (Prey const& prey : hitPrey) {
        // Bonuses multiply when several match: 40 becomes 52, then 67.6. The product is computed
        // in double and narrowed afterwards; writing 1.3f could shift the result slightly.
        if (has(*this, prey.trait) && prey.matches(defender)) f = static_cast<float>(f * 1.3);
    }
    if (has(*this, TraitID::GHOST_HUNTER) && isSpirit(defender)) f = static_cast<float>(f * 1.5);
    if (defender.isInvisible() && !canSeeInvisible()) f = static_cast<float>(f * 0.5);

    // A certain hit is possible only against a sleeper, at range or from the offensive stance;
    // otherwise the upper bound stays at 90. A defensive defender lowers the lower bound from 10
    // to 5.
    bool const wideOpen = defender.hasSpellEffect(SpellID::SLEEP) || ranged ||
                          getCombatStance() == CombatStance::OFFENSIVE;
    int const floor = defender.getCombatStance() == CombatStance::DEFENSIVE ? 5 : 10;
    return boundHitChance(f, wideOpen ? 100 : 90, floor);
}

Creature::MeleeOdds Creature::getMeleeOdds(Creature const& defender) const {
    MeleeOdds odds;
    // With the shieldbreaker stance block keeps its initial value. The attribute is clamped to 0
    // to 100 so that it can be compared with a percentile roll.
    if (getCombatStance() != CombatStance::SHIELDBREAKER)
        odds.block = std::clamp<int>(defender.getAttribute(AttributeID::BLOCK_CHANCE), 0, 100);
    odds.evasion = has(defender, TraitID::DODGE);
    odds.hit = getHitChance(defender, false);
    return odds;
}

// The rolls come in a fixed order: block, dodge, hit, critical. Returns true for a dodge, a hit or
// a critical hit, and false for a defender already down, a block or a miss. Block and dodge return
// early and so skip the backup call and the weapon wear at the end, while a miss still reaches
// them.
bool Creature::meleeAttack(Creature& defender, bool allowCritical, bool ignoreInvulnerability) {
    if (defender.hitPoints < 1) return false;
    // Both sides stay alive as objects until the attack is over, whatever the
    // grid or the turn list let go of meanwhile.
    auto const keepAttacker = weak_from_this().lock();
    auto const keepDefender = defender.weak_from_this().lock();
    Presentation& show = presentation();

    // The bump: the attacker leans toward the defender and back.
    for (int i = 0; i < 10; ++i) {
        {
            // The lock lives only in this inner block and is released before the pause; holding it
            // while sleeping would keep every other user of the frame lock waiting.
            std::lock_guard lock(frameLock());
            // The offset runs from 0 to 0.45 of a tile in ten steps of 15 ms, about 150 ms in all.
            float const o = float(i) * 0.05f;
            drawPosition.y = float(getY()) - o;
            drawPosition.x = float(getX()) + (defender.getX() > getX() ? o : defender.getX() < getX() ? -o : 0.0f);
        }
        show.pause(std::chrono::milliseconds(15));
    }
    {
        std::lock_guard lock(frameLock());
        // The loop ends at its furthest lean, so the drawn position has to be set back to the tile
        // here.
        drawPosition = Position2D<float>{float(getX()), float(getY())};
    }

    // Taken once, before any roll, so the chances printed in the log are the very ones the rolls
    // are tested against.
    MeleeOdds const odds = getMeleeOdds(defender);
    // The stance is tested first, so a shieldbreaker does not even use up a random number for the
    // block.
    if (getCombatStance() != CombatStance::SHIELDBREAKER && odds.blocks(rollRange(1, 100))) {
        creatureMeleeLog(formatTranslated("[MELEE_ATTACK_BLOCKED]", defender.getName(), getName(), odds.block), CREATURE_MELEE_GREY);
        show.playSound(SOUND_SHIELD_BLOCK);
        // The return blow is a complete attack with the roles swapped, without criticals. It can
        // itself be blocked and parried, so the exchange may nest until a roll or a death ends it.
        if (has(defender, TraitID::PARRY) && coinFlip()) defender.meleeAttack(*this, false, false);
        return false;
    }
    if (odds.evasion && coinFlip()) {
        show.playSound(SOUND_EVASION);
        // Said of the one who dodged: the trait's name alone was a line without a subject.
        creatureMeleeLog(formatTranslated("[CREATURE_USES_ABILITY]", defender.getName(), traitDefinitions[TraitID::DODGE].getName()),
                         BLUE);
        return true;
    }

    std::string const cause = ResourceManager::getString(StringID("[ROD_COMBAT]"));
    PlayableCharacter* const player = asPlayer(*this);
    int const chance = odds.hit;
    bool result = true;

    if (!odds.hits(rollRange(1, 100))) {
        creatureMeleeLog(formatTranslated("[ATTACK_MISSED]", getName(), defender.getName(), chance), CREATURE_MELEE_GREY);
        static_assert(SOUND_MISS_3 == SOUND_MISS_1 + 2, "the misses are consecutive rows");
        // The offset 0 to 2 picks one of the three consecutive sounds, which is what the assertion
        // above guards.
        if (show.isInView(getPosition())) show.playSound(SOUND_MISS_1 + rollRange(0, 2));
        if (defender.getCombatStance() == CombatStance::COUNTERSTRIKE) {
            creatureMeleeLog(formatTranslated("[CREATURE_USES_ABILITY]", defender.getName(),
                                 creatureMeleeSpellName(SpellID::COMBAT_STYLE_COUNTERSTRIKE)),
                CREATURE_MELEE_WHITE);
            // Runs inside the current attack, so the attacker may be dead when control comes back;
            // the pointers kept at the top make sure the object still exists for the final steps.
            defender.meleeAttack(*this, false, false);
        }
        result = false;
    } else {
        if (show.isInView(getPosition())) playSound();

        // The caller's permission can only be withdrawn from here on: each check may clear the
        // flag and none sets it again.
        bool critical = allowCritical;
        if (has(defender, TraitID::MONSTER_INVULNERABLE) && !ignoreInvulnerability) critical = false;
        if (has(defender, TraitID::MONSTER_LEADER)) critical = false;
        if (has(defender, TraitID::MONSTER_CRITICAL_IMMUNE)) {
            bool const golem = defender.isCreatureType(CreatureType::GOLEM);
            // Immunity gives way to the matching perk alone: one for golems, the other for undead.
            // An immune creature of any other kind has no weak spot.
            bool const weakSpot = golem ? hasPerk(PerkID::SPOT_DEFICIENCY)
                                        : defender.isCreatureType(CreatureType::UNDEAD) &&
                                              hasPerk(PerkID::BURIAL_RITUALS);
            if (!weakSpot) critical = false;
        }
        if (getCombatStance() == CombatStance::SAVAGE_STRIKE) critical = false;

        // The chance is a percentage: 25 succeeds on rolls 1 to 25, and 0 never does. A critical
        // hit replaces hitDefender, so its multipliers and riders are not run from here.
        if (critical && getAttribute(AttributeID::MELEE_CRITICAL_CHANCE) >= rollRange(1, 100)) {
            defender.takeCriticalHit(*this, cause);
        } else {
            hitDefender(*this, defender, ignoreInvulnerability, cause, player);
        }
    }

    // Final steps after a miss, a critical hit or a hit.
    if (has(defender, TraitID::MONSTER_BACKUP) && defender.isAlive() && rollRange(1, 100) <= 33 &&
        defender.getType() == GameObject::MONSTER) {
        // The type test just above is what makes this static_cast valid.
        auto& monster = static_cast<Monster&>(defender);
        Level* level = getCurrentLevel();
        // Help appears around the attacker, not around the monster that calls. The flag is cleared
        // only after a successful summoning, so a failed attempt may be repeated on a later
        // attack, while a successful one is the last.
        if (monster.canCallBackup && level &&
            CharacterWorld::current().summonMonstersAround(*level, getPosition(), monster.getMonsterID())) {
            creatureMeleeLog(formatTranslated("[MONSTER_CALLS_BACKUP]", defender.getName()), CREATURE_MELEE_RED);
            monster.canCallBackup = false;
        }
    }
    if (player) {
        int const s = getAttribute(AttributeID::LUCK) + getAttribute(AttributeID::ATTACK);
        // The percentage falls by one for every ten points of luck and attack together: a sum of
        // 50 gives 10. At 125 the formula reaches 2.5 and stays there, without a jump. The curse
        // doubles it afterwards, so even the lowest value becomes 5.
        float wear = s < 125 ? 15.0f - float(s) * 0.1f : 2.5f;
        if (hasSpellEffect(SpellID::CURSE_OF_THE_DWARVES)) wear *= 2.0f;
        if (wear > uniformReal() * 100.0f) player->damageEquipment(ItemType::MELEE_WEAPON, rollRange(1, 3));
    }
    return result;
}

}  // namespace vorrak::Creatures
