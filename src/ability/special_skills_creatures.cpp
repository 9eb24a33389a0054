// The special skills a character uses on a creature or on itself, and the
// profiles of the status effects that other rules put on creatures.
#include <memory>

#include "ability/spell_screens.h"
#include "ability/school_helpers.h"
#include "ability/special_skills.h"
#include "ability/spell_kinds.h"
#include "creatures/creature_rules.h"
#include "creatures/monster.h"
#include "creatures/monster_id.h"
#include "creatures/player.h"
#include "creatures/summon_rows.h"
#include "engine/format_translated.h"
#include "engine/frame_lock.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "game/save_game.h"
#include "graphics/particle.h"
#include "items/item.h"
#include "world/level.h"
#include "world/tile.h"
#include "world/tile_rules.h"
#include "world/tile_world.h"

namespace vorrak::ability {

using Creatures::Creature;
namespace colours = Creatures::colours;

namespace {

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

// Supplies the effects of skills a character uses on itself or on an adjacent creature, and wraps
// each one in a profile that goes to a store callback. defineCreatureSkills is the way in: its
// self helper builds the caster-targeted profiles, zombify gets a creature-targeted one, and a
// loop adds the bare status effect profiles. The effects run later, when a skill is used. Lasting
// skills keep no state here: the spell effect on the creature is the state, and toggle reads it
// back on the next use. A false result is not always a refusal, since the stealth and trap
// switches return it after a normal switch too.
constexpr graphics::Colour SPECIAL_SKILLS_CREATURES_BLACK{0, 0, 0};
constexpr graphics::Colour DARK_RED{178, 34, 34};

void specialSkillsCreaturesPause(int milliseconds) { presentation().pause(std::chrono::milliseconds(milliseconds)); }

// Kills the target outright and raises a zombie on its cell. Undead targets are refused before
// anything is shown or changed.
bool zombify(Creature& caster, int, Creature& target) {
    if (target.isCreatureType(Creatures::CreatureType::UNDEAD)) {
        showInvalidTargetMessage();
        return false;
    }
    drawStarEffect(target.getPosition(), SPECIAL_SKILLS_CREATURES_BLACK);
    presentation().playSound(SOUND_MOAN);
    // Copied before the kill, so the zombie rises where the target stood, whatever dying does to
    // the target.
    Position2D<short> const at = target.getPosition();
    // Dying may drop the last other owner of the target, and isAlive is still asked of it below,
    // so this pointer holds it until the function ends.
    std::shared_ptr<Creature> const keepAlive = target.getSharedPtr();
    target.die(Creatures::spellName(SpellID::ZOMBIFY), &caster);
    Level* level = caster.getCurrentLevel();
    // A target saved from death keeps its cell: one cell never holds two monsters.
    if (!level || target.isAlive() || !level->isUnoccupied(at.x, at.y)) return true;
    // Spawning and choosing the side happen under one hold of the frame lock, so code that takes
    // the same lock never meets the zombie on the wrong side.
    std::lock_guard frame(frameLock());
    if (auto zombie = level->spawnMonster(at.x, at.y, Creatures::MonsterID::ZOMBIE, false)) {
        // The zombie takes the side of whoever raised it: a hostile caster gets a hostile zombie.
        zombie->setHostile(caster.isHostile());
    }
    // True even when no zombie could be placed, because the killing blow has been dealt by then.
    return true;
}

// A skill that switches a lasting effect of its own id on and off.
CasterEffect toggle(SpellID::Enum id, SoundID off, SoundID on, bool result) {
    // Captures by value: the returned effect lives on in a profile after toggle's own parameters
    // are gone.
    return [=](Creature& caster, int) {
        if (caster.hasSpellEffect(id)) {
            caster.removeSpellEffect(id);
            presentation().playSound(off);
        } else {
            // Permanent, so the effect does not run out by itself and the next use finds it and
            // takes the other branch.
            caster.addSpellEffect(id, SpellEffect::PERMANENT, false, {});
            presentation().playSound(on);
        }
        // The same result for switching on and off; it is fixed by whoever builds the toggle.
        return result;
    };
}

// Heals half of the maximum health, not half of what is missing: a maximum of 40 gives 20 points.
// The limit of one use per level is not checked here but set on the profile in
// defineCreatureSkills.
bool secondWind(Creature& caster, int) {
    graphics::ParticleProperties gust;
    graphics::loadParticleTexture(gust, "tornado.png");
    gust.position = Position2D<float>{float(caster.getX()), float(caster.getY())};
    gust.alpha = 128;
    gust.fadeSpeed = 6;
    gust.size = 1.0f;
    // Mirrors the picture on each update, which makes the still texture look as if it were
    // spinning.
    gust.onUpdate = [](Particle& particle) {
        particle.setFlip(particle.getFlip() == graphics::ParticleFlip::NONE ? graphics::ParticleFlip::HORIZONTAL
                                                                            : graphics::ParticleFlip::NONE);
    };
    presentation().spawnParticle(gust);
    presentation().playSound(SOUND_GUST);
    specialSkillsCreaturesPause(350);
    caster.heal(caster.getAttribute(AttributeID::MAX_HEALTH) / 2);
    return true;
}

// Grants one level, or two to a caster with the OLD_GODS trait. Only a Player can gain them, so
// for another kind of creature the cast gives null and the skill is refused.
bool eyeOfUdjat(Creature& caster, int) {
    auto* player = dynamic_cast<Creatures::Player*>(&caster);
    if (!player) {
        showInvalidTargetMessage();
        return false;
    }
    drawStarEffect(caster.getPosition(), colours::YELLOW);
    presentation().playSound(SOUND_STARFIRE);
    specialSkillsCreaturesPause(1000);
    player->gainLevel();
    if (caster.getTraitLevel(TraitID::OLD_GODS) != 0) player->gainLevel();
    return true;
}

// Sets health and armour straight to their full values instead of adding to them, so the amount
// lost does not matter.
bool heartstone(Creature& caster, int) {
    caster.setHitPoints(caster.getAttribute(AttributeID::MAX_HEALTH));
    caster.setArmour(caster.getAttribute(AttributeID::ARMOUR));
    // Mana is reached through PlayableCharacter; a caster of another kind skips this step and
    // still gets its health and armour back.
    if (auto* character = dynamic_cast<Creatures::PlayableCharacter*>(&caster)) {
        character->setMana(caster.getAttribute(AttributeID::MAX_MANA));
    }
    presentation().playSound(SOUND_MAGIC_BLAST);
    drawStarEffect(caster.getPosition(), colours::RED);
    return true;
}

bool bloodSense(Creature& caster, int power) {
    drawStarEffect(caster.getPosition(), DARK_RED);
    // The duration grows with power: a power of 3 gives 3 + 7 = 10.
    caster.addSpellEffect(SpellID::BLOOD_SENSE, power + 7, false, {});
    presentation().playSound(SOUND_MAGIC_BLAST);
    specialSkillsCreaturesPause(200);
    return true;
}

// Opens the automap if the caster can see to read it. A cartographer skips the sight checks
// altogether, so neither blindness nor darkness stops one.
bool openMap(Creature& caster, int) {
    bool const cartographer = caster.getTraitLevel(TraitID::CARTOGRAPHY) != 0;
    Level* level = caster.getCurrentLevel();
    if (!level) return false;
    if (!cartographer) {
        // Dark needs all three at once: no night vision, a light level of 1 or less, and an
        // ambient light of exactly black. Any trace of ambient colour is enough to read by.
        bool const dark = caster.getTraitLevel(TraitID::NIGHT_VISION) == 0 &&
                          caster.getAttribute(AttributeID::LIGHT_LEVEL) <= 1 &&
                          level->getAmbientLight() == graphics::Colour(0, 0, 0);
        if (caster.hasSpellEffect(SpellID::BLIND) || dark) {
            presentation().playSound(SOUND_ERROR);
            Creatures::logMessage(Creatures::translate("[CHARACTER_CANNOT_SEE]"), colours::RED);
            return false;
        }
    }
    presentation().playSound(SOUND_PAGE_FLIP);
    SpellScreens::current().openAutomap(*level, cartographer, {});
    return true;
}

// Fills up the refillable lamp with the least durability left, looking through the backpack first
// and then at the worn light source.
bool refillLamp(Creature& caster, int) {
    auto* player = dynamic_cast<Creatures::Player*>(&caster);
    if (!player) return false;
    std::shared_ptr<Item> lamp;
    for (auto const& item : player->getInventory().getBackpack()) {
        if (!item || item->getProperty(ItemProperty::REFILLABLE) == 0) continue;
        if (item->getDurability() >= item->getProperty(ItemProperty::MAX_DURABILITY)) continue;
        // Compares the points left, not the share of the maximum: a lamp at 40 of 200 goes before
        // one at 50 of 60. On a tie the first one found stays.
        if (!lamp || item->getDurability() < lamp->getDurability()) lamp = item;
    }
    auto const worn = player->getEquippedItem(ItemType::LIGHT_SOURCE);
    // The worn lamp replaces the backpack's choice only when it has strictly less left, so a tie
    // goes to the backpack.
    if (worn && worn->getProperty(ItemProperty::REFILLABLE) != 0 &&
        (!lamp || worn->getDurability() < lamp->getDurability())) {
        lamp = worn;
    }
    if (!lamp) {
        Creatures::logMessage(Creatures::translate("[SPELL_MISSING_VALID_ITEM]"), colours::RED);
        presentation().playSound(SOUND_ERROR);
        return false;
    }
    presentation().playSound(SOUND_FILL_UP);
    std::lock_guard frame(frameLock());
    lamp->setDurability(lamp->getProperty(ItemProperty::MAX_DURABILITY));
    return true;
}

bool climb(Creature& caster, int) {
    Level* level = caster.getCurrentLevel();
    auto* character = dynamic_cast<Creatures::PlayableCharacter*>(&caster);
    // The order of these tests matters: changeLevel stands last because it does the actual move,
    // and must run only once the level, the character and the shaft underfoot are certain.
    if (!level || !character || level->getTile(caster.getPosition()).foreground != fg::SHAFT ||
        !level::TileWorld::current().changeLevel(*character, level->getExit(), false)) {
        presentation().playSound(SOUND_ERROR);
        return false;
    }
    Creatures::logMessage(formatTranslated("[CHARACTER_USES_SHAFT]", caster.getName()), colours::GREEN);
    return true;
}

// The caster becomes a bat for a while: the form stands in for it in the turn
// order until its shape change ends.
bool batShape(Creature& caster, int power) {
    if (school::takesNoOtherShape(caster)) return false;
    drawStarEffect(caster.getPosition(), SPECIAL_SKILLS_CREATURES_BLACK);
    presentation().playSound(SOUND_RAT);
    specialSkillsCreaturesPause(500);
    // The transformation is reached only while a game is current.
    if (!SaveGame::getCurrent()) return false;
    school::transform(caster, Creatures::SummonType::BAT, power);
    return true;
}

}  // namespace

std::unique_ptr<SpellProfile> createStatusEffectSpell(SpellID::Enum id) {
    return std::make_unique<StatusEffectSpell>(id, 0, SpellSchool::SPECIAL, SpellTargetType::EFFECT,
                                               AbilityDuration::NOT_APPLICABLE, 0, false);
}

void defineCreatureSkills(ProfileStore const& store) {
    using D = AbilityDuration;
    // Builds a caster-targeted profile, stores it and returns a reference, so that a caller can
    // still set further fields on it.
    auto const self = [&](SpellID::Enum id, D::Enum duration, uint8_t mana, CasterEffect effect,
                          bool endsTurn) -> SpellProfile& {
        auto profile = std::make_unique<CasterTargetSpell>(id, 0, SpellSchool::SPECIAL, duration, mana, false,
                                                           std::move(effect));
        profile->turnConsuming = endsTurn;
        // Taken before the move, which leaves the local pointer empty. The reference stays good
        // only as long as the store keeps the profile alive.
        SpellProfile& stored = *profile;
        store(std::move(profile));
        return stored;
    };
    store(std::make_unique<CreatureTargetSpell>(
        SpellID::ZOMBIFY, 0, SpellSchool::SPECIAL, SpellTargetType::ENEMY, D::NOT_APPLICABLE, 0, false, false,
        std::initializer_list<TargetingBits::Enum>{TargetingBits::STRAIGHT_LINE, TargetingBits::ADJACENT}, Creatures::CreatureType::HUMANOID,
        zombify));
    self(SpellID::STEALTH, D::NOT_APPLICABLE, 0, [](Creature& caster, int) {
        // Ending it on a monster's cell steps the sneaker off to free floor;
        // with none within reach it goes on sneaking.
        if (caster.isSneaking()) {
            caster.removeSpellEffect(SpellID::STEALTH);
            // Asked again after the removal, because sneaking may go on when no free floor was
            // found; the evasion sound then tells that it did.
            presentation().playSound(caster.isSneaking() ? SOUND_EVASION : SOUND_MISSED);
            return false;
        }
        return toggle(SpellID::STEALTH, SOUND_MISSED, SOUND_EVASION, false)(caster, 0);
    }, false);
    self(SpellID::OPEN_MAP, D::NOT_APPLICABLE, 0, openMap, false);
    self(SpellID::REFILL_LAMP, D::NOT_APPLICABLE, 0, refillLamp, true);
    self(SpellID::CLIMB, D::NOT_APPLICABLE, 0, climb, true);
    self(SpellID::WEAVE_MAGIC, D::NOT_APPLICABLE, 0, toggle(SpellID::WEAVE_MAGIC, SOUND_DOUSE, SOUND_ZAP, true), false);
    // oncePerLevel is set through the returned reference, after the profile has been stored.
    self(SpellID::SECOND_WIND, D::NOT_APPLICABLE, 0, secondWind, false).oncePerLevel = true;
    self(SpellID::END_SHAPESHIFT, D::NOT_APPLICABLE, 0, [](Creature& caster, int) {
        // The owner comes back where the form stands: a form that sneaked onto
        // a monster's cell steps off it first, and stays a form where no floor
        // is free within reach.
        if (!caster.stepOffMonsterCell()) {
            presentation().playSound(SOUND_EVASION);
            return false;
        }
        presentation().playSound(SOUND_ABSORB);
        caster.removeSpellEffect(SpellID::STATUS_SHAPESHIFT);
        return true;
    }, true);
    // The third argument is the mana cost; of the skills built by self, only this one and the bat
    // shape ask for any.
    self(SpellID::BLOOD_SENSE, D::NOT_APPLICABLE, 1, bloodSense, true);
    self(SpellID::BAT_SHAPE, D::NOT_APPLICABLE, 6, batShape, true);
    self(SpellID::AUTO_DISARM_TRAPS, D::NOT_APPLICABLE, 0,
         toggle(SpellID::AUTO_DISARM_TRAPS, SOUND_OPEN_DOOR, SOUND_BUTTON, false), false);
    // The caster is the summoned creature itself: the summoning effect is taken off whoever uses
    // the skill.
    self(SpellID::DISMISS_SUMMON, D::NOT_APPLICABLE, 0, [](Creature& caster, int) {
        caster.removeSpellEffect(SpellID::STATUS_SUMMONED);
        return true;
    }, true);
    self(SpellID::HEARTSTONE, D::PERMANENT, 0, heartstone, true);
    self(SpellID::EYE_OF_UDJAT, D::NOT_APPLICABLE, 0, eyeOfUdjat, true);
    // Covers each id from the first to the last, both included, so a new status effect gets its
    // profile here only if its id lies between the two.
    for (int id = SpellID::STATUS_POISONED; id <= SpellID::STATUS_SHAPESHIFT; ++id) {
        store(createStatusEffectSpell(SpellID::Enum(id)));
    }
}

}  // namespace vorrak::ability
