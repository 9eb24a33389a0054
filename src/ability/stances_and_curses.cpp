// The fourteen combat stances (switched on and off by their abilities) and the
// curses: twenty-three plain effect profiles and the chicken curse.
#include <array>

#include "ability/school_helpers.h"
#include "ability/spell_kinds.h"
#include "creatures/creature_rules.h"
#include "creatures/player.h"
#include "creatures/summon_rows.h"
#include "engine/log.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"

namespace vorrak::ability {

namespace {


using Stance = CombatStance;
// The stances that get an ability, in the order initializeCombatStances stores them. Keep the size
// in step with the entries: a missing one would leave a zero at the end, which is no stance.
constexpr std::array<CombatStance::Enum, 14> stanceTable{
    Stance::OFFENSIVE,       Stance::DEFENSIVE,       Stance::BLADE_FLURRY,  Stance::HIDDEN_BLADE,  Stance::COUNTERSTRIKE,
    Stance::DEFENSIVE_STANCE, Stance::VITAL_STRIKE,   Stance::LUNGE,         Stance::RECKLESS_ATTACK, Stance::SHIELDBREAKER,
    Stance::SAVAGE_STRIKE,   Stance::CRUSHING_BLOW,   Stance::DIRTY_BLOW,    Stance::GO_FOR_THE_EYES};

// The switch: on, off when already active, refused when the weapon does not fit.
// It never counts as a cast, so a stance costs neither mana nor the turn.
CasterEffect stanceSwitch(SpellID::Enum id, CombatStance::Enum stance) {
    // Both values are captured by copy, because the effect runs long after stanceSwitch has
    // returned. The power argument is ignored, and a caster that is not a player is turned away
    // without a message.
    return [id, stance](Creatures::Creature& caster, int) {
        auto* player = dynamic_cast<Creatures::Player*>(&caster);
        if (!player) return false;
        // Using the ability of the active stance again ends it, with neither sound nor message.
        if (player->getCombatStance() == stance) {
            player->setCombatStance(CombatStance::NONE);
            return false;
        }
        player->setCombatStance(stance);
        // setCombatStance gives no result here, so the stance is read back: if it is not the one
        // just requested, the player's equipment did not allow it.
        if (player->getCombatStance() == stance) {
            presentation().playSound(SOUND_SUCCESS);
            Creatures::logMessage(Creatures::spellName(id), Creatures::colours::YELLOW);
        } else {
            presentation().playSound(SOUND_ERROR);
            Creatures::logMessage(Creatures::translate("[SPELL_MISSING_VALID_ITEM]"), Creatures::colours::RED);
            // A refused switch ends with no stance at all, so a different stance that was active
            // before the attempt is not restored.
            player->setCombatStance(CombatStance::NONE);
        }
        return false;
    };
}

}  // namespace

// The stance arrives by reference but is handed to stanceSwitch by value, so the stored effect
// does not depend on the caller's variable, such as the loop variable in initializeCombatStances.
CombatStanceSpell::CombatStanceSpell(SpellID::Enum id, CombatStance::Enum const& stance)
    : CasterTargetSpell(id, 0, SpellSchool::COMBAT_STYLE, AbilityDuration::NOT_APPLICABLE, 0, false,
                        stanceSwitch(id, stance)) {}

// Uses the stance's numeric value as the index into ids, so that list must follow the order of the
// CombatStance values, with slot 0 filled only to keep the index free of an offset. Fourteen
// stances plus that slot make the 15 entries.
SpellID::Enum CombatStanceSpell::getSpellIDForStance(CombatStance::Enum stance) {
    static constexpr std::array<SpellID::Enum, 15> ids{
        SpellID::COMBAT_STYLE_DEFENSIVE,  // 0 is no stance
        SpellID::COMBAT_STYLE_OFFENSIVE,      SpellID::COMBAT_STYLE_DEFENSIVE,
        SpellID::COMBAT_STYLE_BLADE_FLURRY,   SpellID::COMBAT_STYLE_HIDDEN_BLADE,
        SpellID::COMBAT_STYLE_COUNTERSTRIKE,  SpellID::COMBAT_STYLE_DEFENSIVE_STANCE,
        SpellID::COMBAT_STYLE_VITAL_STRIKE,   SpellID::COMBAT_STYLE_LUNGE,
        SpellID::COMBAT_STYLE_RECKLESS_ATTACK, SpellID::COMBAT_STYLE_SHIELDBREAKER,
        SpellID::COMBAT_STYLE_SAVAGE_STRIKE,  SpellID::COMBAT_STYLE_CRUSHING_BLOW,
        SpellID::COMBAT_STYLE_DIRTY_BLOW,     SpellID::COMBAT_STYLE_GO_FOR_THE_EYES};
    // Must come before the array access: NONE and values from COUNT upwards are logged and
    // answered with the defensive style, so the caller still gets a usable id.
    if (stance == CombatStance::NONE || stance >= CombatStance::COUNT) {
        writeLogf(LogLevel::ERROR, "Request for invalid combat style {}", int(stance));
        return SpellID::COMBAT_STYLE_DEFENSIVE;
    }
    return ids[stance];
}

void SpellProfile::initializeCombatStances() {
    // The id is derived from the stance rather than listed beside it, so each ability switches
    // exactly the stance that getSpellIDForStance maps to it.
    for (CombatStance::Enum stance : stanceTable) {
        SpellID::Enum const id = CombatStanceSpell::getSpellIDForStance(stance);
        store(std::make_unique<CombatStanceSpell>(id, stance));
    }
}

// Effect function of the chicken curse, called through the profile that initializeCurses stores.
// It returns true even when the target is not a player or can take no other shape, so an
// unaffected target is not reported as a failed cast.
bool turnIntoChicken(Creatures::Creature& caster, int power, Creatures::Creature& target) {
    // A hero whose form already plays in its place takes no second shape: it
    // would come back twice.
    if (!dynamic_cast<Creatures::Player*>(&target) || school::takesNoOtherShape(target)) return true;
    // Stars, sound and a half-second pause come before takeShape, so they play at the target's
    // position while it still has its old form. The chicken's level is worked out from the target
    // and the power, not from the caster.
    drawStarEffectForSpell(target.getPosition(), SpellID::CURSE_CHICKEN);
    presentation().playSound(SOUND_CHICKEN);
    presentation().pause(std::chrono::milliseconds(500));
    // Whoever cast the curse, the chicken stands in for its target.
    school::takeShape(caster, target, Creatures::SummonType::CHICKEN, getSummonLevel(target, power));
    return true;
}

void SpellProfile::initializeCurses() {
    static constexpr SpellID::Enum order[] = {
        SpellID::CURSE_OF_MAGNETO, SpellID::CURSE_OF_KVASIR,  SpellID::CURSE_OF_ODIN,
        SpellID::CURSE_OF_THOR,    SpellID::CURSE_OF_TIAMAT,  SpellID::CURSE_OF_THE_LEPERCHAUN,
        SpellID::CURSE_OF_FREYR,   SpellID::CURSE_OF_SAGA,    SpellID::CURSE_OF_LOKI,
        SpellID::CURSE_OF_HEIMDALL, SpellID::CURSE_OF_ACHILLES, SpellID::CURSE_OF_SETH,
        SpellID::CURSE_OF_HOD,     SpellID::CURSE_OF_HEX,     SpellID::CURSE_OF_FRIGG,
        SpellID::CURSE_OF_FORTUNA, SpellID::CURSE_OF_TYR,     SpellID::CURSE_OF_HEL,
        SpellID::CURSE_OF_SKADI,   SpellID::CURSE_OF_NJORD,   SpellID::CURSE_OF_HLIN,
        SpellID::CURSE_OF_FORSETI, SpellID::CURSE_OF_THE_DWARVES};
    // Adding or removing a plain curse means changing this number too; it does not count the
    // chicken curse, which is stored separately because it needs its own effect function.
    static_assert(std::size(order) == 23);
    for (SpellID::Enum id : order) store(std::make_unique<CurseEffect>(id));
    store(std::make_unique<CreatureTargetSpell>(SpellID::CURSE_CHICKEN, 0, SpellSchool::CURSE, SpellTargetType::ENEMY,
                                                AbilityDuration::NOT_APPLICABLE, 0, false, false,
                                                std::initializer_list<TargetingBits::Enum>{TargetingBits::STRAIGHT_LINE},
                                                Creatures::CreatureType::NONE, &turnIntoChicken));
    // Runs last, when all 24 curse profiles have been stored; a curse stored after this call would
    // come too late for it.
    collectCurses();
}

}  // namespace vorrak::ability
