// Status effects on creatures: adding, lengthening and removing effects, sleep,
// healing, stealth, the inflicted conditions and the per-turn effect tick.
#include <algorithm>
#include <array>
#include <limits>
#include <mutex>

#include "creatures/creature.h"
#include "creatures/creature_rules.h"
#include "engine/format_translated.h"
#include "engine/frame_lock.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "world/direction.h"
#include "world/level.h"
#include "world/tile_rules.h"

namespace vorrak::Creatures {

using vorrak::ability::SpellID;

namespace {

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

constexpr int PERMANENT = SpellEffect::PERMANENT;

std::vector<AttributeModifier> const sleepModifiers{{AttributeID::DODGE_CHANCE, -200},
                                                    {AttributeID::BLOCK_CHANCE, -100},
                                                    {AttributeID::THEFT_RESISTANCE, -40},
                                                    {AttributeID::FIND_SECRETS, -40}};
std::vector<AttributeModifier> const alertModifiers{{AttributeID::THEFT_RESISTANCE, 50}};
std::vector<AttributeModifier> const blindModifiers{{AttributeID::ATTACK, -25},
                                                    {AttributeID::DODGE_CHANCE, -30},
                                                    {AttributeID::PERCEPTION, -30},
                                                    {AttributeID::BLOCK_CHANCE, -30}};
std::vector<AttributeModifier> const paralysisModifiers{{AttributeID::DODGE_CHANCE, -100},
                                                        {AttributeID::BLOCK_CHANCE, -100},
                                                        {AttributeID::MELEE_HIT_CHANCE, -25}};
constexpr std::array<AttributeID::Enum, 4> diseaseAttributes{AttributeID::MAX_HEALTH, AttributeID::MAX_ENERGY,
                                                             AttributeID::DEXTERITY, AttributeID::ATTACK};
constexpr std::array<DamageType::Enum, 5> chaoticAuraTypes{DamageType::COLD, DamageType::FIRE, DamageType::LIGHTNING,
                                                           DamageType::MAGIC, DamageType::POISON};

// Foreground kinds the auras change.

bool protectiveCharmResists(Creature const& creature, SpellID::Enum status) {
    // The 30 percent roll is made only when the charm is present. True means the condition was
    // stopped, and the caller must leave without applying it.
    if (!creature.hasSpellEffect(SpellID::PROTECTIVE_CHARM) || rollRange(1, 100) > 30) return false;
    presentation().playSound(SOUND_ABSORB);
    logMessage(formatTranslated("[CREATURE_RESIST_EFFECT]", creature.getName(), spellName(status)), colours::YELLOW);
    return true;
}

void logImmune(Creature const& creature, SpellID::Enum status, vorrak::graphics::Colour const& colour) {
    logMessage(formatTranslated("[CREATURE_IS_IMMUNE_TO_EFFECT]", creature.getName(), spellName(status)), colour);
}

}  // namespace

// --- The effect list ---

void Creature::addSpellEffect(SpellID::Enum id, int turns, bool cumulative,
                              std::vector<AttributeModifier> const& modifiers) {
    std::lock_guard lock(frameLock());  // frames walk the list to draw the effect icons
    // STABILIZE is spent on the next timed, non-cumulative effect and doubles it, so 4 turns
    // become 8. Permanent and cumulative effects leave it waiting.
    if (turns != PERMANENT && id != SpellID::STABILIZE && !cumulative && hasSpellEffect(SpellID::STABILIZE)) {
        turns *= 2;
        // This takes the frame lock again while it is already held, so the lock has to allow
        // repeated locking by the same thread.
        removeSpellEffect(SpellID::STABILIZE);
    }
    // The search must follow the removal above, since erasing from the vector would invalidate the
    // iterator. An effect already present is changed in place, so adding never makes a second
    // entry for an id. A cumulative one adds the turns, 3 and 4 giving 7, in 64 bits so that a sum
    // with PERMANENT cannot overflow, and keeps its modifiers.
    auto const active = std::find(spellEffects.begin(), spellEffects.end(), id);
    if (active == spellEffects.end()) {
        spellEffects.emplace_back(id, turns, cumulative, modifiers);
    } else if (active->isCumulative()) {
        // The flag of the effect already present decides, not the call's.
        active->setDuration(int(std::min<int64_t>(int64_t(active->getDuration()) + turns, PERMANENT)));
    } else if (turns > active->getDuration()) {
        // A non-cumulative effect is replaced by a longer one together with its modifiers. An
        // equal or shorter one changes nothing, though it may already have used up STABILIZE.
        active->setDuration(turns);
        active->setAttributeModifiers(modifiers);
    }
    // The effect may lower a maximum, directly or through what it is made of
    // (a sturdy hero's health follows its strength).
    fitToMaxima();
}

// Repeated light never adds up: the longer duration wins, and the radius and colour of the effect
// already present stay.
void Creature::addLightEffect(SpellID::Enum id, int turns, uint8_t lightRadius, vorrak::graphics::Colour const& colour) {
    std::lock_guard lock(frameLock());
    if (turns != PERMANENT && id != SpellID::STABILIZE && hasSpellEffect(SpellID::STABILIZE)) {
        turns *= 2;
        removeSpellEffect(SpellID::STABILIZE);
    }
    auto const active = std::find(spellEffects.begin(), spellEffects.end(), id);
    if (active == spellEffects.end())
        spellEffects.emplace_back(id, turns, lightRadius, colour);
    else
        active->setDuration(std::max(active->getDuration(), turns));
}

// Returns false when the effect was not there. For an effect that excuses sharing a cell, the
// answer comes from endSharedCellExcuses instead.
bool Creature::removeSpellEffect(SpellID::Enum id) {
    std::lock_guard lock(frameLock());
    auto const it = std::find(spellEffects.begin(), spellEffects.end(), id);
    if (it == spellEffects.end()) return false;
    // Copied before the erase, which destroys the element, because endSharedCellExcuses still
    // needs it.
    SpellEffect const removed = *it;
    spellEffects.erase(it);
    // The effect may have raised the maxima the hit points stood at.
    fitToMaxima();
    if (excusesSharedCell(id)) return endSharedCellExcuses({removed});
    return true;
}

// The whole list is emptied in one swap, so a frame sees either all the effects or none. Hit
// points are left alone here: die sets them after the call, or has addSpellEffect cut them.
void Creature::clearSpellEffects() {
    std::vector<SpellEffect> removed;
    {
        std::lock_guard lock(frameLock());
        removed.swap(spellEffects);
    }
    endSharedCellExcuses(std::move(removed));
}

void Creature::fitToMaxima() {
    // The floor of 1 means that losing or gaining an effect cannot kill through this method, even
    // when the maximum falls to 0 or below. Hit points are only ever lowered here.
    int const maxHealth = std::max<int>(getAttribute(AttributeID::MAX_HEALTH), 1);
    if (hitPoints > maxHealth) hitPoints = int16_t(maxHealth);
}

// --- Sleep and waking ---

bool Creature::fallAsleep(bool silent) {
    // The immune kinds are refused before anything changes, so an alert leader stays alert.
    if (getTraitLevel(TraitID::MONSTER_LEADER) != 0 || isCreatureType(CreatureType::UNDEAD) ||
        isCreatureType(CreatureType::PLANT) || isCreatureType(CreatureType::GOLEM) ||
        isCreatureType(CreatureType::MAGICAL)) {
        if (!silent) logImmune(*this, SpellID::SLEEP, colours::RED);
        return false;
    }
    // Alertness ends first, or its bonus to theft resistance would work against the penalty that
    // sleep brings.
    removeSpellEffect(SpellID::STATUS_ALERT);
    // The countdown skips permanent effects, so sleep lasts until something such as wakeUp removes
    // it. Adding it again is harmless, because the summed duration is capped at PERMANENT.
    addSpellEffect(SpellID::SLEEP, PERMANENT, true, sleepModifiers);
    return true;
}

void Creature::wakeUp() {
    // The call that ends sleep does not also make the creature alert. A monster needs a second
    // disturbance, such as another hit, before it gains STATUS_ALERT.
    if (removeSpellEffect(SpellID::SLEEP)) return;
    if (getType() == GameObject::MONSTER) addSpellEffect(SpellID::STATUS_ALERT, PERMANENT, false, alertModifiers);
}

// --- Healing and stealth ---

void Creature::heal(int amount) {
    if (amount < 0 || hasSpellEffect(SpellID::CURSE_OF_HEX)) {
        logMessage(spellName(SpellID::CURSE_OF_HEX), colours::RED);
        return;
    }
    int const before = hitPoints;
    // The gain stops at the maximum: 18 of 20 healed by 5 becomes 20, and the message reports 2.
    int const healed = std::min<int>(int(hitPoints) + amount, getAttribute(AttributeID::MAX_HEALTH));
    // Read before the hit points change, so that the level is told only when the healing moved the
    // creature across the line between dead and alive.
    bool const wasAlive = isAlive();
    // The lower bound keeps a very low maximum from wrapping around when the result is narrowed to
    // 16 bits.
    hitPoints = int16_t(std::max<int>(healed, std::numeric_limits<int16_t>::min()));
    if (wasAlive != isAlive()) tellLevelOfLifeChange();
    // What was gained, not what was asked for: near full health the cap takes the rest.
    logMessage(formatTranslated("[CHARACTER_WAS_HEALED]", getName(), std::max(0, int(hitPoints) - before)), colours::WHITE);
}

int Creature::getSneakChance(Creature const& observer) const {
    // A phobia of the observer's kind removes every chance, whatever the attributes say.
    if (getTraitLevel(TraitID::ARACHNOPHOBIA) != 0 && observer.isCreatureType(CreatureType::SPIDER)) return 0;
    if (getTraitLevel(TraitID::NECROPHOBIA) != 0 && observer.isCreatureType(CreatureType::UNDEAD)) return 0;
    // With a sneak chance of 95 against an observer's 10 the result is 85, which becomes 80 for
    // anyone without STEALTHY.
    int c = getAttribute(AttributeID::SNEAK_CHANCE) - observer.getAttribute(AttributeID::FIND_SECRETS);
    if (c > 80 && getTraitLevel(TraitID::STEALTHY) == 0) c = 80;
    // Below 0 no roll of 1 to 100 slips by, as at 0; above 100 every one does.
    return std::clamp(c, 0, 100);
}

// Rolls 1 to 100 against the chance, so 0 always fails and 100 always succeeds. A failure disturbs
// the observer: a sleeper only wakes, while a monster already awake becomes alert.
bool Creature::sneakPast(Creature& observer) {
    int const c = getSneakChance(observer);
    if (rollRange(1, 100) <= c) return true;
    logMessage(formatTranslated("[CREATURE_DETECTED]", getName(), c), colours::GREY);
    observer.wakeUp();
    observer.playSound();
    return false;
}

// --- Conditions ---

void Creature::inflictDisease(int turns, int amount) {
    // Immunity is tested first, then the even chance of the sturdy, then the charm; the first that
    // holds ends the call before anything is changed.
    if (getTraitLevel(TraitID::VAMPIRISM) != 0) {
        logImmune(*this, SpellID::STATUS_DISEASED, colours::YELLOW);
        return;
    }
    if (getTraitLevel(TraitID::STURDY) != 0 && coinFlip()) {
        presentation().playSound(SOUND_SUCCESS);
        logMessage(formatTranslated("[CREATURE_RESIST_DISEASE]", getName()), colours::YELLOW);
        return;
    }
    if (protectiveCharmResists(*this, SpellID::STATUS_DISEASED)) return;

    // Taken before the maximum falls, since the steps below can bring hit points to 0. It also
    // keeps die from running again on a creature that poison killed earlier in the same tick.
    bool const wasAlive = isAlive();
    presentation().playSound(SOUND_OW);
    int threshold;
    {
        // Held from the search to the last change, so the iterator stays good and no frame sees
        // half of it. addSpellEffect locks again inside.
        std::lock_guard lock(frameLock());
        auto const active = std::find(spellEffects.begin(), spellEffects.end(), SpellID::STATUS_DISEASED);
        if (active != spellEffects.end()) {
            active->setDuration(active->getDuration() + turns);
            // The disease deepens instead of being replaced: amounts of 3 and then 2 leave each of
            // the four attributes lowered by 5.
            for (AttributeID::Enum attribute : diseaseAttributes)
                active->setAttributeModifier(attribute, int16_t(active->getAttributeModifier(attribute) - amount));
            threshold = active->getAttributeModifier(AttributeID::MAX_HEALTH);
        } else {
            std::vector<AttributeModifier> modifiers;
            for (AttributeID::Enum attribute : diseaseAttributes) modifiers.push_back({attribute, int16_t(-amount)});
            addSpellEffect(SpellID::STATUS_DISEASED, turns, true, modifiers);
            threshold = amount;
        }
    }
    int const maxHealth = getAttribute(AttributeID::MAX_HEALTH);
    // Unlike fitToMaxima this has no floor of 1, so a maximum of 0 or less takes the hit points
    // with it and leads to the death below.
    hitPoints = int16_t(std::min<int>(hitPoints, maxHealth));
    if (getType() != GameObject::MONSTER) spendEnergy(amount);
    // The threshold compares as it always has; a creature whose hit points the
    // lowered maximum took to 0 or below dies as well instead of living on at 0.
    if (wasAlive && (threshold >= maxHealth || hitPoints <= 0)) die(spellName(SpellID::STATUS_DISEASED), nullptr);
}

bool Creature::inflictBleeding(int turns) {
    // No turns means no effect, no message and no use of the charm's roll.
    if (turns <= 0) return false;
    if (isCreatureType(CreatureType::UNDEAD) || isCreatureType(CreatureType::PLANT) ||
        isCreatureType(CreatureType::GOLEM) || hasSpellEffect(SpellID::REGENERATION) ||
        getTraitLevel(TraitID::TROLL_BLOOD) != 0) {
        logImmune(*this, SpellID::STATUS_BLEEDING, colours::GREY);
        return false;
    }
    if (protectiveCharmResists(*this, SpellID::STATUS_BLEEDING)) return false;
    addSpellEffect(SpellID::STATUS_BLEEDING, turns, true, {});
    return true;
}

bool Creature::inflictPoison(int turns) {
    int const roll = rollRange(1, 100);
    // The resistance works as a percent chance: 30 stops rolls of 1 to 30. Anyone but a monster is
    // capped at 90 and so stays open to one try in ten, while a monster at 100 or more cannot be
    // poisoned this way.
    if (getResistance(DamageType::POISON) >= float(roll)) {
        logMessage(formatTranslated("[CREATURE_RESIST_POISON]", getName()), colours::YELLOW);
        return false;
    }
    // Added as cumulative, so repeated poison lengthens the effect, and takeTurn's damage grows
    // with the turns left.
    addSpellEffect(SpellID::STATUS_POISONED, turns, true, {});
    return true;
}

bool Creature::inflictBlindness(int turns) {
    if (getTraitLevel(TraitID::BLIND_FIGHTING) != 0) {
        logImmune(*this, SpellID::BLIND, colours::GREY);
        return false;
    }
    logMessage(formatTranslated("[CREATURE_WAS_BLINDED]", getName()), colours::BLUE);
    addSpellEffect(SpellID::BLIND, turns, true, blindModifiers);
    return true;
}

void Creature::inflictParalysis(int turns) {
    if (getTraitLevel(TraitID::ELF_BLOOD) != 0) {
        logMessage(formatTranslated("[CREATURE_IMMUNE_TO_PARALYSIS]", getName()), colours::WHITE);
        return;
    }
    if (protectiveCharmResists(*this, SpellID::STATUS_PARALYZED)) return;
    addSpellEffect(SpellID::STATUS_PARALYZED, turns, true, paralysisModifiers);
}

// --- The effect tick ---

bool Creature::countDownSpellEffect(SpellEffect& effect) const {
    if (effect.getDuration() == PERMANENT) return false;
    // Under CURSE_OF_LOKI poison does not run down, so it keeps its strength as well as its
    // length.
    if (effect.getSpellID() == SpellID::STATUS_POISONED && hasSpellEffect(SpellID::CURSE_OF_LOKI)) return false;
    int turns = effect.getDuration();
    // CURSE_OF_HLIN makes non-cumulative effects lose two turns at a time, 5 becoming 3. A last
    // single turn ends at -1, which is why the test is for 0 or less.
    if (!effect.isCumulative() && hasSpellEffect(SpellID::CURSE_OF_HLIN)) --turns;
    --turns;
    effect.setDuration(turns);
    return turns <= 0;
}

// Harm comes first, then the auras, the countdown, regeneration and armour. Because the countdown
// follows the harm, an effect with one turn left still acts in that turn.
void Creature::takeTurn() {
    // Damage here may kill the creature and take it off its level, which may hold
    // the last reference: keep it alive until the tick is over.
    std::shared_ptr<GameObject> const keepAlive = weak_from_this().lock();
    bool const monster = getType() == GameObject::MONSTER;
    Presentation& show = presentation();

    // Effects whose presence the tick tests; most creatures have none of them.
    auto const findEffect = [this](SpellID::Enum id) {
        return std::find(spellEffects.begin(), spellEffects.end(), id);
    };

    if (auto poison = findEffect(SpellID::STATUS_POISONED); poison != spellEffects.end() && poison->getDuration() >= 1) {
        // One point plus one for each full 20 turns left, so 45 turns cost 3. The iterator must
        // not be used after this call, as a rescue inside it can change the effect list.
        takeDamage(nullptr, spellName(SpellID::STATUS_POISONED), poison->getDuration() / 20 + 1, DamageType::POISON,
                   true, false);
        if (!monster) show.pause(std::chrono::milliseconds(300));
    }
    if (hasSpellEffect(SpellID::STATUS_BLEEDING)) {
        // Both flags are set, so the point lost to bleeding passes resistance and armour alike.
        takeDamage(nullptr, spellName(SpellID::STATUS_BLEEDING), 1, DamageType::PHYSICAL, true, true);
        if (!monster) show.pause(std::chrono::milliseconds(300));
    }
    // One turn in twenty the disease worsens through the same path as a fresh infection, so
    // immunity and the charm can still stop it.
    if (hasSpellEffect(SpellID::STATUS_DISEASED) && rollRange(1, 100) <= 5) inflictDisease(1, rollRange(2, 4));
    if (hasSpellEffect(SpellID::INSECT_SWARM)) {
        if (show.isInView(position)) show.playSound(SOUND_INSECT_SWARM);
        int amount = rollRange(3, 10);
        // The cap shields a low-level player: level 1 takes at most 2 and level 4 at most 4. From
        // level 16 on the full 10 is possible.
        if (getType() == GameObject::PLAYER) amount = std::min(amount, getLevel() / 2 + 2);
        takeDamage(nullptr, spellName(SpellID::INSECT_SWARM), amount, DamageType::PHYSICAL, false, false);
    }
    if (hasSpellEffect(SpellID::CURSE_OF_TIAMAT))
        takeDamage(nullptr, spellName(SpellID::CURSE_OF_TIAMAT), 1, DamageType::TRUE, false, false);

    bool const chaotic = hasSpellEffect(SpellID::CHAOTIC_AURA);
    bool const winter = hasSpellEffect(SpellID::BREATH_OF_WINTER);
    bool const fire = hasSpellEffect(SpellID::AURA_OF_FIRE);
    // The level is looked up only when an aura is present; a null pointer then skips the whole
    // block.
    Level* level = (chaotic || winter || fire) ? getCurrentLevel() : nullptr;
    if (level && level->getSize() > 0) {
        // Neighbours are wrapped, so an aura at the edge of the level reaches the cells on the
        // opposite side, and the tile lookups stay on the grid.
        std::array<Position2D<short>, 4> neighbours{
            level->wrap(Position2D<short>{short(position.x - 1), position.y}),
            level->wrap(Position2D<short>{short(position.x + 1), position.y}),
            level->wrap(Position2D<short>{position.x, short(position.y - 1)}),
            level->wrap(Position2D<short>{position.x, short(position.y + 1)})};
        bool const side = isHostile();
        if (chaotic) {
            for (auto const& n : neighbours)
                if (auto enemy = getEnemyAt(*level, n, side)) {
                    DamageType::Enum const type = chaoticAuraTypes[size_t(rollRange(0, 4))];
                    // The top of the roll grows with level: at level 7 it is 7 / 3 + 2 = 4. The
                    // damage type is drawn anew for each enemy.
                    enemy->takeDamage(this, spellName(SpellID::CHAOTIC_AURA), rollRange(1, getLevel() / 3 + 2), type,
                                      false, false);
                }
        }
        if (winter) {
            bool doused = false;
            for (auto const& n : neighbours) {
                if (auto enemy = getEnemyAt(*level, n, side))
                    enemy->takeDamage(this, spellName(SpellID::BREATH_OF_WINTER), rollRange(1, 6), DamageType::COLD,
                                      false, false);
                Tile& tile = level->getTile(n);
                // The range test relies on the flame kinds having consecutive values between the
                // small and the large one.
                if (tile.foreground >= fg::FLAMES_SMALL && tile.foreground <= fg::FLAMES_LARGE) {
                    std::lock_guard lock(frameLock());
                    tile.foreground = fg::EMPTY;
                    // Remembered instead of played at once, so that dousing several cells gives
                    // one sound.
                    doused = true;
                }
            }
            if (doused) show.playSound(SOUND_DOUSE);
        }
        if (fire) {
            for (auto const& n : neighbours) {
                if (auto enemy = getEnemyAt(*level, n, side))
                    enemy->takeDamage(this, spellName(SpellID::AURA_OF_FIRE), rollRange(1, 6), DamageType::FIRE,
                                      false, false);
                Tile& tile = level->getTile(n);
                if (tile.foreground == fg::ICE_BLOCK) {
                    std::lock_guard lock(frameLock());
                    // Ice turns to water drops whether or not an enemy stands on the cell.
                    tile.foreground = fg::WATERDROPS;
                }
            }
        }
    }

    // Collected under the lock below but handled after it is released, once the list has been
    // closed up again.
    std::vector<SpellEffect> endedExcuses;
    if (!spellEffects.empty()) {
        std::lock_guard lock(frameLock());
        // Every effect counts down against the whole list as it stands (a curse that
        // runs out this turn still acts on the effects after it); then the spent go.
        size_t const n = spellEffects.size();
        // The spent marks for up to 32 effects fit in this array and the vector stays empty, which
        // spares the usual turn an allocation; longer lists use the vector.
        std::array<bool, 32> few{};
        std::vector<bool> many(n > few.size() ? n : 0);
        auto const spent = [&](size_t i) -> bool { return n > few.size() ? bool(many[i]) : few[i]; };
        for (size_t i = 0; i < n; ++i) {
            bool const out = countDownSpellEffect(spellEffects[i]);
            if (n > few.size())
                many[i] = out;
            else
                few[i] = out;
        }
        size_t kept = 0;
        for (size_t i = 0; i < n; ++i)
            if (!spent(i)) {
                // Closes the gaps while keeping the order. Of three effects with the second spent,
                // the third moves to slot 1, kept ends at 2 and the erase drops the tail. The test
                // avoids moving an element onto itself.
                if (kept != i) spellEffects[kept] = std::move(spellEffects[i]);
                ++kept;
            } else if (excusesSharedCell(spellEffects[i].getSpellID())) {
                // Slot i can be overwritten only by a later survivor, so the spent effect is still
                // intact when it is copied here.
                endedExcuses.push_back(spellEffects[i]);
            }
        spellEffects.erase(spellEffects.begin() + std::ptrdiff_t(kept), spellEffects.end());
        // A spent effect that raised a maximum takes its raise with it.
        if (kept < n) fitToMaxima();
    }
    // A sneaker, spirit walker or ethereal one whose last excuse ran out on a
    // monster's cell steps off it, or the excuse lasts one more turn.
    if (!endedExcuses.empty()) endSharedCellExcuses(std::move(endedExcuses));

    // A creature the tick has just killed stays dead: regeneration heals only
    // the living (the death rule already ran, or the monster is off the grid).
    if (hitPoints > 0 && hitPoints < getAttribute(AttributeID::MAX_HEALTH)) {
        if (hasSpellEffect(SpellID::REGENERATION)) {
            heal(1);
            if (show.isInView(position)) drawHealEffect(position);
        }
        if (getTraitLevel(TraitID::MONSTER_REGENERATION) != 0) {
            // The larger of a roll of 2 to 10 and a tenth of the maximum: with 150 it heals 15
            // each time, with 50 between 5 and 10. It comes on top of REGENERATION in the same
            // turn.
            heal(std::max(rollRange(2, 10), getAttribute(AttributeID::MAX_HEALTH) / 10));
            if (show.isInView(position)) drawHealEffect(position);
        }
    }

    int const m = getAttribute(AttributeID::ARMOUR);
    int const g = getAttribute(AttributeID::ARMOUR_REGENERATION);
    // With an armour maximum of 25 and a regeneration of 30, 7.5 is cut to 7 and k is 8, so 0 to 8
    // points return, plus one more 30 percent of the time.
    int const k = int(float(m) * float(g) * 0.01f) + 1;
    // Negative attributes can bring k to 0 or below, where there is no range to roll in.
    int n = k > 0 ? rollRange(0, k) : 0;
    if (rollRange(1, 100) <= g) ++n;
    // Also cuts armour down when its maximum has fallen: 20 + 8 with a maximum of 25 gives 25.
    armourPoints = int16_t(std::min<int16_t>(std::max<int16_t>(int16_t(armourPoints + n), 0), int16_t(m)));
}

// Hands the swarm of a dying creature to a single ally in a straight line, up to four cells away.
// The directions are tried in random order, so with several allies around it is chance which one
// is reached.
void Creature::spreadInsectSwarm() {
    auto const carried = std::find(spellEffects.begin(), spellEffects.end(), SpellID::INSECT_SWARM);
    if (carried == spellEffects.end()) return;
    Level* level = getCurrentLevel();
    if (!level || level->getSize() <= 0) return;
    // A copy, because waiting for the projectile and changing effects must not depend on an
    // iterator into this creature's list.
    SpellEffect const swarm = *carried;
    bool const side = isHostile();
    for (uint8_t d : Direction::randomOrder()) {
        Direction const direction(d);
        for (int distance = 1; distance <= 4; ++distance) {
            Position2D<short> const p = level->wrap(Position2D<short>{short(position.x + direction.getDx() * distance),
                                                                      short(position.y + direction.getDy() * distance)});
            // Sight is tested before the ally, so a blocking cell ends this direction and hides
            // whoever stands on or behind it.
            if (level->getTile(p).blocksSight()) break;
            auto ally = getAllyAt(*level, p, side);
            if (!ally) continue;
            if (!ally->hasSpellEffect(SpellID::INSECT_SWARM)) {
                auto projectile = spawnProjectile(*this, p, "insect_swarm.png", SOUND_INSECT_SWARM);
                // The ally gets the swarm only after the projectile has been waited for, with the
                // turns the dying creature still had left.
                presentation().waitForParticle(projectile);
                ally->addSpellEffect(SpellID::INSECT_SWARM, swarm.getDuration(), swarm.isCumulative(),
                                     swarm.getAttributeModifiers());
            }
            // The first ally found ends the search in every direction, including one that already
            // carries a swarm and gains nothing.
            return;
        }
    }
}

}  // namespace vorrak::Creatures
