// Casting by characters: preparing a spell, the casting roll with miscast,
// failure and critical success, the dispatch by target type and what a cast
// costs (skill practice, mana, crystals, item wear, the turn).
#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "ability/spell_kinds.h"
#include "creatures/creature_rules.h"
#include "creatures/player.h"
#include "engine/format_translated.h"
#include "engine/frame_lock.h"
#include "engine/log.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "graphics/texture.h"
#include "items/item.h"
#include "items/item_figures.h"
#include "items/item_ids.h"
#include "world/level.h"

namespace vorrak::Creatures {

using ability::SpellID;
using ability::SpellProfile;
using ability::SpellTargetType;

namespace {

constexpr ItemID MAGIC_WANDS[] = {ItemKind::MAGIC_WAND_COMMON, ItemKind::MAGIC_WAND_ELDER,
                                  ItemKind::MAGIC_WAND_ANCIENT};
constexpr vorrak::graphics::Colour CHARACTER_CASTING_MAGENTA{255, 0, 255};

void refuse(char const* key) {
    logMessage(translate(key), colours::RED);
    presentation().playSound(SOUND_ERROR);
}

std::string iconCode(SpellProfile const& profile) {
    return profile.getIcon() ? profile.getIcon()->toTextCode() : std::string();
}

// "FORK_MAGIC<icon>: spell<icon>", when an effect doubled or sped up a cast.
void logEffectUsed(SpellID::Enum effect, SpellProfile const& spell) {
    auto const* used = SpellProfile::getSpellProfile(effect);
    if (!used) return;
    logMessage(fmt::format("{}{}: {}{}", used->getName(), iconCode(*used), spell.getName(), iconCode(spell)), CHARACTER_CASTING_MAGENTA);
}

bool isWand(ItemID id) { return std::find(std::begin(MAGIC_WANDS), std::end(MAGIC_WANDS), id) != std::end(MAGIC_WANDS); }

}  // namespace

// A low roll is good. w is a percentage compared from both ends: the top y points miscast, the
// bottom criticalLine points are critical, and what lies between is judged by castChance. With
// luck 40, y is 5 - 1.8 = 3.2, so 96.8 and up miscast; sorcery halves that band and doubles the
// critical one.
CastOutcome castingRoll(float w, int castChance, int luck, bool sorcery) {
    // The formula reaches 0.5 at luck 100 and would fall below zero from about 112, so the value
    // is held at 0.5 and some risk of a miscast remains.
    float y = luck >= 100 ? 0.5f : 5.0f - float(luck) * 0.045f;
    float criticalLine = 5.0f;
    if (sorcery) {
        y /= 2.0f;
        criticalLine = 10.0f;
    }
    // Order decides the overlaps: with a chance of 100 and luck 0, a roll of 97 is still a
    // miscast, and with a chance of 3 a roll of 4 is still a critical.
    if (w >= 100.0f - y) return CastOutcome::MISCAST;
    if (w <= criticalLine) return CastOutcome::CRITICAL;
    if (w > float(castChance)) return CastOutcome::FAILURE;
    return CastOutcome::NORMAL;
}

// Checks and stores only; castSpell later takes both fields. A refusal leaves whatever was
// prepared before untouched. With a source item, the crystal, once-per-level and mana checks are
// skipped, since castSpell wears down or uses up the item instead.
void PlayableCharacter::prepareSpell(SpellID::Enum id, std::shared_ptr<Item> source) {
    if (hasSpellEffect(SpellID::STATUS_SPIRITWALKING)) {
        refuse("[CREATURE_IS_SPIRITWALKING]");
        return;
    }
    if (!source) {
        SpellProfile const* profile = SpellProfile::getSpellProfile(id);
        if (!profile) return;
        if (profile->requiresCrystal()) {
            auto const* player = dynamic_cast<Player const*>(this);
            if (!player || !player->findItemById(ItemKind::CRYSTAL_BLUE)) {
                refuse("[SPELL_REQUIRES_CRYSTAL]");
                return;
            }
        }
        if (profile->isOncePerLevel() && spellsCastThisLevel.count(id) != 0) {
            refuse("[SPELL_ONCE_PER_LEVEL_ONLY]");
            return;
        }
        if (mana < profile->getManaCost(*this)) {
            refuse("[SPELL_NOT_ENOUGH_MANA]");
            return;
        }
    }
    preparedSpell = id;
    preparedSpellSource = std::move(source);
}

int PlayableCharacter::getCastingPower() const {
    int const power = getAttribute(AttributeID::SPELL_POWER);
    return hasSpellEffect(SpellID::WEAVE_MAGIC) ? power * 2 : power;
}

void PlayableCharacter::castSpell(SpellID::Enum id, Position2D<short> const& target,
                                  std::shared_ptr<Item> const& itemTarget) {
    SpellProfile* profile = SpellProfile::getSpellProfile(id);
    std::shared_ptr<Item> const source = std::move(preparedSpellSource);  // alive for the whole cast
    // Both fields are cleared before the first return, so a cast that is given up leaves nothing
    // prepared.
    preparedSpellSource.reset();
    preparedSpell.reset();
    if (!profile) return;
    auto* player = dynamic_cast<Player*>(this);

    int power = 0;
    if (source) {
        power = items::castPower(*this, *source).power;
    } else {
        power = getCastingPower();
    }
    // Returns before the roll, so a missing item target costs neither mana nor the turn.
    if (profile->getTargetType() == SpellTargetType::ITEM && !itemTarget) return;

    int const manaCost = profile->getManaCost(*this);
    bool critical = false;
    // Only casts from the character's own mana are rolled. A cast from an item skips this block,
    // so it cannot miscast, fail or be critical.
    if (!source) {
        if (mana < manaCost) return;
        ability::SpellSchool const& school = profile->getSchool();
        // NR_OF_PLAYER_TRAITS serves as the mark for a school that requires no trait. Such schools
        // other than BASIC_MAGIC, and spellsongs, are cast without a roll.
        bool const rolled = school == ability::SpellSchool::BASIC_MAGIC ||
                            (school.getRequiredTrait() != TraitID::NR_OF_PLAYER_TRAITS &&
                             school != ability::SpellSchool::SPELLSONGS);
        if (rolled) {
            CastOutcome const outcome =
                castingRoll(uniformReal() * 100.0f, getSpellCastChance(id), getAttribute(AttributeID::LUCK),
                            getTraitLevel(TraitID::SORCERY) != 0);
            if (outcome == CastOutcome::MISCAST) {
                logMessage(translate("[CHARACTER_MISCAST_SPELL]"), colours::RED);
                presentation().playSound(SOUND_MISCAST);
                presentation().pause(std::chrono::milliseconds(500));
                // Damage grows with power and spell level. At power 50 and level 3, f is 1.5, low
                // is int(3.75) = 3 and high is 6, so 3 to 6 is drawn. At power 0 and level 0 both
                // are 1 and no draw is made.
                float const f = float(power) * 0.01f + 1.0f;
                int const level = profile->getLevel();
                int const low = int((float(level) * 0.5f + 1.0f) * f);
                int const high = int(float(level + 1) * f);
                int const amount = high > low ? rollRange(low, high) : low;
                takeDamage(nullptr, translate("[ROD_MISCAST]"), amount, DamageType::MAGIC, false, false);
                // A miscast takes the full mana cost and the rest of the turn. The return skips
                // practice, the crystal and the once-per-level mark.
                spendMana(manaCost);
                loseRemainingEnergy(false);
                return;
            }
            if (outcome == CastOutcome::CRITICAL) {
                logMessage(translate("[CHARACTER_CRITICAL_SPELL]"), colours::YELLOW);
                presentation().playSound(SOUND_CRITICAL_CAST);
                presentation().pause(std::chrono::milliseconds(500));
                critical = true;
                // Integer halving: 25 becomes 37.
                power += power / 2;
            } else if (outcome == CastOutcome::FAILURE) {
                logMessage(translate("[CHARACTER_FAILS_SPELL]"), colours::GREY);
                presentation().playSound(SOUND_HUH);
                presentation().pause(std::chrono::milliseconds(500));
                spendMana(manaCost);
                // A failed cast still gives practice. Levels from 1 to 99 rise by 5 and stop at
                // 100, so 97 becomes 100; 0 is left alone.
                if (spellLevels[id] >= 1 && spellLevels[id] <= 99) spellLevels[id] = uint8_t(std::min(spellLevels[id] + 5, 100));
                loseRemainingEnergy(false);
                return;
            }
        }
    }

    // A potion with a FRIENDLY spell works on its drinker, whatever tile was passed as the target.
    bool const selfTarget = source && source->getId() == ItemKind::POTION;
    // Everything below is a cost or a follow-up of a cast that took effect. On false nothing is
    // charged, even after a critical roll.
    if (!castAtTarget(*profile, power, target, itemTarget, selfTarget)) return;

    // The order of the tests matters: the second application runs only while the effect is
    // present, and the effect is spent only if that application succeeds. Leaving out FORK_MAGIC
    // itself keeps its own cast from using it up at once. selfTarget is false because a potion
    // cannot get here.
    if ((!source || source->getId() == ItemKind::SPELL_SCROLL) && id != SpellID::FORK_MAGIC &&
        hasSpellEffect(SpellID::FORK_MAGIC) && castAtTarget(*profile, power, target, itemTarget, false)) {
        removeSpellEffect(SpellID::FORK_MAGIC);
        logEffectUsed(SpellID::FORK_MAGIC, *profile);
    }
    if (profile->getSchool() == ability::SpellSchool::FIRE_MAGIC && hasSpellEffect(SpellID::SOUL_OF_FIRE)) {
        heal(critical ? 4 : 2);
    }

    if (!source) {
        if (spellLevels[id] >= 1 && spellLevels[id] <= 99) spellLevels[id] = uint8_t(std::min(spellLevels[id] + 5, 100));
        if (manaCost > 0) {
            // The 24 in 100 draw is made only with GOD_OF_MAGIC. With SORCERY a critical cast is
            // free without needing that draw.
            bool const free = (getTraitLevel(TraitID::GOD_OF_MAGIC) != 0 && rollRange(1, 100) <= 24) ||
                              (critical && getTraitLevel(TraitID::SORCERY) != 0);
            if (free) {
                logMessage(translate("[SPELL_FREE_MANA_COST]"), colours::YELLOW);
            } else {
                spendMana(manaCost);
            }
        }
        if (profile->requiresCrystal() && player) {
            if (auto crystal = player->findItemById(ItemKind::CRYSTAL_BLUE)) {
                std::string const name = crystal->getName();
                player->removeOneItem(crystal);
                logMessage(formatTranslated("[SPELL_CONSUMES_REAGENT]", name), colours::GREY);
            }
        }
    } else if (player) {
        int const low = source->getProperty(ItemProperty::MIN_DURABILITY_COST);
        int const high = source->getProperty(ItemProperty::MAX_DURABILITY_COST);
        if (low > 0 || high > 0) {
            int const cost = low >= high ? low : rollRange(low, high);
            source->reduceDurability(cost);
            if (source->getDurability() < 1) {
                std::lock_guard lock(frameLock());
                player->getInventory().removeItem(source);
            }
        }
        // One draw against the chance the item box shows: at or below it the
        // item is used up, just above it (within what wand lore took off) the
        // perk kept it. A consumed item without the perk is spent without a draw.
        items::BreakChance const chance = items::breakChance(*this, *source);
        // With percent 20 and withoutWandlore 30, rolls 1 to 20 use the item up, 21 to 30 report a
        // wand as kept, and higher rolls pass silently.
        int const roll = chance.percent >= 100 ? 1 : rollRange(1, 100);
        if (roll <= chance.percent) {
            // A second, separate draw: a scroll due to be used up is kept in 25 of 100 cases.
            if (getTraitLevel(TraitID::ARCANE_WRITINGS) != 0 && source->getId() == ItemKind::SPELL_SCROLL &&
                rollRange(1, 100) <= 25) {
                logMessage(formatTranslated("[ITEM_NOT_EXPENDED]", source->getName()), CHARACTER_CASTING_MAGENTA);
            } else {
                player->removeOneItem(source);
            }
        } else if (roll <= chance.withoutWandlore && isWand(source->getId())) {
            logMessage(formatTranslated("[ITEM_NOT_EXPENDED]", source->getName()), CHARACTER_CASTING_MAGENTA);
        }
    }

    // Casts from items are recorded too, so a scroll can block the character's own later cast in
    // prepareSpell.
    if (profile->isOncePerLevel()) spellsCastThisLevel.insert(id);
    if (profile->consumesTurn()) {
        // QUICKENING covers own casts and scrolls; any other item ends the turn and leaves the
        // effect in place. The effect is removed only when it has saved a turn.
        if (source && source->getId() != ItemKind::SPELL_SCROLL) {
            loseRemainingEnergy(false);
        } else if (hasSpellEffect(SpellID::QUICKENING)) {
            removeSpellEffect(SpellID::QUICKENING);
            logEffectUsed(SpellID::QUICKENING, *profile);
        } else {
            loseRemainingEnergy(false);
        }
    }
}

bool PlayableCharacter::castAtTarget(SpellProfile& profile, int power, Position2D<short> target,
                                     std::shared_ptr<Item> itemTarget, bool selfTarget) {
    // Each castable target type needs its matching spell interface. If the profile does not have
    // it, the result is false and castSpell stops before charging anything.
    switch (profile.getTargetType()) {
    case SpellTargetType::SELF:
        if (auto* spell = dynamic_cast<ability::CasterTargetSpell*>(&profile)) return spell->cast(*this, power);
        return false;
    case SpellTargetType::FRIENDLY:
    case SpellTargetType::ENEMY: {
        auto* spell = dynamic_cast<ability::CreatureTargetSpell*>(&profile);
        if (!spell) return false;
        std::shared_ptr<Creature> creature;
        if (profile.getTargetType() == SpellTargetType::FRIENDLY && selfTarget) {
            creature = Creature::getSharedPtr();
        } else if (Level* level = getCurrentLevel()) {
            // Ally and enemy are judged from the caster's side through isHostile(). Without a
            // level, creature stays null and applyToTarget is still called.
            creature = profile.getTargetType() == SpellTargetType::FRIENDLY ? getAllyAt(*level, target, isHostile())
                                                                            : getEnemyAt(*level, target, isHostile());
        }
        return spell->applyToTarget(*this, power, creature);
    }
    case SpellTargetType::ANY: {
        auto* spell = dynamic_cast<ability::TileTargetSpell*>(&profile);
        if (!spell) return false;
        if (!spell->isValidTile(*this, target)) {
            ability::showInvalidTargetMessage();
            return false;
        }
        return spell->effect(*this, power, target);
    }
    case SpellTargetType::ITEM: {
        auto* spell = dynamic_cast<ability::ItemTargetSpell*>(&profile);
        auto* player = dynamic_cast<Player*>(this);
        if (!spell || !player) return false;
        return spell->effect(*player, power, itemTarget);
    }
    default:
        writeLogf(LogLevel::WARNING, "Player character tried to use an ability ({}) of EFFECT type which is not castable.",
                  logExcerpt(profile.getName()));
        return false;
    }
}

}  // namespace vorrak::Creatures
