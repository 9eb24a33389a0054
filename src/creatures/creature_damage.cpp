// Damage, resistance and death: the one way harm reaches a creature, the
// rescues from death, the killer's rewards, drops and treasure.
#include <algorithm>
#include <array>
#include <limits>
#include <mutex>
#include <utility>

#include "ability/spell_profile.h"
#include "creatures/attribute_table.h"
#include "creatures/creature.h"
#include "creatures/creature_rules.h"
#include "creatures/monster.h"
#include "creatures/running_game_seam.h"
#include "engine/format_translated.h"
#include "engine/frame_lock.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "graphics/particle.h"
#include "items/item.h"
#include "items/item_creation.h"
#include "items/item_ids.h"
#include "world/level.h"
#include "world/tile_rules.h"

namespace vorrak::Creatures {

using vorrak::ability::SpellID;

namespace {

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

// Items and chests that deaths leave behind.
constexpr std::array<ItemID, 9> harvestDrops{ItemKind::FOOD_APPLE, ItemKind::FOOD_APRICOT, ItemKind::MUSHROOM,
                                             ItemKind::FOOD_CHERRY, ItemKind::FOOD_GRAPES, ItemKind::HERB,
                                             ItemKind::FOOD_TOMATO, ItemKind::FOOD_STRAWBERRY,
                                             ItemKind::FOOD_PINEAPPLE};

// The resistance attribute of each damage type; TRUE has none.
constexpr std::array<AttributeID::Enum, DamageType::COUNT> resistanceOf{
    AttributeID::PHYSICAL_RESISTANCE, AttributeID::MAGIC_RESISTANCE,     AttributeID::FIRE_RESISTANCE,
    AttributeID::POISON_RESISTANCE,   AttributeID::LIGHTNING_RESISTANCE, AttributeID::COLD_RESISTANCE,
    AttributeID::NO_ATTRIBUTE};

std::shared_ptr<Item> makeItem(ItemID id) { return createItem(id, 1); }
std::shared_ptr<Item> makeRandomUncommonGem() {
    // An id of 0 means no gem fits, and the null returned then makes dropAt leave nothing behind.
    ItemID const id = randomItemId(ItemRarity::UNCOMMON, ItemType::GEM);
    return id ? makeItem(id) : nullptr;
}

// An item given the tile and level of the dying creature goes onto that level.
void dropAt(Creature const& creature, std::shared_ptr<Item> const& item) {
    // Both checks make this a quiet no-op: a null item comes from makeRandomUncommonGem, and a
    // level id of 0 gives the item no level to lie on.
    if (item && creature.getLevelId() != 0) item->setPosition(creature.getPosition(), creature.getLevelId());
}

// A chest of the given kind, no mimic, nothing chosen inside.
void placeChest(Level* level, Position2D<short> const& position, uint8_t kind) {
    // The bounds test has to come before getTile, which is indexed by this position.
    if (!level || !level->isInGrid(position.x, position.y)) return;
    // All four fields change under one hold of the lock, so a frame cannot draw the new foreground
    // with the old state or data.
    std::lock_guard lock(frameLock());
    Tile& tile = level->getTile(position);
    tile.foreground = kind;
    tile.state = 0;
    tile.data1 = 0;
    tile.data2 = 0;
}

// The loader fills a throwaway properties object and only its sprite pointer is kept, so callers
// set position, fade and size themselves.
Texture* particleSprite(char const* file) {
    vorrak::graphics::ParticleProperties properties;
    vorrak::graphics::loadParticleTexture(properties, file);
    return properties.sprite;
}

}  // namespace

// Turns the raw attribute into a percentage. For anyone but a monster the gain flattens in steps:
// 40 stays 40, 80 becomes 50 + 30 * 0.5 = 65, and 120 becomes 80 + 10 * 0.2 = 82. Negative values
// pass through unchanged and make the creature weaker to that type.
float Creature::getResistance(DamageType::Enum type) const {
    // TRUE is the last type and has no attribute, so it must leave before the table lookup.
    if (type >= DamageType::TRUE) return 0.0f;
    float r = float(getAttribute(resistanceOf[type]));
    // A monster's value is used raw, without the cap of 90, so 100 or more can cancel a hit
    // completely.
    if (getType() == GameObject::MONSTER) return r;
    if (r > 160.0f)
        r = 86.0f + (r - 160.0f) * 0.1f;
    else if (r > 110.0f)
        r = 80.0f + (r - 110.0f) * 0.2f;
    else if (r > 50.0f)
        r = 50.0f + (r - 50.0f) * 0.5f;
    return std::min(r, 90.0f);
}

// Works in a fixed order: multipliers on the whole hit, resistance, the floating number, armour,
// then hit points. Returns the hit points taken, at most those that were left. It returns the same
// amount when die rescues the creature, so the result does not tell whether it died.
int Creature::takeDamage(Creature* source, std::string const& cause, int amount, DamageType::Enum type,
                         bool ignoreResistance, bool ignoreArmour) {
    // A creature already at 0 ignores further harm, which keeps it from dying twice when several
    // sources strike in the same turn.
    if (amount < 1 || hitPoints < 1) return 0;
    // Death may take this creature off its level, which may hold its last
    // reference; it lives until this call returns.
    std::shared_ptr<GameObject> const keepAlive = weak_from_this().lock();
    bool const player = getType() == GameObject::PLAYER;

    // Only d is doubled; amount keeps the original value for the resistance share and for REBUKE
    // below. With amount 10 and a resistance of 30, the curse gives 20 - 3 = 17.
    int d = hasSpellEffect(SpellID::CURSE_OF_ACHILLES) ? 2 * amount : amount;
    // There is no early return here, so a physical hit on an invulnerable creature can still wake
    // it, set off REBUKE and wear down equipment.
    if (type == DamageType::PHYSICAL && hasSpellEffect(SpellID::INVULNERABILITY)) d = 0;
    if (source) {
        // The player is spared a third, rounded down, of a monster's non-physical damage: 10
        // becomes 10 - 3 = 7.
        if (player && type != DamageType::PHYSICAL && source->getType() == GameObject::MONSTER && d > 2) d -= d / 3;
        if (type == DamageType::FIRE && source->getType() != GameObject::MONSTER) {
            auto* game = RunningGameSeam::getCurrent();
            auto const song = game ? game->getActiveSpellsong() : std::nullopt;
            // A quarter more, rounded down, so 10 becomes 12. This applies to fire from sources
            // other than monsters while the song is active.
            if (song && *song == SpellID::FLAME_DANCE) d += d / 4;
        }
    }
    if (!ignoreResistance && type != DamageType::MAGIC) {
        float const res = getResistance(type);
        // The share of the undoubled amount, worked out as the game always has:
        // in double precision, so that 30 % of 10 is 3 and -50 % of 10 is -5.
        d -= int(double(amount) * 0.01 * double(res));
        // A separate roll uses the resistance as a percent chance to take off one more point: at
        // 30, about three hits in ten lose it.
        if (res >= uniformReal() * 100.0f) d -= 1;
        if (type == DamageType::PHYSICAL && getTraitLevel(TraitID::STURDY) != 0) d -= 1;
    }
    // A resistance above 100 or the single points taken off can push d below 0. Without this floor
    // the hit would add hit points, and the armour step would raise armour.
    d = std::max(d, 0);

    // The floating number shows the damage before the armour's share.
    vorrak::graphics::ParticleProperties number;
    number.sprite = DamageType::getParticleTexture(type);
    number.position = Position2D<float>{float(position.x), float(position.y)};
    number.alpha = 255;
    number.fadeSpeed = 5;
    number.size = 1.0f;
    number.angle = double(uniformReal() * 360.0f);
    number.colour = {255, 255, 255};
    if (auto particle = presentation().spawnParticle(number)) particle->setText(fmt::format("{}", d));

    // Without a source there is no stance.
    bool const crushing = source && source->getCombatStance() == CombatStance::CRUSHING_BLOW;
    // Armour meets physical damage, and other types too under PRISMATIC_BULWARK. A crushing blow,
    // CURSE_OF_HOD or the caller's flag sends the whole hit past it.
    if (!ignoreArmour && !crushing &&
        (type == DamageType::PHYSICAL || hasSpellEffect(SpellID::PRISMATIC_BULWARK)) &&
        !hasSpellEffect(SpellID::CURSE_OF_HOD)) {
        // Armour is used up as it absorbs: 3 points against a hit of 5 leave 0 armour and 2
        // damage.
        int const absorbed = std::min<int>(armourPoints, d);
        armourPoints = int16_t(armourPoints - absorbed);
        d -= absorbed;
    }

    if (d >= hitPoints) {
        d = hitPoints;
        // DIEHARD does not change the damage. It adds the protection that die looks for first, so
        // the hit points still reach 0 and are then set to 1. Being back at 1, the creature must
        // recover above 9 before the trait can act again.
        if (getTraitLevel(TraitID::DIEHARD) != 0 && hitPoints > 9) {
            logMessage(formatTranslated("[CREATURE_USES_ABILITY]", getName(), traitName(TraitID::DIEHARD)),
                       colours::GREEN);
            presentation().playSound(SOUND_SUCCESS);
            // A duration of 0 still counts as present until the countdown in takeTurn removes it,
            // so further deadly blows before then are survived too.
            addSpellEffect(SpellID::PROTECTION_FROM_DEATH, 0, false, {});
        }
    }
    hitPoints = int16_t(hitPoints - d);
    if (d > 0 && player)
        if (auto* game = RunningGameSeam::getCurrent()) game->triggerHintAbout(HintID::LOSE_LIFE, *this);
    // A rescued creature also leaves here, so a blow that set off a rescue causes no waking,
    // REBUKE or equipment wear.
    if (hitPoints <= 0) {
        die(cause, source);
        return d;
    }
    wakeUp();
    // Half the original amount goes back, before any reduction. It is sent as MAGIC, and since
    // this line answers only PHYSICAL, two creatures with REBUKE cannot strike each other without
    // end. An amount of 1 halves to 0 and is dropped at the top of the call.
    if (type == DamageType::PHYSICAL && source && hasSpellEffect(SpellID::REBUKE))
        source->takeDamage(this, spellName(SpellID::REBUKE), amount / 2, DamageType::MAGIC, false, false);
    if (type == DamageType::PHYSICAL && player) {
        int const luck = getAttribute(AttributeID::LUCK);
        // Luck lowers the chance of wear by a tenth of a percent per point, down to 5: luck 100
        // gives 40 percent, and the curse below makes that 80.
        float chance = luck > 449 ? 5.0f : 50.0f - float(luck) * 0.1f;
        if (hasSpellEffect(SpellID::CURSE_OF_THE_DWARVES)) chance *= 2.0f;
        if (chance > uniformReal() * 100.0f) damageRandomEquipment(rollRange(1, 3));
    }
    return d;
}

// Tries the rescues in order and returns at the first that applies; otherwise it carries out the
// death. Callers may come with hit points left, as takeCriticalHit does, so nothing here may
// assume they are already 0.
void Creature::die(std::string const& cause, Creature* killer) {
    // Taking a monster off its level may drop its last reference; the steps after
    // that still use it.
    std::shared_ptr<GameObject> const keepAlive = weak_from_this().lock();
    Presentation& show = presentation();
    // A rescue sets the hit points outright: CURSE_OF_HEX keeps healing away, not
    // a rescue, which would otherwise leave the creature at 0, alive to no rule.
    auto const rescueWith = [this](int value) {
        // The upper bound is at least 1 because std::clamp needs its low bound to be no greater
        // than its high one. Half of a maximum of 1 is 0, which the lower bound lifts to 1.
        hitPoints = int16_t(std::clamp(value, 1, std::max<int>(1, getAttribute(AttributeID::MAX_HEALTH))));
    };

    // The three rescues.
    if (hasSpellEffect(SpellID::PROTECTION_FROM_DEATH)) {
        // The effect is left in place, so it goes on protecting until its turns run out.
        rescueWith(1);
        logMessage(formatTranslated("[CREATURE_IMMUNE_TO_DEATH]", getName()), colours::GREEN);
        show.playSound(SOUND_PROTECTED);
        return;
    }
    if (hasSpellEffect(SpellID::REINCARNATION)) {
        // Sneaking and the other excuses for sharing a cell end with the rest:
        // off a monster's cell, or they go on where there is no room to step to.
        clearSpellEffects();
        // The maximum is read after the effects are gone, so raises they gave do not count: 60, of
        // which 20 came from effects, leads to 20 hit points.
        rescueWith(getAttribute(AttributeID::MAX_HEALTH) / 2);
        logMessage(formatTranslated("[CREATURE_REINCARNATED]", getName()), colours::GREEN);
        show.playSound(SOUND_MAGIC_BLAST);
        vorrak::graphics::ParticleProperties glow;
        if (auto const* profile = vorrak::ability::SpellProfile::getSpellProfile(SpellID::REINCARNATION))
            glow.sprite = profile->getIcon();
        glow.position = Position2D<float>{float(position.x), float(position.y)};
        glow.alpha = 255;
        glow.fadeSpeed = 8;
        glow.size = 1.0f;
        show.waitForParticle(show.spawnParticle(glow));
        return;
    }
    // The type test comes first so that takePhylactery is called for the player alone, and only
    // once the two effect rescues have not applied.
    if (getType() == GameObject::PLAYER && takePhylactery()) {
        rescueWith(getAttribute(AttributeID::MAX_HEALTH) / 4);  // before the effects go
        // As with reincarnation, sneaking ends off a monster's cell, not on it;
        // the spirit walk then starts from where the hero stands.
        clearSpellEffects();
        // Adding the effect cuts the hit points to a maximum whose raise went
        // with the effects.
        addSpellEffect(SpellID::STATUS_SPIRITWALKING, 4, false, {});
        show.playSound(SOUND_SHADE);
        return;
    }

    std::string const killerName = killer ? killer->getName() : cause;
    logMessage(formatTranslated("[CREATURE_KILLED]", getName(), killerName), colours::WHITE);

    Level* level = getCurrentLevel();
    Position2D<short> const here = position;
    // Without a killer, as with poison or disease, none of these rewards are given.
    if (killer) {
        if (isCreatureType(CreatureType::ANIMAL)) {
            // The hunter's branch is also reached by a survivalist whose ten percent roll failed.
            // For a plain hunter the coins come up one time in four, a drumstick or meat one in
            // eight each.
            if (killer->getTraitLevel(TraitID::SURVIVALIST) != 0 && rollRange(1, 100) <= 10) {
                dropAt(*this, makeItem(ItemKind::FOOD_MEAT));
            } else if (killer->getTraitLevel(TraitID::HUNTER) != 0 && coinFlip()) {
                if (coinFlip())
                    dropAt(*this, makeItem(ItemKind::COINS_SMALL));
                else
                    dropAt(*this, makeItem(coinFlip() ? ItemKind::FOOD_DRUMSTICK : ItemKind::FOOD_MEAT));
            }
        }
        if (isCreatureType(CreatureType::PLANT) && killer->hasPerk(PerkID::HARVEST) && rollRange(1, 100) <= 10)
            dropAt(*this, makeItem(harvestDrops[size_t(rollRange(0, int(harvestDrops.size()) - 1))]));
        if (isCreatureType(CreatureType::DRAGON) && killer->getTraitLevel(TraitID::DRAGON_SLAYER) != 0)
            dropAt(*this, createRandomCoins());
        if (isCreatureType(CreatureType::UNDEAD) && killer->getTraitLevel(TraitID::PALADIN) != 0) {
            killer->heal(1);
            if (killer->getType() != GameObject::MONSTER) killer->restoreMana(1);
        }
        if (isCreatureType(CreatureType::HUMANOID) && killer->getTraitLevel(TraitID::BOUNTY_HUNTER) != 0 && coinFlip())
            dropAt(*this, makeItem(ItemKind::COINS_SMALL));
        if (killer->hasSpellEffect(SpellID::VAMPIRIC_AURA)) killer->heal(1);
    }

    // Has to run while the creature still stands on its level with its effects in place, since the
    // swarm looks outward from its cell.
    spreadInsectSwarm();

    bool const killedByPlayer = killer && killer->getType() == GameObject::PLAYER;
    if (getType() == GameObject::MONSTER) {
        // Only its own cell: a cell that already holds another monster keeps it.
        if (level && level->isInGrid(position.x, position.y) &&
            static_cast<Creature const*>(std::as_const(*level).getMonsterGrid()[size_t(position.x)][size_t(position.y)].get()) == this) {
            std::lock_guard lock(frameLock());
            level->removeMonster(*this);
        }
        if (killedByPlayer) killer->recordMonsterDefeated();
    }
    // A critical hit or disease can arrive with hit points left. They are zeroed before the
    // explosion so that takeDamage ignores any harm it sends back to this creature.
    hitPoints = 0;

    if (getTraitLevel(TraitID::MONSTER_EXPLODES) != 0) {
        int const strength = getAttribute(AttributeID::STRENGTH);
        // For a strength of 25 the last two arguments are 25 / 10 + 1 = 3 and 25 / 5 + 2 = 7.
        spawnExplosion(*this, translate("[ROD_EXPLODING_CREATURE]"), here, strength / 10 + 1, strength / 5 + 2);
    }
    // Stands outside the killer checks, so a monster that bled to death can leave treasure as
    // well.
    dropTreasure();

    if (killedByPlayer) {
        if (killer->getTraitLevel(TraitID::MERCENARY) != 0) killer->addGold(1);
        // The order of the tests matters: the bonus is taken only after the two percent roll has
        // succeeded.
        if (killer->getTraitLevel(TraitID::GOD_OF_WAR) != 0 && rollRange(1, 100) <= 2 && killer->takeGodOfWarBonus()) {
            constexpr std::array<AttributeID::Enum, 3> boons{AttributeID::ATTACK, AttributeID::STRENGTH,
                                                             AttributeID::MAX_HEALTH};
            AttributeID::Enum const boon = boons[size_t(rollRange(0, 2))];
            killer->changeAttribute(boon, 1, false);
            logMessage(formatTranslated("[GOD_OF_WAR_BONUS]", killer->getName(), attributeDefinitions[boon].getName()),
                       colours::CYAN);
            show.playSound(SOUND_LEVEL_UP);
        }
    }

    if (getType() == GameObject::PLAYER) {
        show.playSound(isFemale() ? SOUND_DEATH_SCREAM_FEMALE : SOUND_DEATH_CRY);
        // With a killer the end reason names both, as in "cause (killer)"; without one the cause
        // stands alone.
        setEndReason(killer ? fmt::format("{} ({})", cause, killerName) : cause);
        show.pause(std::chrono::milliseconds(1500));
        if (auto* game = RunningGameSeam::getCurrent()) game->showDeathScreen(*this);
    }
}

// Goes straight to die, past resistance, armour and the count of hit points. The rescues in die
// still apply, but DIEHARD does not, since takeDamage is where it acts.
void Creature::takeCriticalHit(Creature& attacker, std::string const& cause) {
    std::shared_ptr<GameObject> const keepAlive = weak_from_this().lock();
    logMessage(formatTranslated("[MELEE_ATTACK_CRITICAL_HIT]", attacker.getName()), colours::WHITE);
    vorrak::graphics::ParticleProperties mark;
    mark.sprite = particleSprite("damage_critical.png");
    mark.position = Position2D<float>{float(position.x), float(position.y)};
    mark.alpha = 255;
    mark.fadeSpeed = 5;
    mark.size = 1.0f;
    presentation().spawnParticle(mark);
    die(cause, &attacker);
}

// A creature with either treasure trait leaves something about half the time. When both traits are
// set, the mundane table is used.
void Creature::dropTreasure() {
    bool const mundane = getTraitLevel(TraitID::MONSTER_DROP_MUNDANE_TREASURE) != 0;
    bool const uncommon = getTraitLevel(TraitID::MONSTER_DROP_UNCOMMON_TREASURE) != 0;
    if (!mundane && !uncommon) return;
    if (!coinFlip()) return;
    Level* level = getCurrentLevel();
    if (!level || !level->isInGrid(position.x, position.y)) return;
    // placeChest overwrites the foreground, so on a cell that already has one small coins are left
    // instead, whichever table applies.
    if (level->getTile(position).foreground != fg::EMPTY) {
        dropAt(*this, makeItem(ItemKind::COINS_SMALL));
        return;
    }
    int const roll = rollRange(1, 100);
    // The bands are 75 percent small coins, 20 a plain chest, 3 a locked blue chest and 2 an open
    // one. The coin flip above halves each of these.
    if (mundane) {
        if (roll <= 75)
            dropAt(*this, makeItem(ItemKind::COINS_SMALL));
        else if (roll <= 95)
            placeChest(level, position, fg::CHEST);
        else if (roll <= 98)
            placeChest(level, position, fg::BLUE_CHEST_LOCKED);
        else
            placeChest(level, position, fg::BLUE_CHEST_OPEN);
        return;
    }
    // The bands are 40, 30, 10, 10, 4, 4 and 2 percent. A roll of 91 to 94 can still leave nothing
    // when no uncommon gem is found.
    if (roll <= 40)
        dropAt(*this, makeItem(ItemKind::COINS_MEDIUM));
    else if (roll <= 70)
        placeChest(level, position, fg::CHEST);
    else if (roll <= 80)
        placeChest(level, position, fg::BLUE_CHEST_LOCKED);
    else if (roll <= 90)
        placeChest(level, position, fg::BLUE_CHEST_OPEN);
    else if (roll <= 94)
        dropAt(*this, makeRandomUncommonGem());
    else if (roll <= 98)
        placeChest(level, position, fg::GREEN_CHEST_LOCKED);
    else
        placeChest(level, position, fg::GREEN_CHEST_OPEN);
}

}  // namespace vorrak::Creatures
